#include "tests/support/control_connection.h"

#include <cstring>
#include <stdexcept>

#include "foundation/system/environment.h"

namespace quorvanta::test {
namespace {

// What a message begins with.
struct Sizes {
  uint32_t json;
  uint32_t payload;
};

sockaddr_in LauncherAddress() {
  const std::wstring port = EnvironmentVariable(L"DATA_SERVER_LAUNCHER");
  if (port.empty()) throw std::runtime_error("no data server: run tests through ./dev");
  sockaddr_in address{.sin_family = AF_INET,
                      .sin_port = htons(static_cast<uint16_t>(std::stoi(port)))};
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

ControlConnection::ControlConnection() {
  WSADATA unused;
  WSAStartup(MAKEWORD(2, 2), &unused);

  // A child that inherited the socket would keep the server alive.
  socket_.Reset(
      WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
  const sockaddr_in address = LauncherAddress();
  if (connect(socket_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("the data server's launcher does not answer");
  }
}

ControlConnection::Answer ControlConnection::Call(std::string_view command,
                                                  const MemberWriter& write_members,
                                                  std::string_view payload) {
  JsonWriter writer;
  writer.StartObject();
  writer.Member("command", command);
  if (write_members) write_members(writer);
  writer.EndObject();
  const std::string json = writer.Text();
  Sizes sizes{static_cast<uint32_t>(json.size()), static_cast<uint32_t>(payload.size())};

  const ExclusiveLock guard(lock_);
  Send(std::string(reinterpret_cast<const char*>(&sizes), sizeof sizes)
           .append(json)
           .append(payload));
  std::memcpy(&sizes, Receive(sizeof sizes).data(), sizeof sizes);

  Answer answer;
  if (!ParseJson(Receive(sizes.json), answer.document)) throw std::runtime_error("not JSON");
  answer.payload = Receive(sizes.payload);
  if (const JsonValue* error = FindMember(answer.document, "error")) {
    throw std::runtime_error(std::string(command) + ": " + error->GetString());
  }
  return answer;
}

void ControlConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const int sent = send(socket_.Get(), bytes.data(), static_cast<int>(bytes.size()), 0);
    if (sent <= 0) throw std::runtime_error("the data server is gone");
    bytes.remove_prefix(sent);
  }
}

std::string ControlConnection::Receive(size_t size) {
  std::string bytes(size, '\0');
  for (size_t held = 0; held < size;) {
    const int received = recv(socket_.Get(), &bytes[held], static_cast<int>(size - held), 0);
    if (received <= 0) throw std::runtime_error("the data server is gone");
    held += received;
  }
  return bytes;
}

}  // namespace quorvanta::test
