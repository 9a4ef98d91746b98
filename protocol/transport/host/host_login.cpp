// What a host says on a new connection before the first request. The server answers none of it.
#include <algorithm>

#include "foundation/system/random.h"
#include "foundation/text/ascii.h"
#include "protocol/transport/host/zarn_lib_host.h"

namespace quorvanta {
namespace {

// The fields of a login. Most mean something to the server alone.
constexpr FieldId kText1Field = 1;
constexpr FieldId kText2Field = 2;
constexpr FieldId kText3Field = 3;
constexpr FieldId kText5Field = 5;
constexpr FieldId kProcessIdField = 7;
constexpr FieldId kLevelField = 8;
constexpr FieldId kValue9Field = 9;
constexpr FieldId kValue19Field = 19;
constexpr FieldId kText20Field = 20;
constexpr uint8_t kPreLoginBlockField = 22;
constexpr FieldId kFillerField = 40;

ZarnLibClient Greeting(ProtocolLevel level) {
  constexpr uint32_t kLevelThreeWord = 1;
  ZarnLibClient greeting;
  if (level == ProtocolLevel::Three) {
    greeting.AddRaw(AsBytes(kLevelThreeGreeting));
    greeting.AddRaw(BytesOf(kLevelThreeWord));
  } else {
    greeting.WriteGreeting();
  }
  return greeting;
}

size_t RandomBelow(size_t count) { return RSRandomInRange(0, 0, static_cast<int32_t>(count) - 1); }

char RandomOneOf(std::string_view characters) { return characters[RandomBelow(characters.size())]; }

// Gives two scrambled logins with the same texts different lengths and contents.
std::string LoginFiller(const std::array<char, 2>& marker) {
  constexpr int32_t kShortest = 65, kLongest = 77;
  constexpr std::string_view kCharacters =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  constexpr std::string_view kLowerCase = kCharacters.substr(kCharacters.find('a'));

  std::string filler(RSRandomInRange(0, kShortest, kLongest), '\0');
  std::ranges::generate(filler, [&] { return RandomOneOf(kCharacters); });

  const size_t place = RandomBelow(filler.size() - marker.size() + 1);
  const auto behind = std::ranges::copy(marker, filler.begin() + place).out;
  if (behind != filler.end() && IsDigit(*behind)) *behind = RandomOneOf(kLowerCase);
  return filler;
}

}  // namespace

std::optional<std::string_view> ZarnLibHost::GetLoginText1() const {
  if (!settings_.security) return std::nullopt;
  return settings_.security->login_text_1;
}

std::string_view ZarnLibHost::GetLoginText2() const {
  return settings_.security ? settings_.security->login_text_2 : std::string_view();
}

std::string_view ZarnLibHost::GetLoginText3() const {
  return settings_.security ? settings_.security->login_text_3 : std::string_view();
}

std::string_view ZarnLibHost::GetLoginText20() const {
  return settings_.security ? settings_.security->login_text_20 : std::string_view();
}

// A record has room for one block, which is unset while its first four words are 0.
const Fixed32* ZarnLibHost::GetPreLoginBlock(size_t index) const {
  if (index != 0 || !settings_.security) return nullptr;
  const Fixed32& block = settings_.security->pre_login_block;
  const ByteSpan first_words = ByteSpan(block).first(4 * sizeof(uint32_t));
  return std::ranges::any_of(first_words, std::identity()) ? &block : nullptr;
}

bool ZarnLibHost::LogIn(SOCKET socket) {
  const ZarnLibClient greeting = Greeting(level_);
  if (!Send(socket, greeting.GetTxBuffer())) return false;
  trace_.Dump({}, greeting.GetTxBuffer());

  if (HasKey()) {
    ZarnLibClient pre_login;
    pre_login.BeginPacket(kLoginVerb);
    AddPreLoginBlocks(pre_login);
    if (!Send(socket, pre_login.GetTxBuffer())) return false;
    trace_.Write("Pre-Login\n");
  }

  if (!Send(socket, LoginPacket().GetTxBuffer())) return false;
  trace_.Write("Login\n");
  return true;
}

ZarnLibClient ZarnLibHost::LoginPacket() const {
  ZarnLibClient login;
  login.BeginPacket(kLoginVerb);
  if (settings_.login_text_1) login.AddString(kText1Field, *settings_.login_text_1);
  if (settings_.login_text_5) login.AddString(kText5Field, *settings_.login_text_5);
  login.AddLong(kProcessIdField, static_cast<int32_t>(GetCurrentProcessId()));
  login.AddLong(kLevelField, static_cast<int32_t>(level_));
  if (settings_.login_value_9 > 0) login.AddLong(kValue9Field, settings_.login_value_9);
  if (settings_.security) AddSecurityFields(login);
  ScrambleIfKeyed(login);
  return login;
}

void ZarnLibHost::AddSecurityFields(ZarnLibClient& login) const {
  AddIfSet(login, kText2Field, GetLoginText2());
  AddIfSet(login, kText3Field, GetLoginText3());
  AddIfSet(login, kText20Field, GetLoginText20());
  AddIfSet(login, kText1Field,
           settings_.login_text_1 ? *settings_.login_text_1 : GetLoginText1().value_or(""));
  AddIfSet(login, kValue19Field, settings_.security->login_value_19);
  AddPreLoginBlocks(login);
  if (HasKey()) login.AddString(kFillerField, LoginFiller(settings_.security->filler_marker));
}

void ZarnLibHost::AddPreLoginBlocks(ZarnLibClient& packet) const {
  for (size_t index = 0; const Fixed32* const block = GetPreLoginBlock(index); ++index) {
    packet.AddFixed32(kPreLoginBlockField, *block);
  }
}

}  // namespace quorvanta
