#include "protocol/diagnostics/debug_frame.h"

#include <algorithm>

#include "foundation/system/clock.h"
#include "foundation/system/slot_table.h"
#include "protocol/diagnostics/flow_error.h"

namespace quorvanta {
namespace {

constexpr uint32_t kFlowFrameFull = 998170206;

struct FrameChain {
  uint32_t size = sizeof(FrameChain);
  RSDebugFrame* newest = nullptr;
};

// The first module to make a frame on a thread lends the others its chain.
FrameChain& ChainOfThisThread() {
  if (void* const shared = VekpIndex_Get(kDebugFrameSlot)) return *static_cast<FrameChain*>(shared);
  thread_local constinit FrameChain own;
  VekpIndex_Set(kDebugFrameSlot, &own);
  return own;
}

}  // namespace

RSDebugFrame::RSDebugFrame(std::string_view tag, std::string_view name, const char* function_text)
    : function_text_(function_text) {
  tag.copy(tag_.data(), tag_.size());
  name.copy(name_.data(), name_.size() - 1);
  created_ = LocalNow();
  FrameChain& chain = ChainOfThisThread();
  next_ = chain.newest;
  chain.newest = this;
}

RSDebugFrame::~RSDebugFrame() {
  RSDebugFrame** link = &ChainOfThisThread().newest;
  while (*link && *link != this) link = &(*link)->next_;
  if (*link) *link = next_;
}

std::vector<const RSDebugFrame*> RSDebugFrame::OfThisThread(size_t most) {
  std::vector<const RSDebugFrame*> frames;
  const RSDebugFrame* frame = ChainOfThisThread().newest;
  for (; frame && frames.size() < most; frame = frame->next_) frames.push_back(frame);
  return frames;
}

void RSDebugFrame::AddVariable(const RSDebugVariable* variable) {
  if (!variable) return;
  const auto free_slot = std::ranges::find(watches_, nullptr);
  if (free_slot == watches_.end()) {
    RSFlow_ErrorPlain(kFlowFrameFull);
    return;
  }
  *free_slot = &variable->watch_;
}

RSDebugVariable::~RSDebugVariable() { std::ranges::replace(frame_->watches_, &watch_, nullptr); }

}  // namespace quorvanta
