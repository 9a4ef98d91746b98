#include "foundation/text/ascii.h"
#include "foundation/text/rstring.h"
#include "foundation/value/zarn_lib_value.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/diagnostics/debug_frame.h"

namespace quorvanta {
namespace {

constexpr FieldId kNameField = 80;
constexpr FieldId kCreatedField = 81;
constexpr FieldId kFunctionField = 82;

constexpr size_t kLongestValueText = 199;
constexpr size_t kLongestComputedText = 1199;

void AddField(ZarnLibClient& client, const DebugWatch& watch, int32_t number) {
  watch.name ? client.AddNamedLong(watch.field_id, watch.name, number)
             : client.AddLong(watch.field_id, number);
}

void AddField(ZarnLibClient& client, const DebugWatch& watch, double number) {
  watch.name ? client.AddNamedDouble(watch.field_id, watch.name, number)
             : client.AddDouble(watch.field_id, number);
}

void AddField(ZarnLibClient& client, const DebugWatch& watch, std::string_view text) {
  watch.name ? client.AddNamedString(watch.field_id, watch.name, text)
             : client.AddString(watch.field_id, text);
}

template <typename T>
const T* Watched(const DebugWatch& watch) {
  return static_cast<const T*>(watch.value);
}

// A report may come while a buffer is being filled, and has no terminator yet.
std::string_view WatchedText(const DebugWatch& watch) {
  const char* const text = Watched<char>(watch);
  return text && watch.size != 0 ? ViewOfBuffer({text, watch.size}) : ViewOf(text);
}

std::string WatchedValueText(const DebugWatch& watch) {
  if (!watch.value) return {};
  return Watched<ZarnLibValue>(watch)->FormatText().substr(0, kLongestValueText);
}

std::string ComputedText(const DebugWatch& watch) {
  ZarnLibValue value;
  if (watch.getter) watch.getter(watch, value);
  return value.FormatText().substr(0, kLongestComputedText);
}

void AddWatch(ZarnLibClient& client, const DebugWatch& watch) {
  using Type = DebugWatch::Type;
  switch (watch.type) {
    case Type::Integer:
    case Type::OtherInteger:
      if (watch.value) AddField(client, watch, *Watched<int32_t>(watch));
      break;
    case Type::CText:
      AddField(client, watch, WatchedText(watch));
      break;
    case Type::Client:
      if (watch.value) client.AppendPacket(*Watched<ZarnLibClient>(watch));
      break;
    case Type::Double:
      if (watch.value) AddField(client, watch, *Watched<double>(watch));
      break;
    case Type::Value:
      AddField(client, watch, WatchedValueText(watch));
      break;
    case Type::String:
      // Another thread may be changing it, so it is read through a copy.
      if (watch.value) AddField(client, watch, RString(*Watched<RString>(watch)).View());
      break;
    case Type::Computed:
      AddField(client, watch, ComputedText(watch));
      break;
  }
}

}  // namespace

void RSDebugFrame::Serialise(const RSDebugFrame* frame, ZarnLibClient& client, int argument) {
  client.Reset();
  if (!frame || frame->kind_ < Kind::WithName) return;

  client.BeginPacket({frame->tag_.data(), frame->tag_.size()});
  const std::string_view name = ViewOfBuffer(frame->name_);
  if (!name.empty()) client.AddNamedString(kNameField, "QeName", name);
  if (frame->kind_ >= Kind::WithTime) {
    client.AddNamedDateTime(kCreatedField, "CreateDt", frame->created_);
  }
  if (frame->kind_ >= Kind::WithFunctionText && frame->function_text_) {
    client.AddNamedString(kFunctionField, "Func", frame->function_text_);
  }
  if (frame->extra_writer_) frame->extra_writer_(frame->extra_context_, client, argument);
  for (const DebugWatch* const watch : frame->watches_) {
    if (watch) AddWatch(client, *watch);
  }
}

void ForEachDebugFramePacket(size_t most, const std::function<void(const ZarnLibClient&)>& visit) {
  ZarnLibClient packet;
  int index = 0;
  for (const RSDebugFrame* const frame : RSDebugFrame::OfThisThread(most)) {
    RSDebugFrame::Serialise(frame, packet, index++);
    visit(packet);
  }
}

}  // namespace quorvanta
