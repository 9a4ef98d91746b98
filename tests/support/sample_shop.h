// What a DataServer's shop holds until a test changes it (data_server/shop.sql has all of it).
//
//   products            pid (from 1), description, price, costprice, barcode, depid, weight,
//                       reorderlevel, entrydt
//   products_inventory  pid, location_id (1 and 2), qoh
//   departments         depid (1 to 4), description
//   customers           cid (from 1), name, email, balance
//   sales               sid, cid, location_id, phase, completeddt: twenty a day for a week
//   salelines           sid, pid (up to 24), qty, totalprice
//
// Its pinboards:
//
//   product.description, product.price, product.currentcost, product.reorderlevel (pid)
//   product.onhand (pid, location or all)
//   department.description (depid), customer.name (cid)
//   sales.today.count, sales.today.revenue, sales.week.revenue (location or all)
//   echo  the parameters as the text "p1=a;p3=b;row=2"
//   sum   the sum of the parameters, as a double
#pragma once

#include <array>
#include <string>

namespace quorvanta::test {

inline std::string SampleDescription(int pid) {
  constexpr std::array kMaterials{"Oak", "Copper", "Linen", "Slate", "Glass", "Bamboo", "Enamel"};
  constexpr std::array kThings{"Bowl", "Tray",    "Lamp",   "Vase", "Stool",
                               "Jug",  "Planter", "Basket", "Clock"};
  return std::string(kMaterials[pid % kMaterials.size()]) + " " + kThings[pid % kThings.size()] +
         " " + std::to_string(pid);
}

// Prices and costs are exact as doubles.
constexpr double SamplePrice(int pid) { return 2.5 + pid * 7 % 40 * 1.25; }
constexpr double SampleCost(int pid) { return pid % 10 == 0 ? 0 : SamplePrice(pid) / 2; }
constexpr int SampleOnHand(int pid, int location) { return (pid * 3 + location * 5) % 17; }

inline std::string SampleCustomerName(int cid) {
  constexpr std::array kGivenNames{"Ana", "Ben", "Chloe", "Dev", "Elsa", "Finn", "Grace"};
  constexpr std::array kSurnames{"Walker", "Singh", "Moreau", "Okafor", "Tanaka"};
  return std::string(kGivenNames[cid % kGivenNames.size()]) + " " +
         kSurnames[cid % kSurnames.size()];
}

inline std::string SampleEmail(int cid) {
  return "customer" + std::to_string(cid) + "@example.com";
}

constexpr double SampleBalance(int cid) { return cid % 6 * 12.5; }

}  // namespace quorvanta::test
