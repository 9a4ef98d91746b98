#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/control_connection.h"

namespace quorvanta::test {

// In pixels.
struct PageSize {
  int width = 1100;
  int height = 900;
};

// A page in headless Chromium, which runs on the host as long as this object lives. `Object` is
// frozen, as in the dialogs. The test fails when a script throws, a file of the page is missing, or
// the page asks for anything but localhost; a failed test leaves page.png in its scratch folder.
//
// Elements are named by CSS selectors and texts are UTF-8. Acting on an element waits until it is
// visible, and throws when it never is. Belongs to one thread.
class Browser {
 public:
  explicit Browser(PageSize size = {});
  ~Browser();

  // An address that the add-in opened, with its ticket.
  void Visit(const std::wstring& opened_address);

  // A page of the add-in's web server, by its name. Only a browser that has visited an address
  // that the add-in opened is let in.
  void Visit(uint16_t port, std::string_view page);

  // Goes to an empty page, as when a dialog is closed.
  void Leave();

  void Click(std::string_view selector);

  // Types over whatever the box holds, and stays in it.
  void Fill(std::string_view selector, std::string_view text);

  // "Enter", "Tab", "Escape" or "Backspace".
  void Press(std::string_view key);

  // From now on no request is answered, as when Excel has been closed.
  void GoOffline();

  // What a box holds, or the text of any other element. Empty while it is not visible.
  std::string Text(std::string_view selector);

  // Waits until the element's text has `part` in it.
  [[nodiscard]] testing::AssertionResult Shows(std::string_view selector, std::string_view part);

  // In order, as "/route content-type body".
  std::vector<std::string> Posts();

  // What would fail the test so far, such as a page of the add-in that was refused. Once taken,
  // it no longer does.
  std::vector<std::string> TakeFaults();

  // What the frames inside the page show, in the order of the document.
  std::vector<std::string> FrameAddresses();

  void SaveScreenshot(const std::wstring& path);

 private:
  ControlConnection::Answer Order(std::string_view order,
                                  const ControlConnection::MemberWriter& write_members = {});
  ControlConnection::Answer OrderWithText(std::string_view order, std::string_view text);

  // The value of a script about the element `it`. Null while that is not visible.
  ControlConnection::Answer Ask(std::string_view selector, std::string_view script);
  ControlConnection::Answer AskOnceVisible(std::string_view selector, std::string_view script);

  ControlConnection control_;
};

}  // namespace quorvanta::test
