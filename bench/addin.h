// The libraries that the host calls. They stay loaded until the process ends.
#pragma once

#include <string>
#include <string_view>

#include "bench/host.h"

namespace quorvanta::bench {

// A copy of the built add-in, opened in a data folder of its own with one server. Copies share no
// selections and no caches, so a full one and a nearly empty one can be timed in turns.
class Addin {
 public:
  explicit Addin(const std::string& server_url);

  Call Pinboard(const char* name, const char* parameter) const;
  Call DataSelection(const char* select, int32_t row = 1) const;
  Call Value(const std::string& selection, const char* field, const char* index,
             const char* index_type = "") const;
  Call BulkValue(const std::string& selection, const char* rows, const char* columns) const;

  // The same, for a host that makes its own handles.
  void Pinboard(const char* name, const char* parameter, const XLOPER12& handle) const;
  void Value(const char* selection, const char* field, const char* index, const char* index_type,
             const XLOPER12& handle) const;

  // What the cell of a selection passes to the cells that refer to it. The load may still run.
  std::string Select(const char* select) const;

 private:
  using Text = const char*;
  using Handle = const XLOPER12*;

  void (*pinboard_)(Text, Text, Text, Text, Text, Text, Text, Text, Text, Text, Handle);
  void (*data_selection_)(Text, Text, Text, Text, Handle);
  void (*value_)(Text, Text, Text, Text, Text, Text, Text, Text, Handle);
  void (*bulk_value_)(Text, Text, Text, Handle);
};

// The add-in whose functions do the least: one answers a constant, one a constant text, the other
// its first argument as a number.
class BaselineAddin {
 public:
  static constexpr double kAnswer = 1;
  static constexpr std::wstring_view kTextAnswer = L"Linen Basket 42";

  BaselineAddin();

  Call Constant() const;
  Call ConstantText() const;
  void Floor(const char* first, const XLOPER12& handle) const;

 private:
  void (*constant_)(const XLOPER12*);
  void (*constant_text_)(const XLOPER12*);
  void (*floor_)(const char*, const XLOPER12*);
};

}  // namespace quorvanta::bench
