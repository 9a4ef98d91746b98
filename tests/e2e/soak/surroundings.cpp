/*
 * Disturbs the add-in on a schedule that follows from the round number, while the soak calculates
 * against three shops. BeginRound must come before a round's calls, and Meddle runs beside them on
 * another thread. Both keep the active shop and the outage flags in step with what they do, and
 * the soak judges its answers by those. The flags are plain bools, so they may be read only once
 * Meddle's thread has finished.
 */
#include "tests/e2e/soak/surroundings.h"

#include "foundation/text/string_printf.h"
#include "tests/e2e/selection_fixture.h"
#include "tests/support/addin_clock.h"
#include "webui/window/resource_ids.h"

namespace quorvanta::test {
namespace {

// How many rounds lie between two of a kind. They share no factor, so everything meets everything.
constexpr int kRoundsPerSwitch = 7;
constexpr int kRoundsPerRetryDelay = 11;

// Which round of every eight has which meddling. The others have a profile edited.
enum Meddling {
  kNewProfile = 1,
  kBeginOutage = 3,
  kEndOutage = 5,
  kEditSetting = 6,
  kMeddlings = 8
};

// A profile keeps its caches and a worker for good, so their number is bounded.
constexpr size_t kMostProfiles = 5;

}  // namespace

Surroundings::Surroundings() {
  for (const Shop shop : kShops) {
    WriteProfile(kShopNames[shop], {{servers_[shop].Url(), kUser, kPassword}});
  }
  WriteSettings(R"({"activeserver":"east"})");
  WriteDefinitions(R"("backwards": {"friendly": "Backwards", "table": "products",
                                    "orderby": "pid desc", "basefields": ["pid", "description"]})");
}

void Surroundings::BeginRound(int round, ExcelWindow& window) {
  // An outage begun in round 3 and ended in round 5 still excuses pinboards in round 5. Round 6
  // starts without the excuse.
  outage_in_round_ = outage_;
  if (round % kRoundsPerRetryDelay == 0) AdvanceAddinClock(kRetryDelay);
  if (round % kRoundsPerSwitch == 0) {
    SwitchServer(window, round / kRoundsPerSwitch % std::ssize(profiles_));
  }
}

void Surroundings::Meddle(int round) {
  const int turn = round / kMeddlings;
  switch (round % kMeddlings) {
    case kBeginOutage:
      BeginOutage(turn);
      break;
    case kEndOutage:
      EndOutage();
      break;
    case kNewProfile:
      // The new profile's shop always differs from the active one, so the change shows in the
      // answers, and it is never the unsteady shop.
      if (profiles_.size() < kMostProfiles) AddProfile(ActiveAfter() == kWest ? kEast : kWest);
      break;
    case kEditSetting:
      EXPECT_EQ(web_.SetConfig("system.autocache", std::to_string(turn % 2)), 200);
      break;
    default:
      EditProfile(kShops[turn % kShops.size()], round);
  }
  for (const char* route : {"/excelstats.json", "/excelerrors.json", "/excelconfig.json"}) {
    EXPECT_TRUE(web_.Data(route).IsObject());
  }
}

void Surroundings::SwitchServer(ExcelWindow& window, int profile) {
  const HWND dialog = window.OpenDialog(L"ExcelCalls_SwitchServer", L"Select Server");
  const auto press = [=](int key) {
    SendDlgItemMessageW(dialog, IDC_SERVER_LIST, WM_KEYDOWN, key, 0);
  };
  press(VK_HOME);
  for (int row = 0; row < profile; ++row) press(VK_DOWN);
  window.Finish(dialog, IDOK);

  active_before_ = active_after_ = profiles_[profile];
  outage_since_switch_ = outage_;
}

// A new profile becomes the active one, and nothing is dropped.
void Surroundings::AddProfile(Shop shop) {
  const std::string profile =
      StringPrintf(R"({"name":"branch %zu","ip":"%s","user":"%s","pass":"%s"})", profiles_.size(),
                   servers_[shop].Url().c_str(), kUser, kPassword);
  profiles_.push_back(shop);
  // Set before the request, and active_before_ after it, so that a call made in between may be
  // answered by either shop.
  active_after_ = shop;
  EXPECT_EQ(web_.SetConfig("server[*new*]", profile), 200);
  active_before_ = shop;
}

// Replaces the node under the running exchanges by one that leads to the same server.
void Surroundings::EditProfile(Shop shop, int round) {
  SetNodeField(shop, "ip", round % 2 == 0 ? servers_[shop].Url() : servers_[shop].Host());
  SetNodeField(shop, "user", kUser);
}

void Surroundings::BeginOutage(int kind) {
  enum Outage { kStopped, kBrokenReplies, kWrongPassword, kOutages };
  constexpr size_t kPartOfAnyReply = 20;

  outage_ = outage_in_round_ = outage_since_switch_ = true;
  DataServer& server = servers_[kUnsteadyShop];
  // Outages begin in rounds 3, 11 and 19 with kinds 0, 1 and 2, so 24 rounds meet all three.
  switch (kind % kOutages) {
    case kStopped:
      return server.Stop();
    case kBrokenReplies:
      return server.Script(
          "", {.usual_body = true, .cut_after = kPartOfAnyReply, .announce_length = false});
    default:
      return SetNodeField(kUnsteadyShop, "pass", "guess");
  }
}

// Undoes all three kinds, whichever was on. The two excuse flags stay set, since calls of this
// round may have met the outage.
void Surroundings::EndOutage() {
  servers_[kUnsteadyShop].Start();
  servers_[kUnsteadyShop].ClearScripts();
  SetNodeField(kUnsteadyShop, "pass", kPassword);
  outage_ = false;
}

// The shop's number doubles as the server's index, so this reaches the first three profiles but
// not the branches added later.
void Surroundings::SetNodeField(Shop shop, const std::string& key, const std::string& value) const {
  EXPECT_EQ(web_.SetConfig(StringPrintf("server[%d].node[0].%s", shop, key.c_str()), value), 200);
}

}  // namespace quorvanta::test
