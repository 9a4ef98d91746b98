// The business of the soak: three shops whose every value says which shop, field and product it
// belongs to, so that no answer can pass for another.
#pragma once

#include <array>
#include <string>

#include "tests/support/cell_value.h"
#include "tests/support/data_server.h"

namespace quorvanta::test {

// East answers pinboards in JSON, which is cached. The others answer in packets, which mostly are
// not, so their exchanges go on however long the soak lasts.
enum Shop { kEast, kSouth, kWest };
inline constexpr std::array kShops{kEast, kSouth, kWest};
inline constexpr std::array kShopNames{"east", "south", "west"};

// The one that comes and goes.
inline constexpr Shop kUnsteadyShop = kSouth;

inline constexpr int kProducts = 120;
inline constexpr int kLocations = 2;
inline constexpr char kUser[] = "till";
inline constexpr char kPassword[] = "secret";

enum class Field { Description, Price, Cost, ReorderLevel };
inline constexpr std::array kFields{Field::Description, Field::Price, Field::Cost,
                                    Field::ReorderLevel};

std::string ColumnOf(Field field);
std::string PinboardOf(Field field);

CellValue ValueOf(Shop shop, Field field, int product);
CellValue OnHandOf(Shop shop, int location, int product);

// A data server that holds one shop's values.
class ShopServer : public DataServer {
 public:
  explicit ShopServer(Shop shop);
};

}  // namespace quorvanta::test
