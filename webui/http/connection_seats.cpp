#include "webui/http/connection_seats.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace quorvanta {
namespace {

// Seated connections do not say when they stop being busy, so room is looked for again this often.
constexpr Milliseconds kLookAgain{50};

}  // namespace

void ConnectionSeats::WaitForRoom() {
  const ExclusiveLock held(lock_);
  while (!changed_.WaitFor(held, kLookAgain, [&] { return HasRoom(); })) {
  }
}

bool ConnectionSeats::HasRoom() const {
  return seated_.size() < seats_ || leaving_ > 0 ||
         std::ranges::any_of(seated_,
                             [](const Seat* seat) { return seat->waiting_since_ != Seat::kBusy; });
}

// A seat is free only once the thread of the connection that was closed has ended it, so that the
// threads of closed connections do not pile up while a flood takes their seats.
bool ConnectionSeats::MakeRoom() {
  if (seated_.size() < seats_) return true;
  if (leaving_ > 0) return false;
  // The times are taken once: a seat's thread may change its own at any moment.
  std::vector<std::pair<Milliseconds::rep, Seat*>> waiting;
  for (Seat* seat : seated_) {
    const Milliseconds::rep since = seat->waiting_since_;
    if (since != Seat::kBusy) waiting.emplace_back(since, seat);
  }
  std::ranges::sort(waiting);
  // One that says it waits, but whose peer has sent what it has not read yet, is about to be busy:
  // its thread has not woken to the bytes, as when a browser takes up a connection that was idle.
  const auto silent = std::ranges::find_if(waiting, [](const auto& entry) {
    return WaitReadable(entry.second->socket_, Milliseconds(0)) == SocketWait::TimedOut;
  });
  if (silent == waiting.end()) return false;
  Seat* const longest = silent->second;
  // Its thread wakes and closes the socket itself.
  shutdown(longest->socket_, SD_BOTH);
  SetEvent(longest->taken_away_.Get());
  longest->leaving_ = true;
  ++leaving_;
  return false;
}

ConnectionSeats::Seat::Seat(ConnectionSeats& seats, SOCKET socket)
    : seats_(seats),
      socket_(socket),
      taken_away_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      readable_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      waiting_since_(kBusy) {
  if (!taken_away_ || !readable_) throw std::bad_alloc();
  const ExclusiveLock held(seats.lock_);
  while (!seats.changed_.WaitFor(held, kLookAgain, [&] { return seats.MakeRoom(); })) {
  }
  seats.seated_.push_back(this);
}

SocketWait ConnectionSeats::Seat::WaitForPeer(Milliseconds limit) const {
  return WaitReadableUnless(socket_, taken_away_.Get(), readable_.Get(), limit);
}

ConnectionSeats::Seat::~Seat() {
  const ExclusiveLock held(seats_.lock_);
  std::erase(seats_.seated_, this);
  seats_.leaving_ -= leaving_;
  seats_.changed_.WakeAll();
}

}  // namespace quorvanta
