#include <algorithm>

#include "foundation/system/random.h"
#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {

void ZarnLibClient::Scramble(uint16_t key_number, ByteSpan key) {
  if (GetTxLength() < kPacketHeaderSize || key.empty()) return;
  const auto seed = static_cast<uint16_t>(RSRandom());

  std::string body(VerbOf(GetTxBuffer()));
  body += AsText(FieldsOf(GetTxBuffer()));
  std::ranges::rotate(body, body.begin() + seed % body.size());
  size_t key_index = seed;
  for (char& byte : body) byte = static_cast<char>(byte + key[key_index++ % key.size()]);

  constexpr uint32_t kReserved = 0;
  request_.Clear();
  BeginPacket(kScrambledVerb);
  Write({BytesOf(key_number), BytesOf(seed), BytesOf(kReserved), AsBytes(body)});
}

}  // namespace quorvanta
