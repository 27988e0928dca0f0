// Frame buffers: sizes per grab, packet flags and gaps, leader and trailer checks, resend-range counting.
#include "engine_fixture.h"

namespace gevfilter::test {
namespace {

namespace h = gev::header;

// Drives the frame-buffer functions directly, without packets from a network: a test makes a
// buffer, sizes it with buf_init, clears it with buf_refresh, sets the block id and then feeds
// packets to buf_fill_pack. Results are read from the return codes, from the counters in the
// header and from the payload, which begins 512 bytes after the header's start. The order matters,
// because the id mode given to buf_set_block_id settles how many data bytes a packet carries, and
// with that where each one lands.
class Buffer : public EngineTest {
protected:
    // Makes a new camera for each buffer, so buffers within one test do not share a camera's
    // state.
    _buf_* make(uint64_t capacity)
    {
        _cam_* c = camera(0, 0);
        return add_buffer(c, capacity);
    }
};

TEST_F(Buffer, SizesFollowThePacketSizeAndIdMode)
{
    _buf_* b = make(8'294'400);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(hdr_get<uint64_t>(b, h::Capacity), 8'294'400u);
    EXPECT_EQ(hdr_get<uint64_t>(b, h::BufferHandle), b->handle);
    EXPECT_EQ(hdr_get<uint64_t>(b, h::DescriptorHandle), b->descriptor_handle);
    ASSERT_EQ(buf_init(b, 8'294'400, 8192, 2), 0);
    EXPECT_EQ(b->pk_flags_len, 1029u);
    ASSERT_EQ(buf_set_block_id(b, 7, 1, 5), 0);
    // 8192 less 36 bytes of headers. 8,294,400 / 8156 rounds up to 1017 data packets, and a leader
    // and a trailer make the 1019 expected below.
    EXPECT_EQ(b->pk_data_len, 8156u);
    EXPECT_EQ(b->pk_packs, 1019u);
    EXPECT_EQ(hdr_get<uint32_t>(b, h::PacketsExpected), 1019u);
    EXPECT_EQ(buf_init(b, 8'294'400, 8192, 2), -1); // one grab per buffer
    EXPECT_TRUE(logged("buf_init err, expired buf."));

    // A sized buffer refuses a second buf_init, so the other id mode needs a new one. Extended ids
    // take 48 bytes of headers: 8192 - 48 = 8144.
    _buf_* extended = make(8'294'400);
    ASSERT_EQ(buf_init(extended, 8'294'400, 8192, 2), 0);
    buf_set_block_id(extended, 7, 2, 5);
    EXPECT_EQ(extended->pk_data_len, 8144u);
}

TEST_F(Buffer, PacketSizeMustLieBetween128AndThePayloadAndThePayloadInsideTheBuffer)
{
    const struct {
        uint64_t payload;
        uint32_t packet;
        // Both limits are tested on each side: 127 and 128 below, 4096 and 4097 above. The last
        // case has a valid packet size but a payload twice the buffer.
        int result;
    } cases[] = { { 4096, 127, -1 }, { 4096, 128, 0 }, { 4096, 4096, 0 }, { 4096, 4097, -1 }, { 8192, 1500, -1 } };
    for (const auto& c : cases) {
        // A new buffer for each case, since a reused one would return -1 for being expired and
        // hide the check under test.
        _buf_* b = make(4096);
        EXPECT_EQ(buf_init(b, c.payload, c.packet, 2), c.result) << c.payload << " " << c.packet;
    }
    EXPECT_TRUE(logged("buf_init err, packet_size too small."));
    EXPECT_TRUE(logged("buf_init err, buf too small."));
    EXPECT_EQ(buf_new(1, 0, nullptr, 512, nullptr, 1, 2), nullptr);
}

TEST_F(Buffer, GapsAreReportedOnceAndDuplicatesNotCounted)
{
    _buf_* b = make(10'000);
    ASSERT_EQ(buf_init(b, 10'000, 1036, 2), 0); // 1000 data bytes per packet
    buf_refresh(b, 0, 0);
    buf_set_block_id(b, 1, 1, 0);
    const auto lead = leader(1);
    uint32_t first = 0, last = 0;
    // In these calls 2 means accepted with nothing newly missing, 1 means accepted with a gap
    // written to first and last, and -1 means refused.
    EXPECT_EQ(buf_fill_pack(b, 1, 0, lead.data() + 8, 36, 1, &first, &last), 2);
    const std::vector<uint8_t> data(1000, 0x5A);
    EXPECT_EQ(buf_fill_pack(b, 3, 1, data.data(), 1000, 2, &first, &last), 2);
    EXPECT_EQ(buf_fill_pack(b, 3, 2, data.data(), 1000, 3, &first, &last), 2);
    // Packet 5 follows packet 2, so 3 to 4 is the gap.
    EXPECT_EQ(buf_fill_pack(b, 3, 5, data.data(), 1000, 4, &first, &last), 1);
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(last, 4u);
    EXPECT_EQ(buf_fill_pack(b, 3, 3, data.data(), 1000, 5, &first, &last), 2); // late: no new gap
    EXPECT_EQ(buf_fill_pack(b, 3, 3, data.data(), 1000, 6, &first, &last), 2); // duplicate
    EXPECT_EQ(b->duplicates, 1u);
    // The leader and packets 1, 2, 5 and 3; the second copy of 3 appears only in the duplicates.
    EXPECT_EQ(hdr_get<uint32_t>(b, h::PacketsReceived), 5u);
    EXPECT_EQ(hdr_get<uint32_t>(b, h::PayloadBytesFilled), 4000u); // the duplicate once
    EXPECT_EQ(hdr_get<uint64_t>(b, h::LastTick), 6u);
    // Packet 5 starts at (5 - 1) * 1000, as data packets count from 1 after the leader's 0.
    EXPECT_EQ(b->header[512 + 4 * 1000], 0x5A);
    // 10,000 bytes at 1000 a packet need ids 1 to 10 for data, so 9999 lies far outside the frame.
    EXPECT_EQ(buf_fill_pack(b, 3, 9999, data.data(), 1000, 7, &first, &last), -1);
    EXPECT_EQ(hdr_get<uint64_t>(b, h::LastTick), 7u); // even a refused packet moves the tick
    EXPECT_EQ(buf_fill_pack(b, 3, 6, data.data(), 1001, 8, &first, &last), -1); // longer than a packet's data
    EXPECT_EQ(buf_fill_pack(b, 4, 6, data.data(), 10, 8, &first, &last), -1); // unknown format
}

TEST_F(Buffer, PayloadBeyondTheCapacityIsCountedNotCopied)
{
    _buf_* b = make(4000); // the grab's payload size, not the mapping, bounds the copies
    ASSERT_EQ(buf_init(b, 2500, 1036, 2), 0);
    buf_refresh(b, 0, 0);
    buf_set_block_id(b, 1, 1, 0);
    // Zeroed first, so that the last check can tell an untouched byte from a written one.
    std::memset(b->header + 512, 0, 2500);
    const std::vector<uint8_t> data(1000, 0xEE);
    uint32_t f, l;
    // The result is 1 because nothing came before packet 3, so the packets ahead of it are
    // reported missing.
    EXPECT_EQ(buf_fill_pack(b, 3, 3, data.data(), 1000, 1, &f, &l), 1); // offset 2000: 500 bytes fit
    EXPECT_EQ(b->header[512 + 2499], 0xEE);
    EXPECT_EQ(buf_fill_pack(b, 3, 4, data.data(), 1000, 1, &f, &l), 2); // offset 3000: nothing copied
    EXPECT_EQ(hdr_get<uint32_t>(b, h::PacketsReceived), 2u);
    EXPECT_EQ(hdr_get<uint32_t>(b, h::PayloadBytesFilled), 500u); // what was written, not what arrived
    EXPECT_EQ(b->header[512 + 2500], 0); // past the capacity stays untouched
}

TEST_F(Buffer, JumboPacketsAreCopiedWholeAndExactAtAnyOffset)
{
    // 8956 data bytes a packet (copied in pieces); the last packet is cut short by the payload size.
    constexpr uint32_t kData = 9000 - 44, kCapacity = 3 * kData - 1000;
    _buf_* b = make(kCapacity + 100);
    ASSERT_EQ(buf_init(b, kCapacity, 9000, 2), 0);
    buf_refresh(b, 0, 0);
    buf_set_block_id(b, 1, 2, 0); // extended ids: 48 bytes of headers
    ASSERT_EQ(b->pk_data_len, kData - 4);
    std::memset(b->header + 512, 0, kCapacity + 100);
    std::vector<uint8_t> expected(kCapacity);
    for (uint32_t id = 1; id <= 3; ++id) {
        std::vector<uint8_t> data(b->pk_data_len);
        for (size_t i = 0; i < data.size(); ++i) {
            // The id term tells packets apart, and i >> 8 makes bytes 256 apart differ, so a piece
            // copied to the wrong place would show.
            data[i] = static_cast<uint8_t>(i * 131 + id * 17 + (i >> 8));
        }
        const size_t offset = size_t { b->pk_data_len } * (id - 1);
        // The expected image is built with the same cut at the payload's end that buf_fill_pack
        // must make.
        std::copy_n(data.begin(), std::min(data.size(), expected.size() - offset), expected.begin() + offset);
        uint32_t f, l;
        buf_fill_pack(b, 3, id, data.data(), static_cast<uint16_t>(data.size()), 1, &f, &l);
    }
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), b->header + 512));
    EXPECT_EQ(b->header[512 + kCapacity], 0); // past the payload stays untouched
}

// Payload of every length around vector widths and a page, from sources at any alignment to destinations at any
// alignment: exactly its bytes land, and nothing before or after them changes.
TEST_F(Buffer, PayloadOfAnyLengthLandsExactlyAtAnyAlignment)
{
    // Odd: each packet id puts its data at another alignment.
    constexpr uint32_t kData = 4097 + 128;
    const uint32_t lengths[] = { 0, 1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 79, 127, 128, 129, 500, 4095, 4096, 4097,
        4096 + 15, 4096 + 16, 4096 + 17, 4096 + 63, 4096 + 64, 4096 + 65, kData };
    const size_t source_shifts[] = { 0, 1, 7, 8, 15 };
    _buf_* b = make(16 * kData);
    ASSERT_EQ(buf_init(b, 16 * kData, kData + 36, 2), 0);
    for (uint32_t id = 1; id <= 16; ++id) {
        for (uint32_t length : lengths) {
            for (size_t shift : source_shifts) {
                // Cleared for each combination, or the repeated id would count as a duplicate and
                // the byte counter would carry over from the previous round.
                buf_refresh(b, 0, 0);
                buf_set_block_id(b, 1, 1, 0);
                uint8_t* payload = b->header + 512;
                // The guard value goes over the whole payload, so a stray write on either side of
                // the packet is seen below.
                std::memset(payload, 0xA5, 16 * kData);
                // The extra byte keeps the vector non-empty, and its pointer usable, when length
                // and shift are both 0.
                std::vector<uint8_t> source(length + shift + 1);
                for (size_t i = 0; i < source.size(); ++i) {
                    source[i] = static_cast<uint8_t>(i * 7 + length + id);
                }
                uint32_t f, l;
                buf_fill_pack(b, 3, id, source.data() + shift, static_cast<uint16_t>(length), 1, &f, &l);
                const size_t at = size_t { kData } * (id - 1);
                EXPECT_TRUE(std::equal(source.begin() + static_cast<std::ptrdiff_t>(shift),
                    source.begin() + static_cast<std::ptrdiff_t>(shift + length), payload + at))
                    << "id " << id << ", " << length << " bytes, source +" << shift;
                const bool before = std::all_of(payload, payload + at, [](uint8_t v) { return v == 0xA5; });
                const bool after
                    = std::all_of(payload + at + length, payload + 16 * kData, [](uint8_t v) { return v == 0xA5; });
                EXPECT_TRUE(before && after) << "id " << id << ", " << length << " bytes, source +" << shift;
                EXPECT_EQ(hdr_get<uint32_t>(b, h::PayloadBytesFilled), length);
            }
        }
    }
}

// Twelve bytes are enough for a trailer of payload type 1 but too few for 0x4001. The leader has
// to go in first, because it is what tells the buffer the type.
TEST_F(Buffer, TrailerLengthDependsOnThePayloadType)
{
    for (uint16_t type : { uint16_t { 1 }, uint16_t { 0x4001 } }) {
        _buf_* b = make(4096);
        ASSERT_EQ(buf_init(b, 4096, 1036, 2), 0);
        buf_refresh(b, 0, 0);
        buf_set_block_id(b, 1, 1, 0);
        const auto lead = leader(1, type);
        uint32_t f, l;
        buf_fill_pack(b, 1, 0, lead.data() + 8, 36, 0, &f, &l);
        const std::vector<uint8_t> twelve(12, 0);
        // An accepted trailer returns 1 here, not 2, since no data packet came between it and the
        // leader.
        EXPECT_EQ(buf_fill_pack(b, 2, 5, twelve.data(), 12, 0, &f, &l), type == 1 ? 1 : -1) << type;
        EXPECT_EQ(hdr_get<uint32_t>(b, h::TrailerReceived), type == 1 ? 1u : 0u);
    }
}

// The header counts last - first per range, as the producer reads it: [10, 12] adds 2, a single packet 0.
TEST_F(Buffer, ResendRangesCountLastMinusFirstAndAreStoredOnlyForRetries)
{
    _buf_* b = make(4096);
    ASSERT_EQ(buf_init(b, 4096, 1036, 2), 0);
    buf_refresh(b, 0, 0);
    // 12 - 10 = 2 packets are counted, though the range names three; the request counter rises by
    // one per range.
    EXPECT_EQ(buf_queue_rrg_new(b, 10, 12, 100), 0);
    EXPECT_EQ(hdr_get<uint32_t>(b, h::PacketsRequested), 2u);
    EXPECT_EQ(hdr_get<uint32_t>(b, h::ResendRequests), 1u);
    _rrg_ r {};
    ASSERT_EQ(buf_pop_rrg_new(b, &r), 0);
    EXPECT_EQ(r.attempts, 1u);
    EXPECT_EQ(r.first, 10u);
    EXPECT_EQ(r.last, 12u);
    EXPECT_EQ(r.tick, 100u);
    // The one stored range has been taken, so the queue is empty and all its places are free for
    // the count that follows.
    EXPECT_EQ(buf_pop_rrg_new(b, &r), -1);
    // 170 ranges fit the new-range queue, the 171st does not.
    for (int i = 0; i < 170; ++i) {
        ASSERT_EQ(buf_queue_rrg_new(b, 1, 1, 0), 0) << i;
    }
    EXPECT_EQ(buf_queue_rrg_new(b, 1, 1, 0), -1);

    _buf_* once = make(4096);
    // The last argument is 1 here, where the buffer above had 2: with a single attempt there is no
    // retry to keep a range for.
    ASSERT_EQ(buf_init(once, 4096, 1036, 1), 0);
    buf_refresh(once, 0, 0);
    EXPECT_EQ(buf_queue_rrg_new(once, 4, 4, 0), 0);
    EXPECT_EQ(buf_pop_rrg_new(once, &r), -1); // requested once, never kept
    EXPECT_EQ(hdr_get<uint32_t>(once, h::PacketsRequested), 0u);
    EXPECT_EQ(buf_queue_rrg_new(once, 7, kNone, 0), 0); // an open-ended tail counts one
    EXPECT_EQ(hdr_get<uint32_t>(once, h::PacketsRequested), 1u);
    // Both calls count as requests, including the single packet that added 0 to the packets
    // requested.
    EXPECT_EQ(hdr_get<uint32_t>(once, h::ResendRequests), 2u);
}

TEST_F(Buffer, RefreshClearsTheFrameAndMayFillThePayload)
{
    _buf_* b = make(4096);
    ASSERT_EQ(buf_init(b, 4096, 1036, 2), 0);
    // Non-zero values are planted first, so the zeros checked later must come from buf_refresh and
    // not from buf_init.
    hdr_set<uint32_t>(b, h::PacketsReceived, 9);
    hdr_set<uint32_t>(b, h::PayloadBytesFilled, 9000);
    b->pk_flags[3] = 1;
    buf_refresh(b, 1, 0xAB);
    EXPECT_EQ(hdr_get<uint32_t>(b, h::Result), 1u);
    EXPECT_EQ(hdr_get<uint32_t>(b, h::PacketsReceived), 0u);
    EXPECT_EQ(hdr_get<uint32_t>(b, h::PayloadBytesFilled), 0u);
    EXPECT_EQ(hdr_get<uint64_t>(b, h::Capacity), 4096u); // handles and capacity stay
    EXPECT_EQ(b->pk_flags[3], 0);
    // The first and the last payload byte are checked, which shows that the fill reaches both ends
    // of the 4096 bytes.
    EXPECT_EQ(b->header[512], 0xAB);
    EXPECT_EQ(b->header[512 + 4095], 0xAB);
}

} // namespace
} // namespace gevfilter::test
