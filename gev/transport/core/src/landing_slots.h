// Receive slots for recvmmsg whose payload part lands straight in the frame, at the place of the packet the
// assembly expects there: the frame's bytes are written once, by the kernel, instead of once more by a copy.
#pragma once

#include "frame_assembly.h"
#include "gev/address.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <vector>

namespace gev {

class CLandingSlots {
public:
    // `slot_bytes`: what one datagram may take, as for plain slots.
    CLandingSlots(unsigned count, size_t slot_bytes);

    // Readies the messages for the next receive; returns how many to receive into. `frame_waits`: a whole
    // frame is expected in the socket, so with nothing to aim at every slot is offered, for one receive.
    unsigned Aim(CAcquisition2& acquisition, bool frame_waits = false);
    mmsghdr* msgs() { return msgs_.data(); }
    // Hands the first `n` datagrams received into the aimed messages to the assembly (`hold` as for
    // OnRcvBatch); returns when its next check is due.
    uint64_t Hand(CAcquisition2& acquisition, int n, bool hold = false);
    unsigned count() const { return count_; }
    // Datagrams from any other address than `ip` are dropped (0: from anyone). An unconnected stream socket takes
    // whatever reaches its port; only the camera's packets may fill its frames.
    void OnlyFrom(AddressWord ip) { only_from_ = ip; }

private:
    uint8_t* slot(unsigned i) { return storage_.data() + size_t { i } * slot_bytes_; }
    // Whether datagram i is the very packet its landing was aimed at, whole in its place.
    bool in_place(unsigned i) const;

    unsigned count_;
    size_t slot_bytes_;
    std::vector<uint8_t> storage_;
    std::vector<iovec> parts_; // three a slot: header, place, the rest
    std::vector<iovec> whole_; // each slot whole, as the assembly reads a datagram that was not in place
    std::vector<mmsghdr> msgs_;
    std::vector<Landing> landings_;
    std::vector<sockaddr_in> sources_;
    AddressWord only_from_ = 0;
    unsigned idle_;
};

} // namespace gev
