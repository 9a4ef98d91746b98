// Mail: a road that the add-in never takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/system/socket.h"

namespace quorvanta {

// What a mail says. A header text that is empty has no line.
struct MailTexts {
  std::string from;
  std::string subject;
  std::string mailer;
  std::string reply_to;
  std::string body;  // HTML in ISO 8859-1, with any kind of line end.
};

enum class RecipientKind { To, Cc, Blind };

// A small SMTP client, without encryption or login. It tells of its failures on standard output.
// Belongs to one thread.
class CVekSmtp {
 public:
  // `patience` is for each step: connecting, sending, and the server's reply. Throws when the
  // system has no sockets.
  explicit CVekSmtp(Milliseconds patience = std::chrono::minutes(5));
  ~CVekSmtp();

  // True when the server has greeted and was greeted. Port 0 is that of the mail service. Throws
  // when no socket can be made.
  bool Connect(const std::string& host, uint16_t port = 0);

  // True when the server was told. The connection is closed either way.
  bool Disconnect();
  bool IsConnected() const { return static_cast<bool>(socket_); }

  // These refuse whatever could break out of its command or its header line.
  bool SetSenderAddress(std::string_view address);
  bool AddRecipient(std::string_view address, std::string_view name,
                    RecipientKind kind = RecipientKind::To);

  MailTexts& Texts() { return texts_; }

  // True when the server has taken the mail for every recipient; otherwise it goes to none.
  // (The Windows headers add a letter to this name, in every file alike.)
  bool SendMessage();

  // The header lines and the empty line behind them. Nothing without a "To" recipient, when a text
  // holds a line end, or when they are too long.
  std::optional<std::string> FormatHeader() const;

 private:
  struct CRecipient {
    RecipientKind kind;
    std::string name;
    std::string address;
  };

  // The first digit of a reply code.
  enum class Reply : char { Done = '2', GoOn = '3' };

  std::string RecipientList(RecipientKind kind) const;
  bool SendEnvelope();

  // A connection that fails, or on which the server makes no sense, is closed.
  bool Command(std::string_view text, Reply wanted);
  bool Send(std::string_view text);
  bool Expect(Reply wanted);
  std::optional<std::string> ReadReply();
  std::optional<std::string> ReadLine(TickTime deadline);

  const Milliseconds patience_;
  SocketHandle socket_;
  std::string received_;  // And not read yet.

  std::string sender_;
  std::vector<CRecipient> recipients_;  // In the order of their kinds.
  MailTexts texts_;
};

}  // namespace quorvanta
