#include "tests/support/browser.h"

#include <stdexcept>
#include <tuple>

#include "addin/config/json_readers.h"
#include "foundation/system/file.h"
#include "foundation/text/code_page.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

std::vector<std::string> TextsOf(const ControlConnection::Answer& answer) {
  std::vector<std::string> texts;
  Json_ValueToStrings(answer.Result(), texts);
  return texts;
}

std::string ScriptLiteral(std::string_view text) {
  JsonWriter json;
  json.Value(text);
  return json.Text();
}

}  // namespace

Browser::Browser(PageSize size) {
  Order("start", [&](JsonWriter& json) {
    json.Member("width", size.width);
    json.Member("height", size.height);
  });
}

Browser::~Browser() {
  try {
    for (const std::string& fault : TextsOf(Order("faults"))) ADD_FAILURE() << fault;
    if (testing::Test::HasFailure()) SaveScreenshot(L"page.png");
    control_.Call("close_browser");
  } catch (const std::exception& error) {
    ADD_FAILURE() << error.what();
  }
}

void Browser::Visit(const std::wstring& opened_address) {
  OrderWithText("visit", WideToUtf8(opened_address));
}

void Browser::Visit(uint16_t port, std::string_view page) {
  OrderWithText("visit", "http://localhost:" + std::to_string(port) + "/rr/" + std::string(page));
}

void Browser::Leave() { OrderWithText("visit", "about:blank"); }

void Browser::Click(std::string_view selector) {
  const ControlConnection::Answer centre = AskOnceVisible(selector, R"(
      it.scrollIntoView({ block: "nearest" });
      const box = it.getBoundingClientRect();
      return [box.x + box.width / 2, box.y + box.height / 2];)");
  Order("click", [&](JsonWriter& json) {
    json.Member("x", centre.Result()[0].GetDouble());
    json.Member("y", centre.Result()[1].GetDouble());
  });
}

void Browser::Fill(std::string_view selector, std::string_view text) {
  AskOnceVisible(selector, "it.focus(); it.select(); return true;");
  if (text.empty()) return Press("Backspace");
  OrderWithText("type", text);
}

void Browser::Press(std::string_view key) { OrderWithText("press", key); }

void Browser::GoOffline() { Order("go_offline"); }

std::string Browser::Text(std::string_view selector) {
  return Json_ValueToString(Ask(selector, "return it.value ?? it.innerText;").Result());
}

testing::AssertionResult Browser::Shows(std::string_view selector, std::string_view part) {
  if (Eventually([&] { return Text(selector).find(part) != std::string::npos; })) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << selector << " shows \"" << Text(selector) << '"';
}

std::vector<std::string> Browser::Posts() { return TextsOf(Order("posts")); }

std::vector<std::string> Browser::TakeFaults() { return TextsOf(Order("take_faults")); }

std::vector<std::string> Browser::FrameAddresses() { return TextsOf(Order("frames")); }

void Browser::SaveScreenshot(const std::wstring& path) {
  std::ignore = ReplaceFileContents(path, Order("screenshot").payload);
}

ControlConnection::Answer Browser::Order(std::string_view order,
                                         const ControlConnection::MemberWriter& write_members) {
  return control_.Call("browser", [&](JsonWriter& json) {
    json.Member("order", order);
    if (write_members) write_members(json);
  });
}

ControlConnection::Answer Browser::OrderWithText(std::string_view order, std::string_view text) {
  return Order(order, [&](JsonWriter& json) { json.Member("text", text); });
}

ControlConnection::Answer Browser::Ask(std::string_view selector, std::string_view script) {
  return OrderWithText("evaluate", "((it) => { if (!it?.checkVisibility()) return null;" +
                                       std::string(script) + "})(document.querySelector(" +
                                       ScriptLiteral(selector) + "))");
}

ControlConnection::Answer Browser::AskOnceVisible(std::string_view selector,
                                                  std::string_view script) {
  ControlConnection::Answer answer;
  const bool visible = Eventually([&] {
    answer = Ask(selector, script);
    return !answer.Result().IsNull();
  });
  if (!visible) throw std::runtime_error(std::string(selector) + " is not on the page");
  return answer;
}

}  // namespace quorvanta::test
