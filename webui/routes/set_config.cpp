/*
 * Turns one posted change into an edit of the settings or of a server profile. Config_SetFromJson
 * parses the body and gives address and value to AddressWalk, which takes items off the front of
 * the address with Config_ParseAddr and moves from root to profile to node as it meets them. A
 * step that returns false ends the walk, and the outcome becomes HTTP 200 or 400.
 */
#include "webui/routes/set_config.h"

#include "addin/config/json_readers.h"
#include "addin/config/profile_edits.h"
#include "addin/config/server_list.h"
#include "addin/config/settings.h"
#include "foundation/text/ascii.h"
#include "foundation/text/number_text.h"
#include "webui/http/web_response.h"

namespace quorvanta {
namespace {

// The longest address in use has three items. The limit bounds the work for one made of full
// stops, each of which parses as an empty item.
constexpr int kMaxAddressItems = 10;

// The place in `list` that a key names: digits are an index, and any other text is a uuid.
template <typename List, typename UuidOf>
std::optional<size_t> IndexOf(std::string_view key, const List& list, UuidOf uuid_of) {
  if (key.empty()) return std::nullopt;
  // An index past the end finds nothing and is not tried as a uuid.
  if (IsDigits(key)) {
    const auto index = static_cast<size_t>(LeadingInt64(key));
    return index < list.size() ? std::optional(index) : std::nullopt;
  }
  for (size_t index = 0; index < list.size(); ++index) {
    if (EqualsNoCase(uuid_of(*list[index]), key)) return index;
  }
  return std::nullopt;
}

ServerProfile* FindProfile(std::string_view key) {
  const std::vector<ServerProfile*> profiles = ServerList_All();
  const auto index =
      IndexOf(key, profiles, [](const ServerProfile& profile) { return profile.Contents()->uuid; });
  return index ? profiles[*index] : nullptr;
}

std::optional<size_t> FindNode(const ServerProfile& profile, std::string_view key) {
  return IndexOf(key, profile.Nodes(), [](const ServerNode& node) { return node.Settings().uuid; });
}

// Follows an address down from the root, and applies the value to what it meets on the way.
class AddressWalk {
 public:
  AddressWalk(std::string_view address, std::string_view value) : rest_(address), value_(value) {}

  // True when the page is to be told of success.
  bool Run() {
    for (int items = 0; items < kMaxAddressItems && !rest_.empty(); ++items) {
      if (!Step(Config_ParseAddr(rest_))) return false;
    }
    // changed_ is still false when the address led to no setting or profile. Node edits report a
    // failure through their step instead.
    return changed_ || level_ == Level::Node;
  }

 private:
  enum class Level { Root, Profile, Node };

  // The steps are false when a change was refused or not saved.
  bool Step(const AddressItem& item) {
    if (level_ == Level::Root) return StepAtRoot(item);
    return level_ == Level::Profile ? StepAtProfile(item) : StepAtNode(item);
  }

  bool StepAtRoot(const AddressItem& item) {
    if (EqualsNoCase(item.name, "system")) {
      changed_ = true;
      // Emptying rest_ ends the walk, since all that follows "system." is one setting name.
      return Settings_Change(std::exchange(rest_, {}), LeadingInt(value_));
    }
    if (!EqualsNoCase(item.name, "server")) return true;

    level_ = Level::Profile;
    if (EqualsNoCase(item.key, kNewProfileKey)) {
      changed_ = true;
      // profile_ stays null here, so any items behind the new profile are passed over.
      return ServerList_AddFromJson(value_);
    }
    profile_ = FindProfile(item.key);
    return true;
  }

  bool StepAtProfile(const AddressItem& item) {
    if (!profile_) return true;
    if (!EqualsNoCase(item.name, "node")) {
      // An edit can succeed on a key that is not saved at once; changed_ is then false, and so is
      // the answer of Run.
      changed_ = IsSavedKey(item.name);
      return ServerProfile_ApplySetConfig(*profile_, item.name, value_);
    }
    level_ = Level::Node;
    node_ = FindNode(*profile_, item.key);
    return true;
  }

  bool StepAtNode(const AddressItem& item) {
    if (!node_ || !IsNodeKey(item.name)) return true;
    return ServerProfile_EditNode(*profile_, *node_, item.name, value_);
  }

  std::string_view rest_;
  const std::string_view value_;
  Level level_ = Level::Root;
  ServerProfile* profile_ = nullptr;
  std::optional<size_t> node_;
  bool changed_ = false;
};

}  // namespace

// The walk keeps views of both strings, so they must outlive it. An empty address takes no step
// and gives 400.
int Config_SetFromJson(std::string_view body) {
  JsonDocument change;
  if (!ParseJson(body, change) || !change.IsObject()) return kHttpBadRequest;
  const std::string address = Json_GetString(change, "addr");
  const std::string value = Json_GetString(change, "value");
  return AddressWalk(address, value).Run() ? kHttpOk : kHttpBadRequest;
}

// "server[0].refserver" gives the name "server" and the key "0", and leaves "refserver". A key
// runs to its bracket, so it may hold full stops.
AddressItem Config_ParseAddr(std::string_view& address) {
  AddressItem item{.name = Before(address, ".[")};
  address.remove_prefix(item.name.size());
  if (address.starts_with('[')) {
    address.remove_prefix(1);
    item.key = TakeField(address, "]");
  }
  if (address.starts_with('.')) address.remove_prefix(1);
  return item;
}

}  // namespace quorvanta
