// Mail: a road that the add-in never takes.
// What keeps a text from being read as commands by a mail server.
#pragma once

#include <string>
#include <string_view>

namespace quorvanta {

constexpr bool IsOneLine(std::string_view text) {
  using namespace std::string_view_literals;
  return text.find_first_of("\r\n\0"sv) == std::string_view::npos;
}

// Every line end becomes CR LF, and a dot at the start of a line is doubled, so that no line can be
// taken for the end of the mail.
std::string DotStuffed(std::string_view body);

}  // namespace quorvanta
