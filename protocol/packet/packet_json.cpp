#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "foundation/text/string_printf.h"
#include "protocol/packet/field_text.h"
#include "protocol/packet/field_values.h"
#include "protocol/packet/key_list.h"
#include "protocol/packet/packet_text.h"

namespace quorvanta {
namespace {

struct Member {
  FieldId id;
  std::string name;
  std::string value;
};

std::string ObjectText(ZarnPacket packet, RenderStyle style, int depth, std::string head);

std::string Quoted(std::string_view text) {
  ZarnLibValue value;
  value.SetText(text);
  return value.JsonEncode().ToStdString();
}

// A packet may ask, in a wrapped field, for the names of its named lists to be shown.
bool AsksForNames(ByteSpan fields) {
  constexpr FieldId kNamedModeField = 2003;
  for (const ZarnField& field : FieldRange(fields)) {
    if (field.wrapped_id == kNamedModeField && ZarnLibField_GetLong(field) != 0) return true;
  }
  return false;
}

bool IsShown(const ZarnField& field) {
  if (field.IsWrapped()) return false;
  return static_cast<int32_t>(field.id) > 0 || field.type == FieldType::Int32 ||
         IsEmbeddedPacket(field);
}

std::string PacketName(ZarnPacket packet) {
  if (const std::optional<int32_t> appendix = AppendixNumber(packet)) {
    return StringPrintf("f%d", *appendix);
  }
  std::string verb(VerbOf(packet));
  std::ranges::replace(verb, '\0', 'X');
  return verb;
}

std::string MemberName(const ZarnField& field, bool with_names) {
  constexpr size_t kLongestName = 54;
  if (IsEmbeddedPacket(field)) return PacketName(field.data);
  if (with_names && !field.name.empty()) return std::string(field.name.substr(0, kLongestName));
  return StringPrintf("f%u", field.id);
}

std::string ValueText(const ZarnField& field) {
  if (field.type == FieldType::Null) return "null";
  if (field.type == FieldType::Text || field.type == FieldType::Typed) {
    return ZarnLibField_GetValue(field).JsonEncode().ToStdString();
  }
  if (field.type == FieldType::Double) {
    const double number = ZarnLibField_GetDouble(field);
    if (!std::isfinite(number)) return std::isnan(number) ? "0" : "null";
  }
  if (std::optional<std::string> number = NumberText(field)) return *number;

  std::string text = NumberListText(field).value_or(std::string(kUnknownFieldText));
  // Here a packed date spells out its milliseconds, of which it has none.
  if (field.type == FieldType::PackedDate) text.insert(text.size() - 1, "0");
  return Quoted(text);
}

bool IsKeyList(const ZarnField& field, ZarnPacket packet) {
  constexpr FieldId kKeyListField = 50;
  return field.id == kKeyListField && field.type == FieldType::Text &&
         VerbOf(packet) == kDataSetVerb;
}

// A long list is shown only in part.
std::string KeyListText(const ZarnField& field) {
  constexpr size_t kRoom = 88;
  ZarnLibKeyList keys;
  keys.Parse(AsText(field.data));
  return keys.Format(kRoom, /*quoted=*/true);
}

std::vector<Member> MembersOf(ZarnPacket packet, RenderStyle style, int depth) {
  std::vector<Member> members;
  if (depth > kMaxPacketNesting) return members;

  const bool with_names = AsksForNames(FieldsOf(packet));
  bool raw = false;
  for (const ZarnField& field : FieldRange(FieldsOf(packet))) {
    if (!IsShown(field)) continue;
    if (StartsRawPart(field, style)) raw = true;

    const bool key_list = IsKeyList(field, packet);
    Member& member =
        members.emplace_back(Member{field.id, MemberName(field, with_names && !key_list)});
    if (key_list) {
      member.value = KeyListText(field);
    } else if (!IsEmbeddedPacket(field)) {
      member.value = ValueText(field);
    } else if (raw || (style == RenderStyle::Raw && IsScrambledPacket(field))) {
      member.value = Quoted(OpaqueText(field.data));
    } else {
      member.value = ObjectText(field.data, style, depth + 1, {});
    }
  }
  return members;
}

// Members whose id or name occurs more than once become one array per name, behind the others.
std::vector<Member> WithRepeatsAsArrays(std::vector<Member> members) {
  std::map<FieldId, int> id_counts;
  std::map<std::string, int> name_counts;
  for (const Member& member : members) {
    ++id_counts[member.id];
    ++name_counts[member.name];
  }

  std::vector<Member> singles;
  std::vector<Member> arrays;
  std::map<std::string, size_t> array_places;
  for (Member& member : members) {
    if (id_counts[member.id] == 1 && name_counts[member.name] == 1) {
      singles.push_back(std::move(member));
      continue;
    }
    const auto [place, is_new] = array_places.try_emplace(member.name, arrays.size());
    if (is_new) arrays.push_back({member.id, member.name});
    arrays[place->second].value.append(is_new ? "[ \n" : ",").append(member.value).append("\n");
  }

  for (Member& array : arrays) {
    array.value += ']';
    singles.push_back(std::move(array));
  }
  return singles;
}

// `head` is the text of a member that comes before the packet's own, or empty.
std::string ObjectText(ZarnPacket packet, RenderStyle style, int depth, std::string head) {
  for (const Member& member : WithRepeatsAsArrays(MembersOf(packet, style, depth))) {
    if (!head.empty()) head += ',';
    head.append(Quoted(member.name)).append(":").append(member.value);
  }
  return '{' + head + '}';
}

}  // namespace

std::string RenderJson(ZarnPacket packet, RenderStyle style, bool root) {
  if (!root) return ObjectText(packet, style, 0, {});
  if (packet.size() < kVerbSize) return "null";
  return ObjectText(packet, style, 0, R"( "RootType":)" + Quoted(VerbOf(packet)));
}

}  // namespace quorvanta
