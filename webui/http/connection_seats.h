#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/clock.h"
#include "foundation/system/socket.h"

namespace quorvanta {

// How many connections one server serves at once. When a connection comes and every seat is
// taken, the connection that has waited longest for its peer is closed to make room; while every
// seated one is busy with a request, new ones stay in the listener's backlog. Any thread may call.
class ConnectionSeats {
 public:
  static constexpr size_t kSeats = 64;

  explicit ConnectionSeats(size_t seats = kSeats) : seats_(seats) {}

  // Returns once a connection that comes could be seated.
  void WaitForRoom();

  // A connection's seat, from its construction, which may wait, to its destruction. It is busy
  // until it says otherwise.
  class Seat {
   public:
    Seat(ConnectionSeats& seats, SOCKET socket);
    ~Seat();
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    // The connection waits for its peer to begin a request, and has since `since`.
    void Waiting(TickTime since) { waiting_since_ = since.time_since_epoch().count(); }
    // The connection is in the middle of a request.
    void Busy() { waiting_since_ = kBusy; }

   private:
    friend class ConnectionSeats;
    static constexpr Milliseconds::rep kBusy = -1;

    ConnectionSeats& seats_;
    const SOCKET socket_;
    std::atomic<Milliseconds::rep> waiting_since_;
    bool seated_ = false;  // Guarded by the lock of `seats_`.
  };

 private:
  bool HasRoom() const;
  // Closes the connection that has waited longest for its peer, and still hears nothing from it,
  // when every seat is taken. False when there is none.
  bool MakeRoom();

  const size_t seats_;
  SlimLock lock_;  // Guards the seated.
  Condition changed_;
  std::vector<Seat*> seated_;
};

}  // namespace quorvanta
