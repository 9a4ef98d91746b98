#include "protocol/client/zarn_lib_client.h"
#include "protocol/packet/packet_text.h"

namespace quorvanta {

std::string ZarnLibClient::ToXml() const {
  std::string lines;
  for (const char letter : RenderXml(GetTxBuffer())) {
    if (letter == '<' && lines.ends_with('>')) lines += "\n ";
    lines += letter;
  }
  return lines;
}

std::string ZarnLibClient::ToJson(bool raw) const {
  return RenderJson(GetTxBuffer(), raw ? RenderStyle::Raw : RenderStyle::Plain);
}

}  // namespace quorvanta
