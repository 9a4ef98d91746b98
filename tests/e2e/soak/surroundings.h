#pragma once

#include <array>
#include <atomic>
#include <vector>

#include "tests/e2e/soak/shops.h"
#include "tests/support/excel_window.h"
#include "tests/support/web_client.h"

namespace quorvanta::test {

// The servers of the soak and the user who keeps changing things. It knows at every moment which
// shop is the active one and whether a failure has an excuse.
class Surroundings {
 public:
  // Starts the servers and writes the add-in's files: a profile for each shop, named after it.
  Surroundings();

  const WebClient& Web() const { return web_; }

  // While a switch is under way these differ, and a call may go to either. Any thread may ask.
  Shop ActiveBefore() const { return active_before_; }
  Shop ActiveAfter() const { return active_after_; }

  // Whether the unsteady shop has been out at any time during this round.
  bool OutageInRound() const { return outage_in_round_; }

  // The same since the selections were last dropped, because a selection remembers a failure.
  bool OutageSinceSwitch() const { return outage_since_switch_; }

  // What happens between calculations: Switch Server, and time passing.
  void BeginRound(int round, ExcelWindow& window);

  // What happens beside a calculation, on another thread: statistics, edits and outages.
  void Meddle(int round);

 private:
  void SwitchServer(ExcelWindow& window, int profile);
  void AddProfile(Shop shop);
  void EditProfile(Shop shop, int round);
  void BeginOutage(int kind);
  void EndOutage();
  void SetNodeField(Shop shop, const std::string& key, const std::string& value) const;

  std::array<ShopServer, kShops.size()> servers_{ShopServer(kEast), ShopServer(kSouth),
                                                 ShopServer(kWest)};
  const WebClient web_;
  std::vector<Shop> profiles_{kShops.begin(), kShops.end()};  // As the dialog lists them.
  std::atomic<Shop> active_before_ = kEast;
  std::atomic<Shop> active_after_ = kEast;
  bool outage_ = false;
  bool outage_in_round_ = false;
  bool outage_since_switch_ = false;
};

}  // namespace quorvanta::test
