#include "tests/e2e/soak/shops.h"

#include "foundation/text/string_printf.h"

namespace quorvanta::test {
namespace {

struct FieldNames {
  const char* column;
  const char* pinboard;
};

// In the order of Field.
constexpr FieldNames kFieldNames[] = {{"description", "product.description"},
                                      {"price", "product.price"},
                                      {"costprice", "product.currentcost"},
                                      {"reorderlevel", "product.reorderlevel"}};

// Product 17 of the second shop is 2017.
int SerialOf(Shop shop, int product) { return (shop + 1) * 1000 + product; }

}  // namespace

std::string ColumnOf(Field field) { return kFieldNames[static_cast<int>(field)].column; }

std::string PinboardOf(Field field) { return kFieldNames[static_cast<int>(field)].pinboard; }

CellValue ValueOf(Shop shop, Field field, int product) {
  const int serial = SerialOf(shop, product);
  if (field == Field::Description) return L"Item " + std::to_wstring(serial);
  if (field == Field::Price) return serial + 0.75;
  return field == Field::Cost ? serial + 0.25 : serial;
}

CellValue OnHandOf(Shop shop, int location, int product) {
  return SerialOf(shop, product) * 10 + location;
}

ShopServer::ShopServer(Shop shop)
    : DataServer({.products = kProducts,
                  .user = kUser,
                  .password = kPassword,
                  .binary_pinboards = shop != kEast,
                  .record_requests = false}) {
  const int base = SerialOf(shop, 0);
  Execute(StringPrintf("update products set reorderlevel = %d + pid", base));
  Execute(
      "update products set description = 'Item ' || reorderlevel, price = reorderlevel + 0.75,"
      " costprice = reorderlevel + 0.25");
  Execute(StringPrintf("update products_inventory set qoh = (%d + pid) * 10 + location_id", base));
}

}  // namespace quorvanta::test
