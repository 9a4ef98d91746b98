// A data server with a table of products, and a copy of the add-in that uses it. Each of the
// functions below fills the add-in with what a kind of call needs, so that it is answered at once.
#pragma once

#include <string>

#include "bench/addin.h"
#include "tests/support/data_server.h"

namespace quorvanta::bench {

inline constexpr int kFewRows = 1'000;
inline constexpr int kManyRows = 1'000'000;

struct Shop {
  explicit Shop(int product_count) : products(product_count) {}

  const int products;
  test::DataServer server{{.products = products}};
  const Addin addin{server.Url()};
};

CellValue Itself(int number);
CellValue DescriptionOf(int pid);

// The text of a cell that holds the products selection, once it has loaded `field`.
std::string LoadedSelection(const Shop& shop, const char* field, const char* index_type,
                            CellValue (*answer_to)(int));

// Pinboard "sum" of 1 to kFewRows answers its parameter.
inline constexpr char kCachedPinboard[] = "sum";
void FillResultCache(const Shop& shop);

// Until the table is there the server is asked, and its answers enter the result cache. So the
// questions asked here are about products that do not exist.
inline constexpr char kAutoCachedPinboard[] = "product.description";
void AwaitAutoCache(Shop& shop);

}  // namespace quorvanta::bench
