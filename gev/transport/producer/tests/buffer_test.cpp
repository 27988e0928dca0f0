// Buffer module: synchronising a delivered block, payload types, chunk walks and chunk descriptors.
#include "buffer_module.h"
#include "chunk_data.h"

#include <gtest/gtest.h>
#include <vector>

namespace GenTL {
namespace {

// Appends one chunk: its data, then its big-endian id and length.
void AddChunk(std::vector<uint8_t>& payload, uint32_t id, std::vector<uint8_t> data)
{
    const auto length = static_cast<uint32_t>(data.size());
    payload.insert(payload.end(), data.begin(), data.end());
    // The id comes first, most significant byte on top, so a length of 16 is appended as 00 00 00
    // 10. Because this trailer follows its data, a walk has to start at the end of the payload.
    for (uint32_t v : { id, length }) {
        for (int s = 24; s >= 0; s -= 8) {
            payload.push_back(static_cast<uint8_t>(v >> s));
        }
    }
}

// Plays the part of the receiver: a test fills the record through Deliver and then asks the module
// what it reports. The record only points into the test's payload vector, so that vector has to
// outlive the queries.
class Buffer : public ::testing::Test {
protected:
    // A buffer module outside any tree, released at the end.
    void SetUp() override { buffer = new CBuf(nullptr, "1"); }
    void TearDown() override { buffer->Release(); }

    // Describes the payload in the record with every length equal to its size, then has SynParam
    // take the record over. The default type 0x4001 is one that maps to chunk data.
    void Deliver(std::vector<uint8_t>& payload, uint16_t gvsp_type = 0x4001)
    {
        gev::PayloadBuffer& r = buffer->Record();
        r.buffer = payload.data();
        r.size = payload.size();
        buffer->Info().size = payload.size();
        r.block_id = 99;
        r.payload_type = gvsp_type;
        r.chunk_payload_length = static_cast<uint32_t>(payload.size());
        r.payload_bytes_received = static_cast<uint32_t>(payload.size());
        r.bytes_copied = static_cast<uint32_t>(payload.size());
        buffer->SynParam(0);
    }

    // Also checks the reported data type. T must match the width of the command's value, since its
    // size is passed as the capacity. A failed query does not stop the test; the value starts out
    // as zero.
    template <typename T> T Get(BUFFER_INFO_CMD command, INFO_DATATYPE expected)
    {
        T value {};
        INFO_DATATYPE type = 0;
        size_t size = sizeof value;
        EXPECT_EQ(buffer->BufGetInfo(command, &type, &value, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(type, expected);
        return value;
    }

    CBuf* buffer = nullptr;
};

// The payload is 1032 bytes: data at 0 to 999, its trailer at 1000 to 1007, data at 1008 to 1023
// and the last trailer at 1024 to 1031. Hence the offsets 1008 and 0.
TEST_F(Buffer, TwoChunksAreListedFromTheLastToTheFirst)
{
    std::vector<uint8_t> payload;
    AddChunk(payload, 0xA5A5A5A5, std::vector<uint8_t>(1000, 7));
    AddChunk(payload, 0x12345678, std::vector<uint8_t>(16, 1));
    Deliver(payload);
    size_t count = 0;
    // A null array asks only for the number of chunks.
    ASSERT_EQ(buffer->BufGetChunkData(nullptr, &count), GC_ERR_SUCCESS);
    ASSERT_EQ(count, 2u);
    SINGLE_CHUNK_DATA chunks[3] = {};
    // One slot more than needed, to show that the count comes back as the number of entries
    // filled.
    count = 3;
    ASSERT_EQ(buffer->BufGetChunkData(chunks, &count), GC_ERR_SUCCESS);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(chunks[0].ChunkID, 0x12345678u);
    EXPECT_EQ(chunks[0].ChunkOffset, 1008);
    EXPECT_EQ(chunks[0].ChunkLength, 16u);
    EXPECT_EQ(chunks[1].ChunkID, 0xA5A5A5A5u);
    EXPECT_EQ(chunks[1].ChunkOffset, 0);
    EXPECT_EQ(chunks[1].ChunkLength, 1000u);
    SINGLE_CHUNK_DATA one {};
    // An array that is too short is no error: it gets the first entries of the same order, here
    // the last chunk of the payload.
    count = 1;
    ASSERT_EQ(buffer->BufGetChunkData(&one, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(one.ChunkOffset, 1008);
    EXPECT_EQ(buffer->BufGetChunkData(&one, nullptr), GC_ERR_INVALID_PARAMETER);

    // The first chunk has 1000 bytes rather than 32, so the frame id stays the block id that
    // Deliver set.
    EXPECT_EQ(Get<uint64_t>(BUFFER_INFO_FRAMEID, INFO_DATATYPE_UINT64), 99u);
    EXPECT_EQ(Get<uint64_t>(BUFFER_INFO_PAYLOADTYPE, INFO_DATATYPE_SIZET), uint64_t { PAYLOAD_TYPE_CHUNK_DATA });
    EXPECT_TRUE(Get<uint8_t>(BUFFER_INFO_CONTAINS_CHUNKDATA, INFO_DATATYPE_BOOL8));
    EXPECT_TRUE(Get<uint8_t>(BUFFER_INFO_NEW_DATA, INFO_DATATYPE_BOOL8));
    EXPECT_TRUE(Get<uint8_t>(BUFFER_INFO_IS_INCOMPLETE, INFO_DATATYPE_BOOL8));
}

TEST_F(Buffer, AThirtyTwoByteFirstChunkGivesTheFrameCounter)
{
    std::vector<uint8_t> first(32, 0);
    // The last two bytes, read most significant first, give 0x0102 = 258, which takes the place of
    // block id 99.
    first[30] = 0x01;
    first[31] = 0x02;
    std::vector<uint8_t> payload;
    AddChunk(payload, 1, first);
    AddChunk(payload, 2, std::vector<uint8_t>(8, 0));
    Deliver(payload);
    EXPECT_EQ(Get<uint64_t>(BUFFER_INFO_FRAMEID, INFO_DATATYPE_UINT64), 0x0102u);
}

TEST_F(Buffer, ImagePresentOnlyForADeliveredImage)
{
    const struct {
        uint16_t gvsp_type;
        uint32_t width;
        bool present;
    } cases[] = { { 0x0001, 64, true }, { 0x4001, 64, true }, { 0x0001, 0, false }, { 0x0002, 64, false } };
    for (const auto& c : cases) {
        std::vector<uint8_t> payload(256, 0);
        // Deliver does not touch the width, so it is set first and is in the record when SynParam
        // runs.
        buffer->Record().size_x = c.width;
        Deliver(payload, c.gvsp_type);
        EXPECT_EQ(Get<uint8_t>(BUFFER_INFO_IMAGEPRESENT, INFO_DATATYPE_BOOL8) != 0, c.present) << c.gvsp_type;
    }
}

TEST(ChunkWalk, MalformedChunkDataCutsTheListShort)
{
    std::vector<uint8_t> good;
    AddChunk(good, 5, std::vector<uint8_t>(4, 0));
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        uint32_t length, received;
        size_t chunks;
        const char* message;
    } cases[] = {
        { "longer than received", good, 12, 8, 0, "ChunkDataPayloadLength Overflow!" },
        { "chunk longer than what precedes it", { 0, 0, 0, 0, 1, 0, 0, 0, 9 }, 9, 9, 0, "ChunkData Overflow!" },
    };
    // Three stray bytes before a chunk of 4 + 8 bytes make 15. The walk takes 12 from the end and
    // is left with 3, too few for another trailer; the chunk already found is kept, at offset 3.
    std::vector<uint8_t> leftover = { 1, 2, 3 };
    leftover.insert(leftover.end(), good.begin(), good.end());
    for (const Case& c : cases) {
        // The walk reports malformed data on standard output, so the message has to be captured to
        // be checked.
        testing::internal::CaptureStdout();
        const ChunkWalk walk = WalkChunks(c.payload.data(), c.length, c.received, 7);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(walk.chunks.size(), c.chunks) << c.what;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
    }
    testing::internal::CaptureStdout();
    const ChunkWalk walk = WalkChunks(
        leftover.data(), static_cast<uint32_t>(leftover.size()), static_cast<uint32_t>(leftover.size()), 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ChunkData defective! FrameId: 7, Remain Len: 3");
    ASSERT_EQ(walk.chunks.size(), 1u);
    EXPECT_EQ(walk.chunks[0].ChunkOffset, 3);
}

TEST_F(Buffer, ARecordClaimingMoreThanTheBufferIsNotWalkedPastIt)
{
    std::vector<uint8_t> payload;
    AddChunk(payload, 1, std::vector<uint8_t>(8, 0));
    // The record is filled by hand, since Deliver would set every length to the true 16 bytes.
    // Here it claims 4096, and the size in Info is what reveals the excess.
    gev::PayloadBuffer& r = buffer->Record();
    r.buffer = payload.data();
    buffer->Info().size = payload.size();
    r.chunk_payload_length = 4096;
    r.payload_bytes_received = 4096;
    testing::internal::CaptureStdout();
    buffer->SynParam(0);
    testing::internal::GetCapturedStdout();
    // Starts at a value other than zero, so that the zero below proves the call wrote it.
    size_t count = 9;
    ASSERT_EQ(buffer->BufGetChunkData(nullptr, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 0u);
}

// Adding 0x4000 to a type does not give chunk data in general: 0x4001 and 0x400A do, while 0x4004
// and 0x4005 are unknown.
TEST(PayloadTypes, GvspTypesMapToGenTLTypes)
{
    const std::pair<uint16_t, uint64_t> cases[] = {
        { 1, PAYLOAD_TYPE_IMAGE },
        { 4, PAYLOAD_TYPE_CHUNK_ONLY },
        { 5, PAYLOAD_TYPE_CHUNK_DATA },
        { 9, 11 },
        { 10, PAYLOAD_TYPE_MULTI_PART },
        { 0x4001, PAYLOAD_TYPE_CHUNK_DATA },
        { 0x4004, PAYLOAD_TYPE_UNKNOWN },
        { 0x4005, PAYLOAD_TYPE_UNKNOWN },
        { 0x400A, PAYLOAD_TYPE_CHUNK_DATA },
        { 0, PAYLOAD_TYPE_UNKNOWN },
    };
    for (const auto& [gvsp, gentl] : cases) {
        EXPECT_EQ(GenTLPayloadType(gvsp), gentl) << gvsp;
    }
}

// Runs without Deliver, so these answers may not depend on a received block.
TEST_F(Buffer, FixedInformationAndCommandsOffered)
{
    INFO_DATATYPE type = 0;
    char text[16] = {};
    size_t size = sizeof text;
    ASSERT_EQ(buffer->BufGetInfo(BUFFER_INFO_FILENAME, &type, text, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(text, "img.img");
    // The size is capacity on the way in and length on the way out, so it is restored before the
    // next query.
    size = sizeof text;
    ASSERT_EQ(buffer->BufGetInfo(BUFFER_INFO_TLTYPE, &type, text, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(text, "GEV");
    EXPECT_FALSE(Get<uint8_t>(BUFFER_INFO_IMAGEPRESENT, INFO_DATATYPE_BOOL8)); // nothing delivered yet
    EXPECT_EQ(Get<int32_t>(BUFFER_INFO_PIXEL_ENDIANNESS, INFO_DATATYPE_INT32), int32_t { PIXELENDIANNESS_LITTLE });
    EXPECT_EQ(buffer->BufGetInfo(31, &type, text, &size), GC_ERR_NOT_IMPLEMENTED);
    uint32_t parts = 0;
    EXPECT_EQ(buffer->BufGetNumParts(&parts), GC_ERR_NOT_IMPLEMENTED);
    // A buffer has no register map.
    EXPECT_EQ(buffer->GCReadPort(0, text, &size), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(buffer->GCGetPortURL(text, &size), GC_ERR_ACCESS_DENIED);
}

} // namespace
} // namespace GenTL
