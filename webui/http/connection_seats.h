#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/clock.h"
#include "foundation/system/socket.h"
#include "foundation/system/unique_handle.h"

namespace quorvanta {

// How many connections one server serves at once. When a connection comes and every seat is
// taken, the connection that has waited longest for its peer is closed to make room, and its seat
// is free once its thread has let go; while every seated one is busy with a request, new ones stay
// in the listener's backlog. Any thread may call.
class ConnectionSeats {
 public:
  static constexpr size_t kSeats = 64;

  explicit ConnectionSeats(size_t seats = kSeats) : seats_(seats) {}

  // Returns once a connection that comes could be seated.
  void WaitForRoom();

  // A connection's seat, from its construction, which may wait, to its destruction. It is busy
  // until it says otherwise. Constructing one throws std::bad_alloc when the system has no event
  // to give it.
  class Seat {
   public:
    Seat(ConnectionSeats& seats, SOCKET socket);
    ~Seat();
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    // Waits for the peer's bytes as WaitReadable does, but Failed as soon as the seat is taken
    // away to make room.
    SocketWait WaitForPeer(Milliseconds limit) const;

    // The connection waits for its peer to begin a request, and has since `since`.
    void Waiting(TickTime since) { waiting_since_ = since.time_since_epoch().count(); }
    // The connection is in the middle of a request.
    void Busy() { waiting_since_ = kBusy; }

   private:
    friend class ConnectionSeats;
    static constexpr Milliseconds::rep kBusy = -1;

    ConnectionSeats& seats_;
    const SOCKET socket_;
    const KernelHandle taken_away_;  // Signalled to make room.
    const KernelHandle readable_;
    std::atomic<Milliseconds::rep> waiting_since_;
    bool leaving_ = false;  // Closed to make room. Guarded by the lock of `seats_`.
  };

 private:
  bool HasRoom() const;
  // True when a seat is free. Else closes the connection that has waited longest for its peer, and
  // still hears nothing from it, unless one is leaving already.
  bool MakeRoom();

  const size_t seats_;
  SlimLock lock_;  // Guards the seated.
  Condition changed_;
  std::vector<Seat*> seated_;
  size_t leaving_ = 0;  // Of the seated.
};

}  // namespace quorvanta
