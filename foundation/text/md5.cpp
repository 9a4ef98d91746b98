#include "foundation/text/md5.h"

#include <bit>
#include <cstring>

namespace quorvanta {
namespace {

static_assert(std::endian::native == std::endian::little, "MD5's words are copied as they lie");

constexpr size_t kWordsPerBlock = 16;
constexpr size_t kStepsPerRound = 16;
constexpr uint8_t kFirstPaddingByte = 0x80;

// For each step i, the whole part of 2^32 * |sin(i + 1)|.
constexpr uint32_t kSines[] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kRotations[4][4] = {
    {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

using Words = std::array<uint32_t, kWordsPerBlock>;

// The round's function of b, c and d, plus the word of the block that the step takes.
uint32_t Mix(size_t step, uint32_t b, uint32_t c, uint32_t d, const Words& words) {
  switch (step / kStepsPerRound) {
    case 0:
      return ((b & c) | (~b & d)) + words[step];
    case 1:
      return ((b & d) | (c & ~d)) + words[(5 * step + 1) % kWordsPerBlock];
    case 2:
      return (b ^ c ^ d) + words[(3 * step + 5) % kWordsPerBlock];
    default:
      return (c ^ (b | ~d)) + words[7 * step % kWordsPerBlock];
  }
}

void Feed(MD5Context& context, uint8_t byte) {
  context.block[context.byte_count++ % kMD5BlockSize] = byte;
  if (context.byte_count % kMD5BlockSize == 0) MD5_Transform(context.state, context.block);
}

}  // namespace

MD5Context& MD5_Init(MD5Context& context) { return context = {}; }

void MD5_Update(MD5Context& context, std::span<const uint8_t> bytes) {
  if (context.finalised) return;
  for (const uint8_t byte : bytes) Feed(context, byte);
}

void MD5_Update(MD5Context& context, std::string_view bytes) {
  MD5_Update(context, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void MD5_Transform(MD5State& state, std::span<const uint8_t, kMD5BlockSize> block) {
  Words words;
  std::memcpy(words.data(), block.data(), block.size());

  auto [a, b, c, d] = state;
  for (size_t step = 0; step < std::size(kSines); ++step) {
    const uint32_t sum = a + Mix(step, b, c, d, words) + kSines[step];
    a = d;
    d = c;
    c = b;
    b += std::rotl(sum, kRotations[step / kStepsPerRound][step % 4]);
  }
  state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d};
}

void MD5_Final(MD5Context& context) {
  if (context.finalised) return;
  const auto bit_count = std::bit_cast<std::array<uint8_t, 8>>(context.byte_count * 8);
  Feed(context, kFirstPaddingByte);
  while ((context.byte_count + bit_count.size()) % kMD5BlockSize != 0) Feed(context, 0);
  MD5_Update(context, bit_count);
  context.digest = std::bit_cast<MD5Digest>(context.state);
  context.finalised = true;
}

std::string MD5_HexDigest(const MD5Context& context) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string hex;
  if (!context.finalised) return hex;
  for (const uint8_t byte : context.digest) hex += {kDigits[byte >> 4], kDigits[byte & 0xF]};
  return hex;
}

MD5Digest MD5Of(std::string_view bytes) {
  MD5Context context;
  MD5_Update(context, bytes);
  MD5_Final(context);
  return context.digest;
}

}  // namespace quorvanta
