#include "addin/selection/reference_data.h"

#include <algorithm>
#include <list>
#include <utility>

#include "addin/config/addin_context.h"
#include "addin/config/update_host.h"
#include "foundation/sync/slim_lock.h"
#include "foundation/sync/thread.h"
#include "foundation/system/exception_barrier.h"
#include "foundation/system/file.h"
#include "foundation/system/immortal.h"
#include "foundation/system/scope_exit.h"
#include "foundation/text/ascii.h"
#include "foundation/text/code_page.h"
#include "foundation/text/json.h"

namespace quorvanta {
namespace {

constexpr wchar_t kFileName[] = L"refdata_dataselection.json";
constexpr char kSourcePath[] = "/online/qzxprod/refdata_dataselection.json";
constexpr Milliseconds kReloadInterval{30'000};

// A recalculation that Excel cannot finish freezes its window, and the host may be silent for far
// longer than this.
constexpr Milliseconds kLongestWaitForReload{10'000};

// How often the waiting calls are looked at: those of an ended calculation go, and the tick clock,
// which tests put forward, is read again.
constexpr Milliseconds kWaitingGlance{100};

struct WaitingCall {
  AsyncCall call;
  std::function<void(AsyncCall)> answer;
  uint64_t reloads_ended;  // When it came.
  TickTime give_up;
};

struct ReferenceData {
  SlimLock document_lock;
  JsonDocument document;

  SlimLock lock;  // Guards what follows. Never held with the document's lock.
  Condition reload_ended;
  TickTime next_reload;  // The first call reloads.
  bool reloading = false;
  uint64_t reloads_ended = 0;
  std::list<WaitingCall> waiting;
  bool answerer_runs = false;
};

ReferenceData& TheReferenceData() {
  static Immortal<ReferenceData> data;
  return *data;
}

std::wstring FilePath() { return TheAddinContext().data_folder.Get() + kFileName; }

// A file that cannot be read, or does not parse, leaves the document as it was.
void ReadFile(ReferenceData& data) {
  const std::optional<std::string> text = ReadFileContents(FilePath());
  JsonDocument parsed;
  if (!text || !ParseJson(*text, parsed)) return;
  const ExclusiveLock replacing(data.document_lock);
  data.document.Swap(parsed);
}

// As the file writes names: UTF-8, lower case, a blank between words.
std::string DefinitionName(std::string_view select) {
  std::string name = LowerCased(EnsureUtf8(select));
  std::ranges::replace(name, '\t', ' ');
  return name;
}

bool IsReadyToGo(const ReferenceData& data, const WaitingCall& waiting, TickTime now) {
  return waiting.reloads_ended != data.reloads_ended || now >= waiting.give_up ||
         waiting.call.IsStale();
}

// Under the lock: takes out the calls that may go.
std::list<WaitingCall> TakeReadyCalls(ReferenceData& data) {
  const TickTime now = TickClock::now();
  std::list<WaitingCall> going;
  for (auto each = data.waiting.begin(); each != data.waiting.end();) {
    const auto next = std::next(each);
    if (IsReadyToGo(data, *each, now)) going.splice(going.end(), data.waiting, each);
    each = next;
  }
  return going;
}

// The thread that hands the waiting calls over, while there are any.
void AnswerWaitingCalls() {
  ReferenceData& data = TheReferenceData();
  for (;;) {
    std::list<WaitingCall> going;
    {
      const ExclusiveLock hold(data.lock);
      if (data.waiting.empty()) {
        data.answerer_runs = false;
        return;
      }
      data.reload_ended.WaitFor(hold, kWaitingGlance, [&] {
        const TickTime now = TickClock::now();
        return std::ranges::any_of(
            data.waiting, [&](const WaitingCall& each) { return IsReadyToGo(data, each, now); });
      });
      going = TakeReadyCalls(data);
    }
    // A stale call is dropped as it goes, and an answer looks again, since Excel may cancel
    // meanwhile.
    for (WaitingCall& each : going) {
      if (!each.call.IsStale()) RunGuarded([&] { each.answer(std::move(each.call)); });
    }
  }
}

// Under the lock. Starts the reload when it is due, and the answerer when a call is to wait for it.
// True when the call is to wait. False when there is nothing to wait for, or no thread could be
// made: the call then has the definitions as they stand, and the next one tries again.
bool PrepareToWait(ReferenceData& data) {
  if (!data.reloading && TickClock::now() > data.next_reload) {
    data.reloading = StartThread(RefData_Refresh);
  }
  if (data.reloading && !data.answerer_runs) data.answerer_runs = StartThread(AnswerWaitingCalls);
  return data.reloading && data.answerer_runs;
}

}  // namespace

void RefData_LoadSavedFile() { ReadFile(TheReferenceData()); }

void RefData_WhenCurrent(AsyncCall call, std::function<void(AsyncCall)> answer) {
  ReferenceData& data = TheReferenceData();
  {
    const ExclusiveLock hold(data.lock);
    if (PrepareToWait(data)) {
      WaitingCall& waiting = data.waiting.emplace_back(
          WaitingCall{.call = std::move(call),
                      .answer = std::move(answer),
                      .reloads_ended = data.reloads_ended,
                      .give_up = TickClock::now() + kLongestWaitForReload});
      waiting.call.Claim(&waiting);
      return;
    }
  }
  answer(std::move(call));
}

void RefData_Refresh() {
  ReferenceData& data = TheReferenceData();
  const ScopeExit ended([&data] {
    const ExclusiveLock hold(data.lock);
    data.reloading = false;
    ++data.reloads_ended;
    data.next_reload = TickClock::now() + kReloadInterval;
    data.reload_ended.WakeAll();
  });
  // Without a host, a file that was put there by hand is read all the same.
  RefData_DownloadDataSelection(FilePath());
  ReadFile(data);
}

bool RefData_DownloadDataSelection(const std::wstring& path) {
  const std::optional<std::string> text = DownloadFromUpdateHost(kSourcePath);
  JsonDocument parsed;
  return text && ParseJson(*text, parsed) && ReplaceFileContents(path, *text);
}

std::optional<SelectionDefinition> RefData_FindDefinition(std::string_view select) {
  ReferenceData& data = TheReferenceData();
  const SharedLock reading(data.document_lock);
  const JsonValue* const definitions = FindMember(data.document, "dsa");
  if (!definitions) return std::nullopt;

  for (std::string name = DefinitionName(select);; name.resize(name.rfind(' '))) {
    if (const JsonValue* found = FindMember(*definitions, name)) return DefinitionFromJson(*found);
    if (name.find(' ') == std::string::npos) return std::nullopt;
  }
}

}  // namespace quorvanta
