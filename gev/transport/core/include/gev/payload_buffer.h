// PayloadBuffer: the descriptor of one frame buffer, and the result codes of a delivered buffer.
#pragma once

#include <cstdint>

namespace gev {

struct PayloadBuffer {
    void* buffer = nullptr;
    uint64_t size = 0;
    void* context = nullptr;
    uint64_t block_id = 0;
    uint64_t timestamp = 0;
    uint32_t pixel_format = 0;
    uint32_t size_x = 0;
    uint32_t size_y = 0;
    uint32_t offset_x = 0;
    uint32_t offset_y = 0;
    uint16_t padding_x = 0;
    uint16_t padding_y = 0;
    uint16_t payload_type = 0;
    uint32_t chunk_layout_id = 0;
    uint32_t chunk_payload_length = 0;
    uint32_t payload_bytes_received = 0;
    uint32_t bytes_copied = 0;
    uint32_t data_bytes_per_packet = 0;
    bool complete = false;
    uint32_t leader_packets = 0;
    uint32_t payload_packets_received = 0;
    uint32_t trailer_packets = 0;
    uint32_t payload_packets_copied = 0;
    uint32_t trailer_packet_id = 0;
    uint32_t packets_requested = 0;
    uint64_t first_packet_time = 0;
    uint64_t last_packet_time = 0;
    uint32_t result = 0;
    // The leader promised more than the buffer holds, or packets came past its end.
    bool larger_than_buffer = false;
};

// code, enumerator, text printed by the test console
#define GEV_BUFFER_RESULTS(X)                                                                                          \
    X(0, kResultOk, "ok")                                                                                              \
    X(1, kResultNext, "next")                                                                                          \
    X(2, kResultOver3, "over3")                                                                                        \
    X(3, kResultDiscard, "discard")                                                                                    \
    X(4, kResultUnavailable, "Unavailable")                                                                            \
    X(5, kResultResendOverflow, "resend overflow")                                                                     \
    X(6, kResultResendCheck, "resend check err")                                                                       \
    X(7, kResultShort, "short")

enum BufferResult : uint32_t {
#define GEV_X(code, name, text) name = code,
    GEV_BUFFER_RESULTS(GEV_X)
#undef GEV_X
};

// Text of a result code; "unknown" for codes outside the table.
const char* buffer_result_text(uint32_t code);

} // namespace gev
