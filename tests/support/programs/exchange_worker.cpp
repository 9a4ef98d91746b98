// A worker of the query-exchange service, which answers each request with the request itself.
//
//   exchange_worker NAME COUNT   answers so many requests
//   exchange_worker NAME die     claims one and ends
//
// A "FILE" request is answered in a file, and any other in pieces if it is large.

#include "foundation/system/file.h"
#include "foundation/text/code_page.h"
#include "foundation/text/number_text.h"
#include "tests/support/exchange_memory.h"
#include "tests/support/waiting.h"

using namespace quorvanta;
using test::ExchangeMemory;

namespace {

constexpr size_t kPieceSize = 1500;

std::string RequestOf(const ExchangeMemory::Claim& claim) {
  const std::optional<std::string> spill_file = claim.envelope.GetFieldText(127);
  if (!spill_file) return claim.envelope.GetFieldText(kEmbeddedPacketId).value();
  const std::string request = ReadFileContents(AnsiToWide(*spill_file)).value();
  DeleteFileA(spill_file->c_str());
  return request;
}

// Waits for each piece to be taken, so that none is overwritten.
bool AnswerInPieces(const ExchangeMemory& memory, const ExchangeMemory::Claim& claim,
                    const std::string& reply) {
  for (int number = 0; number * kPieceSize < reply.size(); ++number) {
    ZarnLibClient record = claim.Answer();
    test::AddPiece(record, reply, number, number * kPieceSize, kPieceSize);
    record.AddLong(212, 1);
    memory.Send(record, claim.tag);
    const DWORD taken =
        WaitForSingleObject(memory.area.reply_signal_event, ToTimeout(test::kPatience));
    if (taken != WAIT_OBJECT_0) return false;
  }
  return true;
}

bool Answer(const ExchangeMemory& memory, const ExchangeMemory::Claim& claim) {
  const std::string reply = RequestOf(claim);
  ZarnLibClient record = claim.Answer();
  if (reply.starts_with("FILE")) {
    if (!ReplaceFileContents(L"reply.data", reply)) return false;
    record.AddString(127, "reply.data");
  } else if (reply.size() > kPieceSize) {
    return AnswerInPieces(memory, claim, reply);
  } else {
    record.AppendPacket(AsBytes(reply));
  }
  memory.Send(record, claim.tag);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const ExchangeMemory memory(AnsiToWide(argv[1]));
  uint32_t cursor = 0;
  std::optional<ExchangeMemory::Claim> claim;
  const auto claim_next = [&] { return (claim = memory.ClaimNext(cursor)).has_value(); };

  if (std::string_view(argv[2]) == "die") return test::Eventually(claim_next) ? 0 : 1;
  for (int count = LeadingInt(argv[2]); count > 0; --count) {
    if (!test::Eventually(claim_next) || !Answer(memory, *claim)) return 1;
  }
}
