// GVCP header writing and checked acknowledgement parsing.
#include "gev/gvcp.h"

#include "gev/byte_order.h"

#include <algorithm>

namespace gev {

void put_command_header(uint8_t* buf, uint8_t flags, uint16_t command, uint16_t length, uint16_t id)
{
    buf[0] = kGvcpKey;
    buf[1] = flags;
    put_be16(buf + 2, command);
    put_be16(buf + 4, length);
    put_be16(buf + 6, id);
}

bool parse_ack(const uint8_t* data, int size, AckView& out)
{
    if (data == nullptr || size < kGvcpHeaderSize) {
        return false;
    }
    out.status = get_be16(data);
    out.ack = get_be16(data + 2);
    out.id = get_be16(data + 6);
    // The length field may claim more than arrived: only the bytes present count.
    out.length = static_cast<uint16_t>(std::min<int>(get_be16(data + 4), size - kGvcpHeaderSize));
    out.payload = data + kGvcpHeaderSize;
    return true;
}

} // namespace gev
