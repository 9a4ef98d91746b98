// The addresses, the header and the body of a mail.
#include "protocol/transport/mail/mail_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "foundation/system/clock.h"
#include "protocol/transport/mail/vek_smtp.h"

namespace quorvanta {
namespace {

constexpr size_t kLongestHeader = 16384;

// An address travels between angle brackets.
bool IsSafeAddress(std::string_view address) {
  return !address.empty() && IsOneLine(address) &&
         address.find_first_of("<>") == std::string_view::npos;
}

std::string DateText() {
  const SYSTEMTIME now = UtcNow();
  std::array<char, 128> date{}, time{};
  GetDateFormatA(LOCALE_SYSTEM_DEFAULT, 0, &now, "ddd',' dd MMM yyyy", date.data(), date.size());
  GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, TIME_FORCE24HOURFORMAT, &now, "HH':'mm':'ss tt",
                 time.data(), time.size());
  return std::string(date.data()) + ' ' + time.data();
}

std::string LineIfSet(const std::string& label, const std::string& text) {
  return text.empty() ? text : label + text + "\r\n";
}

}  // namespace

std::string DotStuffed(std::string_view body) {
  std::string stuffed;
  for (;;) {
    const size_t end = body.find_first_of("\r\n");
    if (body.starts_with('.')) stuffed += '.';
    stuffed += body.substr(0, end);
    if (end == std::string_view::npos) return stuffed;
    stuffed += "\r\n";
    body.remove_prefix(end);
    body.remove_prefix(body.starts_with("\r\n") ? 2 : 1);
  }
}

bool CVekSmtp::SetSenderAddress(std::string_view address) {
  // A refused address must not leave the mail to go out under the one before.
  sender_ = IsSafeAddress(address) ? address : "";
  return !sender_.empty();
}

bool CVekSmtp::AddRecipient(std::string_view address, std::string_view name, RecipientKind kind) {
  if (!IsSafeAddress(address) || !IsOneLine(name)) return false;
  recipients_.insert(std::ranges::upper_bound(recipients_, kind, {}, &CRecipient::kind),
                     {kind, std::string(name), std::string(address)});
  return true;
}

std::string CVekSmtp::RecipientList(RecipientKind kind) const {
  std::string list;
  for (const CRecipient& recipient : recipients_) {
    if (recipient.kind != kind) continue;
    if (!list.empty()) list += ',';
    list += recipient.name + '<' + recipient.address + '>';
  }
  return list;
}

std::optional<std::string> CVekSmtp::FormatHeader() const {
  const std::string to = RecipientList(RecipientKind::To);
  if (to.empty()) {
    std::printf("Please add a message recipient!\r\n");
    return std::nullopt;
  }
  if (!IsOneLine(texts_.from + texts_.subject + texts_.mailer + texts_.reply_to)) {
    return std::nullopt;
  }

  std::string header = "DATE: " + DateText() + "\r\n";
  header += LineIfSet("FROM: ", texts_.from);
  header += "To: " + to + "\r\n";
  header += "Cc: " + RecipientList(RecipientKind::Cc) + "\r\n";
  header += LineIfSet("Subject: ", texts_.subject);
  header += LineIfSet("X-Mailer: ", texts_.mailer);
  header += LineIfSet("Reply-To: ", texts_.reply_to);
  header += "MIME-Version: 1.0\r\nContent-type: text/html; charset=iso-8859-1\r\n\r\n";
  if (header.size() > kLongestHeader) return std::nullopt;
  return header;
}

}  // namespace quorvanta
