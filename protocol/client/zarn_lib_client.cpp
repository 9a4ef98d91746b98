#include "protocol/client/zarn_lib_client.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "protocol/diagnostics/guarded_memmove.h"

namespace quorvanta {

void ZarnLibClient::Reset() {
  request_.Clear();
  CloseAll();
  ForgetReply();
}

void ZarnLibClient::AttachTxBuffer(ZarnPacket packet, Attach how) {
  if (how == Attach::Copy) {
    if (!RSGuardedMemmove_Check("ZarnLibClient::AttachTxBuffer", GetTxBuffer().data(),
                                packet.data(), std::ssize(packet))) {
      throw std::length_error("Packet too large");
    }
    // Copied first, because the packet may lie in the reply.
    request_.Assign(packet);
    if (!packet.empty()) ForgetReply();
  } else {
    ByteReader reader(packet);
    request_.Borrow(TakePacket(reader).value_or(packet));
  }
  ContinueAttachedPacket();
}

void ZarnLibClient::AttachRxBuffer(ZarnPacket packet, Attach how) {
  if (how == Attach::Copy) {
    reply_.Assign(packet);
  } else {
    reply_.Borrow(packet);
  }
  packet_start_.reset();
  sub_packets_.Clear();
}

void ZarnLibClient::AdoptRxBuffer(std::string packet) {
  AttachRxBuffer({}, Attach::Reference);
  reply_.Adopt(std::move(packet));
}

std::span<uint8_t> ZarnLibClient::GrowRxBuffer(size_t need) {
  return reply_.Reserve(need, /*slack=*/true);
}

void ZarnLibClient::CommitRxBytes(size_t filled) {
  reply_.Commit(filled);
  sub_packets_.Clear();
}

void ZarnLibClient::ReadFromFile(std::FILE* file) {
  // Piece by piece, so that a false length word gets no more memory than the file has bytes.
  constexpr size_t kPieceSize = 64 * 1024;
  const auto read_up_to = [&](size_t length) {
    while (GetTxLength() < length) {
      const auto room = request_.Reserve(std::min(length - GetTxLength(), kPieceSize), true);
      const size_t read = std::fread(room.data(), 1, room.size(), file);
      request_.Commit(read);
      if (read < room.size()) return false;
    }
    return true;
  };

  Reset();
  if (!read_up_to(kPacketHeaderSize)) return request_.Clear();
  read_up_to(*LengthWordOf(GetTxBuffer()));
  ContinueAttachedPacket();
}

void ZarnLibClient::ForgetReply() {
  reply_.Clear();
  sub_packets_.Clear();
  notes_.array_reply = false;
  notes_.end_of_data_seen = false;
  notes_.array_count = 0;
  notes_.end_of_data_id.reset();
  notes_.columns.Clear();
  notes_.handed_over_reply.reset();
}

void ZarnLibClient::CloseAll() {
  packet_start_.reset();
  sub_packet_start_.reset();
  named_list_start_.reset();
}

// Later fields are added to the packet that has just become the request.
void ZarnLibClient::ContinueAttachedPacket() {
  CloseAll();
  sub_packets_.Clear();
  if (GetTxLength() >= kPacketHeaderSize) packet_start_ = 0;
}

}  // namespace quorvanta
