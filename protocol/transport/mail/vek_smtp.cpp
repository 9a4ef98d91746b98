// The conversation with a mail server.
#include "protocol/transport/mail/vek_smtp.h"

#include <cstdio>
#include <stdexcept>

#include "foundation/system/exception_barrier.h"
#include "foundation/text/ascii.h"
#include "protocol/transport/mail/mail_text.h"

namespace quorvanta {
namespace {

constexpr size_t kLongestReplyLine = 4096;
constexpr size_t kReplyCodeSize = 3;

bool Complain(const char* complaint) {
  std::printf("%s\r\n", complaint);
  return false;
}

uint16_t MailServicePort() {
  const servent* const service = getservbyname("mail", nullptr);
  return service ? ntohs(service->s_port) : uint16_t{IPPORT_SMTP};
}

}  // namespace

CVekSmtp::CVekSmtp(Milliseconds patience) : patience_(patience) {
  if (StartSockets()) return;
  if (const int error = WSAGetLastError(); error == WSAVERNOTSUPPORTED) {
    Complain("Can't find a useable WinSock DLL");
  } else {
    std::printf("WSAStartup %d\r\n", error);
  }
  throw std::runtime_error("Sockets are not available");
}

CVekSmtp::~CVekSmtp() {
  if (IsConnected()) RunGuarded([this] { Disconnect(); });
}

bool CVekSmtp::Connect(const std::string& host, uint16_t port) {
  if (IsConnected()) Disconnect();
  const std::optional<sockaddr_in> address =
      IsOneLine(host) ? ResolveIpv4(host, port != 0 ? port : MailServicePort()) : std::nullopt;
  if (!address) return Complain("Invalid socket");

  SocketHandle socket = OpenSocket(AF_INET, SOCK_STREAM);
  if (!socket || !SetNonBlocking(socket.Get())) {
    Complain("Invalid socket");
    throw std::runtime_error("No socket for mail");
  }
  if (ConnectWithin(socket.Get(), *address, patience_) != SocketWait::Ready) {
    return Complain("Invalid socket");
  }

  socket_ = std::move(socket);
  received_.clear();
  if (Expect(Reply::Done) && Command("HELO " + host + "\r\n", Reply::Done)) return true;
  if (IsConnected()) Disconnect();
  return false;
}

bool CVekSmtp::Disconnect() {
  if (!IsConnected()) return Complain("Not connected to server!");
  if (!Send("QUIT\r\n")) return false;
  ReadReply();
  socket_.Reset();
  return true;
}

bool CVekSmtp::SendMessage() {
  if (sender_.empty()) return Complain("Please specifiy a sender email address");
  const std::optional<std::string> header = FormatHeader();
  if (!header) return Complain("Failed to format message header");
  if (!IsConnected()) return Complain("Not connected to server!");

  if (SendEnvelope() && Command("DATA\r\n", Reply::GoOn) &&
      Command(*header + DotStuffed(texts_.body) + "\r\n.\r\n", Reply::Done)) {
    return true;
  }
  // The server must forget the recipients that it did accept.
  if (IsConnected() && !Command("RSET\r\n", Reply::Done)) socket_.Reset();
  return false;
}

bool CVekSmtp::SendEnvelope() {
  if (!Command("MAIL FROM: <" + sender_ + ">\r\n", Reply::Done)) return false;
  for (const CRecipient& recipient : recipients_) {
    if (!Command("RCPT TO: <" + recipient.address + ">\r\n", Reply::Done)) return false;
  }
  return true;
}

bool CVekSmtp::Command(std::string_view text, Reply wanted) { return Send(text) && Expect(wanted); }

bool CVekSmtp::Send(std::string_view text) {
  if (SendAll(socket_.Get(), text, TickClock::now() + patience_) == text.size()) return true;
  std::printf("Socket send error: %d\r\n", WSAGetLastError());
  socket_.Reset();
  return false;
}

bool CVekSmtp::Expect(Reply wanted) {
  const std::optional<std::string> reply = ReadReply();
  if (!reply) {
    socket_.Reset();
    return Complain("No reply from server");
  }
  if (reply->front() == static_cast<char>(wanted)) return true;
  std::printf("Refused by server: %.*s\r\n", static_cast<int>(kReplyCodeSize), reply->c_str());
  return false;
}

// The last line of the reply. The others have a dash behind their code.
std::optional<std::string> CVekSmtp::ReadReply() {
  const TickTime deadline = TickClock::now() + patience_;
  while (std::optional<std::string> line = ReadLine(deadline)) {
    if (line->size() < kReplyCodeSize || !IsDigits(line->substr(0, kReplyCodeSize))) break;
    if ((*line)[kReplyCodeSize] != '-') return line;
  }
  return std::nullopt;
}

std::optional<std::string> CVekSmtp::ReadLine(TickTime deadline) {
  while (received_.find('\n') == std::string::npos) {
    const Milliseconds left = deadline - TickClock::now();
    if (received_.size() >= kLongestReplyLine || left <= Milliseconds::zero() ||
        WaitReadable(socket_.Get(), left) != SocketWait::Ready ||
        !ReceiveSome(socket_.Get(), received_, kLongestReplyLine)) {
      return std::nullopt;
    }
  }
  std::string line(Before(received_, "\n"));
  received_.erase(0, line.size() + 1);
  return line;
}

}  // namespace quorvanta
