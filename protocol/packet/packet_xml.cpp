/*
 * Turns packets into tags by mutual recursion: one method opens a tag for a packet, another walks
 * its fields and descends into groups and embedded packets. All of them append to one string owned
 * by the caller, so the text follows the order of the walk. Each packet starts with a fresh state,
 * while a group shares the state of the packet around it.
 */
#include "foundation/text/string_printf.h"
#include "protocol/packet/field_text.h"
#include "protocol/packet/field_values.h"
#include "protocol/packet/packet_text.h"

namespace quorvanta {
namespace {

constexpr size_t kLongestName = 131;

// A packet whose field 3 is 301 and field 2 is 5 gives "appt_301_5_", so its field 20 is shown as
// "fappt_301_5_20".
std::string AppendixPrefix(ByteSpan fields) {
  constexpr FieldId kTableField = 3;
  constexpr FieldId kNumberField = 2;
  return StringPrintf("appt_%d_%d_", FindFieldLong(fields, kTableField),
                      FindFieldLong(fields, kNumberField));
}

std::string_view NameInSchema(ByteSpan schema, FieldId id) {
  constexpr FieldId kIdField = 10;
  constexpr FieldId kNameField = 162;
  for (const ZarnField& record : FieldRange(FieldsOf(schema))) {
    if (!IsEmbeddedPacket(record, "DMEF")) continue;
    const ByteSpan fields = FieldsOf(record.data);
    // The cast lets ids above the signed range match: a stored -1 equals id 0xFFFFFFFF.
    if (static_cast<FieldId>(FindFieldLong(fields, kIdField)) != id) continue;
    const std::optional<ZarnField> name = FindField(fields, kNameField);
    // The first record with the id decides, even if it has no name; the element then falls back to
    // its number.
    return name ? AsText(name->data) : std::string_view();
  }
  return {};
}

std::string TypeAttributes(const ZarnField& field) {
  if (field.type != FieldType::Typed) return {};
  const ZarnLibValue value = ZarnLibField_GetValue(field);
  return StringPrintf(R"( p="%d" l="%d")", static_cast<int32_t>(value.Kind()),
                      static_cast<int32_t>(value.Subtype()));
}

std::string ContentOf(const ZarnField& field) {
  // Numbers and number lists are settled first, so the switch sees just the fields that neither
  // function could render.
  if (std::optional<std::string> text = NumberText(field)) return *text;
  if (std::optional<std::string> text = NumberListText(field)) return *text;
  switch (field.type) {
    case FieldType::Null:
      return {};
    case FieldType::Typed:
      return ZarnLibField_GetValue(field).HtmlEscape().ToStdString();
    case FieldType::Text:
      return ZarnLibField_GetValue(field).HtmlEscapeToUtf8().ToStdString();
    default:
      return std::string(kUnknownFieldText);
  }
}

class XmlRenderer {
 public:
  XmlRenderer(RenderStyle style, ByteSpan schema, std::string& out)
      : style_(style), schema_(schema), out_(out) {}

  void RenderPacket(ZarnPacket packet, int depth) {
    const std::optional<int32_t> appendix =
        style_ == RenderStyle::ListNames ? std::nullopt : AppendixNumber(packet);
    // An empty optional is not greater than 0, so a packet without a number keeps its verb; number
    // 3 gives "f3".
    const std::string name =
        appendix > 0 ? StringPrintf("f%d", *appendix) : std::string(VerbOf(packet));

    PacketState state;
    if (style_ == RenderStyle::Appendix && VerbOf(packet) == "APPT") {
      state.prefix = AppendixPrefix(FieldsOf(packet));
    }
    if (!appendix || *appendix > 0) Open(name);
    RenderXmlFields(FieldsOf(packet), state, depth);
    Close(name);
  }

 private:
  struct PacketState {
    std::string prefix;  // Stands before the numbers of the fields.
    bool raw = false;    // Embedded packets are opaque from here on.
  };

  void RenderXmlFields(ByteSpan fields, PacketState& state, int depth) {
    // Past the limit the caller still writes its tags, but nothing between them.
    if (depth > kMaxPacketNesting) return;
    for (const ZarnField& field : FieldRange(fields)) {
      if (field.IsWrapped()) continue;
      // An id of 0 ends the walk of these fields only: after a group that ends this way, the
      // packet around it goes on.
      if (field.id == kNoFieldId) return;
      // Set before the field is rendered, so it already covers this field. It stays set for the
      // later fields of the packet, also when it was set inside a group.
      if (StartsRawPart(field, style_) || IsScrambledPacket(field)) state.raw = true;

      if (!IsEmbeddedPacket(field)) {
        RenderElement(field, state, depth);
      } else if (state.raw) {
        RenderOpaque(field.data);
      } else {
        RenderPacket(field.data, depth + 1);
      }
    }
  }

  void RenderElement(const ZarnField& field, PacketState& state, int depth) {
    std::string name(GivenName(field).substr(0, kLongestName));
    std::string attributes;
    if (name.empty()) {
      name = StringPrintf("f%s%u", state.prefix.c_str(), field.id);
      attributes = TypeAttributes(field);
    }
    Open(name + attributes);
    if (field.type == FieldType::Group) {
      RenderXmlFields(field.data, state, depth + 1);
    } else {
      out_ += ContentOf(field);
    }
    Close(name);
  }

  void RenderOpaque(ZarnPacket packet) {
    Open(VerbOf(packet));
    out_ += OpaqueText(packet);
    Close(VerbOf(packet));
  }

  std::string_view GivenName(const ZarnField& field) const {
    if (style_ == RenderStyle::SchemaNames) return NameInSchema(schema_, field.id);
    return style_ == RenderStyle::ListNames ? field.name : std::string_view();
  }

  void Open(std::string_view name) { out_.append("<").append(name).append(">"); }
  void Close(std::string_view name) { out_.append("</").append(name).append(">"); }

  const RenderStyle style_;
  const ByteSpan schema_;
  std::string& out_;
};

}  // namespace

std::string RenderXml(ByteSpan packets, RenderStyle style, ByteSpan schema) {
  std::string text;
  XmlRenderer renderer(style, schema, text);
  ByteReader rest(packets);
  // Ends at the first packet whose length is impossible or runs past the bytes; the text before it
  // is kept.
  while (const std::optional<ZarnPacket> packet = TakePacket(rest))
    renderer.RenderPacket(*packet, 0);
  return text;
}

}  // namespace quorvanta
