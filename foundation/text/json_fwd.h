// The names of json.h, for headers that only pass them along.
#pragma once

namespace rapidjson {

class CrtAllocator;
template <typename>
struct UTF8;
template <typename>
class MemoryPoolAllocator;
template <typename, typename>
class GenericValue;

}  // namespace rapidjson

namespace quorvanta {

using JsonAllocator = rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>;
using JsonValue = rapidjson::GenericValue<rapidjson::UTF8<char>, JsonAllocator>;
class JsonWriter;

}  // namespace quorvanta
