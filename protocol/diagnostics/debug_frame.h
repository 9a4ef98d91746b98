// What a function was working on, for the event log and the crash report to show:
//
//   RSDebugFrame frame("DBUG", "ZarnLibHost::GetSocketTcp");
//   const RSDebugVariable watched_port(frame, 111, "Port", &port);
//
// Frames and variables live on the stack and belong to their thread. A thread has one chain of
// frames for all modules of the process, so the order and the sizes of their fields are fixed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "foundation/system/win32.h"

namespace quorvanta {

class RSDebugVariable;
class RString;
class ZarnLibClient;
class ZarnLibValue;

// Where a watched value lives, and the field that shows it.
struct DebugWatch {
  enum class Type : uint32_t {
    Integer = 1,
    CText = 2,
    Client = 3,
    Double = 4,
    OtherInteger = 5,
    Value = 6,
    String = 7,
    Computed = 8,
  };
  using Getter = void(const DebugWatch& watch, ZarnLibValue& result);

  uint32_t version = 3;
  uint32_t field_id = 0;
  const char* name = nullptr;  // Null for a field without a name.
  Type type = Type::Integer;
  const void* value = nullptr;
  uint32_t size = 0;  // Of the storage at `value`, or 0 when it is not known.
  Getter* getter = nullptr;
};

class RSDebugFrame {
 public:
  // Adds fields of its own to a frame's packet.
  using ExtraWriter = void(uint64_t context, ZarnLibClient& client, int argument);

  // `tag` has four characters and `name` is cut to 31. `function_text` must outlive the frame.
  explicit RSDebugFrame(std::string_view tag, std::string_view name = {},
                        const char* function_text = nullptr);
  RSDebugFrame(const RSDebugFrame&) = delete;
  RSDebugFrame& operator=(const RSDebugFrame&) = delete;
  ~RSDebugFrame();

  // The calling thread's frames, the newest first.
  static std::vector<const RSDebugFrame*> OfThisThread(size_t most);

  // Resets `client` and writes the frame into it as one packet, with the values that its variables
  // have now. `argument` goes to the extra writer. A null frame writes nothing.
  static void Serialise(const RSDebugFrame* frame, ZarnLibClient& client, int argument);

  // A variable calls this itself. A frame has room for 32; one more is a flow error.
  void AddVariable(const RSDebugVariable* variable);

  void SetExtraWriter(ExtraWriter* writer, uint64_t context) {
    extra_writer_ = writer;
    extra_context_ = context;
  }

 private:
  friend class RSDebugVariable;

  // Each kind of frame has the fields of the kinds before it, and one more.
  enum class Kind : uint32_t { WithName = 1, WithTime = 2, WithFunctionText = 3 };

  Kind kind_ = Kind::WithFunctionText;
  std::array<char, 4> tag_{};
  std::array<char, 32> name_{};
  [[maybe_unused]] int32_t reserved_ = -1;
  std::array<const DebugWatch*, 32> watches_{};
  RSDebugFrame* next_ = nullptr;
  ExtraWriter* extra_writer_ = nullptr;
  uint64_t extra_context_ = 0;
  SYSTEMTIME created_{};
  const char* function_text_;
};

// Hands `visit` the packet of each of the calling thread's frames, the newest first.
void ForEachDebugFramePacket(size_t most, const std::function<void(const ZarnLibClient&)>& visit);

// Has a frame watch a value for a scope. A report shows the value as it is at that time, so the
// value and `name` must outlive this object, and so must the frame.
class [[nodiscard]] RSDebugVariable {
 public:
  RSDebugVariable(RSDebugFrame& frame, const DebugWatch& watch) : frame_(&frame), watch_(watch) {
    frame.AddVariable(this);
  }

  template <typename T>
  RSDebugVariable(RSDebugFrame& frame, uint32_t field_id, const char* name, const T* value)
      : RSDebugVariable(
            frame, {.field_id = field_id, .name = name, .type = TypeOf(value), .value = value}) {}

  RSDebugVariable(const RSDebugVariable&) = delete;
  RSDebugVariable& operator=(const RSDebugVariable&) = delete;
  ~RSDebugVariable();

 private:
  friend class RSDebugFrame;
  using Type = DebugWatch::Type;

  static Type TypeOf(const int32_t*) { return Type::Integer; }
  static Type TypeOf(const char*) { return Type::CText; }
  static Type TypeOf(const ZarnLibClient*) { return Type::Client; }
  static Type TypeOf(const double*) { return Type::Double; }
  static Type TypeOf(const ZarnLibValue*) { return Type::Value; }
  static Type TypeOf(const RString*) { return Type::String; }

  RSDebugFrame* const frame_;
  const DebugWatch watch_;
};

}  // namespace quorvanta
