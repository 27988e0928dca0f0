// What a producer answers is outside input: buffer descriptions that contradict the buffer the layer announced,
// events naming buffers it never announced or that an image still holds, lists that change between their
// count and their entries.
#include "camera_fixture.h"

#include <limits>

using namespace layertest;
using namespace RODIDEZORI;

namespace {

constexpr std::size_t kAnnounced = 640 * 480; // the fixture's payload size: every buffer has this many bytes
constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max();
// GrabImage gives this code in three tests here: for a handle the layer never announced, for a
// buffer that an image still holds, and for a base address that does not belong to the buffer.
constexpr int kNotAnnounced = -27;

class ProducerAnswers : public CameraFixture {
protected:
    // StartGrab is checked with EXPECT because ASSERT only works in functions returning void. A
    // failed start is therefore reported, but the test runs on.
    ICamera* Started()
    {
        ICamera* cam = Opened();
        EXPECT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
        return cam;
    }
    // Delivers the frame before grabbing, so the image is already waiting when GrabImage is
    // called. The layer's code is returned unchecked because many tests expect an error. The
    // caller owns the image and releases it. Each call starts the camera, so a test uses this
    // once.
    int Grab(const mockcti::Frame& frame, IImage*& image)
    {
        ICamera* cam = Started();
        EXPECT_TRUE(producer->deliver(*device, frame));
        return cam->GrabImage(&image, 1000);
    }
    // The mock's record of the buffer behind an image.
    mockcti::Buffer* BufferOf(IImage* image)
    {
        // An image is matched to its buffer by address: its payload pointer is the buffer's own
        // base. The result is null when none matches, so callers check it. The lambda names its
        // return type because `&b` and `nullptr` would deduce different ones.
        return Mock([&](mockcti::Device& d) -> mockcti::Buffer* {
            for (auto& b : d.stream.buffers) {
                if (b.base == image->GetPayloadBuf()) {
                    return &b;
                }
            }
            return nullptr;
        });
    }
};

// One answer to script and the result it must lead to. An empty `size` or `filled` sets no
// override in the frame, and `code` is what GrabImage returns.
struct SizeCase {
    const char* name;
    std::optional<std::size_t> size;
    std::optional<std::size_t> filled;
    std::size_t height; // 0: left to the filled size
    int code;
    std::size_t payload; // what the image reports
    int refused = 0; // a buffer information item answered with an error (0: none)
};

class ReportedSizes : public ProducerAnswers, public ::testing::WithParamInterface<SizeCase> { };

TEST_P(ReportedSizes, NeverReachBeyondTheAnnouncedBuffer)
{
    const SizeCase& c = GetParam();
    auto frame = MonoFrame(640, 480, 1);
    frame.height = c.height;
    frame.reportedSize = c.size;
    frame.reportedFilled = c.filled;
    // Zero stands for no refusal in the table, so it must not be passed on as an item number.
    if (c.refused != 0) {
        frame.refusedItems = { c.refused };
    }
    IImage* image = nullptr;
    ASSERT_EQ(Grab(frame, image), c.code);
    // Even a grab that ends with -26 or -22 hands out an image, which has to be released like a
    // good one.
    ASSERT_NE(image, nullptr);
    // The payload is the smaller of the reported and the announced size: 307199 stays 307199,
    // while 307201 becomes 307200.
    EXPECT_EQ(image->GetPayloadSize(), c.payload);
    if (c.code == 0) {
        // In the rows with height 0 the height comes from the filled size after it is capped:
        // 307200 bytes / 640 per line = 480. An uncapped value would give a far larger height.
        EXPECT_EQ(image->GetImageHeight(), 480u);
        EXPECT_NE(image->GetImageData(), nullptr);
    }
    image->Release();
}

// One byte too few is an error, since a 640 x 480 image of one byte per pixel needs all 307200.
// Too many bytes are cut to the announced size and the grab succeeds. The last row shows that the
// cap also holds when another item of the description is refused.
INSTANTIATE_TEST_SUITE_P(Table, ReportedSizes,
    ::testing::Values(SizeCase { "SizeBelow", kAnnounced - 1, std::nullopt, 480, -26, kAnnounced - 1 },
        SizeCase { "SizeAt", kAnnounced, std::nullopt, 480, 0, kAnnounced },
        SizeCase { "SizeAbove", kAnnounced + 1, std::nullopt, 480, 0, kAnnounced },
        SizeCase { "SizeHuge", kHuge, std::nullopt, 480, 0, kAnnounced },
        SizeCase { "FilledHugeGivesHeight", std::nullopt, kHuge, 0, 0, kAnnounced },
        SizeCase { "BothHugeGiveHeight", kHuge, kHuge, 0, 0, kAnnounced },
        SizeCase { "HugeWithARefusedItem", kHuge, std::nullopt, 480, -22, kAnnounced, BUFFER_INFO_PAYLOADTYPE }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProducerAnswers, ChunkBeyondTheAnnouncedBufferIsDropped)
{
    auto frame = MonoFrame(640, 480, 1);
    frame.reportedSize = kAnnounced + 64; // room for the chunk, had the buffer that size
    frame.containsChunks = true;
    // The first chunk covers bytes 100 to 107. The second starts at 307196 and ends at 307204,
    // which is inside the reported 307264 bytes but 4 past the announced 307200. Checking against
    // the reported size would let it through.
    frame.chunks = { { 1, 100, 8 }, { 2, std::ptrdiff_t(kAnnounced - 4), 8 } };
    IImage* image = nullptr;
    ASSERT_EQ(Grab(frame, image), 0);
    const auto chunks = image->GetChunks();
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks.front()->GetID(), 1u);
    image->Release();
}

// A count of 4096 is still accepted and gives the one chunk that exists. From 4097 on the whole
// list is dropped, that chunk included, but the image itself still arrives with code 0.
TEST_F(ProducerAnswers, ChunkCountsAboveTheLimitAllocateNothing)
{
    // One chunk is there; the count query may say anything.
    for (const auto& [count, expected] : std::vector<std::pair<std::size_t, std::size_t>> {
             { 4096, 1 }, { 4097, 0 }, { std::size_t(1) << 40, 0 }, { kHuge, 0 } }) {
        SCOPED_TRACE(count);
        auto frame = MonoFrame(640, 480, 1);
        frame.containsChunks = true;
        frame.chunks = { { 5, 0, 16 } };
        frame.reportedChunkCount = count;
        // Only the first round opens and starts the camera. Later rounds reuse it, which is why
        // Grab(), which starts it each time, is not used here.
        ICamera* cam = camera ? camera : Started();
        ASSERT_TRUE(producer->deliver(*device, frame));
        IImage* image = nullptr;
        ASSERT_EQ(cam->GrabImage(&image, 1000), 0);
        EXPECT_EQ(image->GetChunks().size(), expected);
        image->Release();
    }
}

TEST_F(ProducerAnswers, HandleNeverAnnouncedIsRefusedAndNeverQueued)
{
    ICamera* cam = Started();
    // A buffer record the layer never saw, with memory larger than the image and a good description.
    std::vector<std::uint8_t> memory(2 * kAnnounced, 7);
    mockcti::Buffer stranger;
    stranger.base = memory.data();
    stranger.size = memory.size();
    stranger.filled = kAnnounced;
    stranger.frame = MonoFrame(640, 480, 1);
    Mock([&](mockcti::Device& d) {
        // Makes the next buffer event name the stranger and wakes a grab that may be waiting. The
        // mock keeps only the address, so `stranger` and `memory` must outlive the grab.
        d.stream.nextHandle = &stranger;
        d.stream.changed.notify_all();
        return 0;
    });
    IImage* image = nullptr;
    ASSERT_EQ(cam->GrabImage(&image, 1000), kNotAnnounced);
    ASSERT_NE(image, nullptr);
    // The image carries no memory at all, although the stranger's description was good: the handle
    // alone decides.
    EXPECT_EQ(image->GetPayloadBuf(), nullptr);
    EXPECT_EQ(image->GetImageData(), nullptr);
    image->Release();
    // Grabbing is stopped before the count is read, so a stranger handed back on release or on
    // stopping would already show up as a queue error.
    cam->StopGrab();
    EXPECT_EQ(Mock([](mockcti::Device& d) { return d.stream.queueErrors; }), 0);
}

TEST_F(ProducerAnswers, BufferDeliveredAgainWhileAnImageHoldsItIsRefused)
{
    IImage* first = nullptr;
    ASSERT_EQ(Grab(MonoFrame(640, 480, 1), first), 0);
    // The first image is not released yet, so this buffer belongs to its holder and not to the
    // producer when the next event names it.
    mockcti::Buffer* held = BufferOf(first);
    ASSERT_NE(held, nullptr);
    Mock([&](mockcti::Device& d) {
        d.stream.nextHandle = held;
        d.stream.changed.notify_all();
        return 0;
    });
    IImage* second = nullptr;
    ASSERT_EQ(camera->GrabImage(&second, 1000), kNotAnnounced);
    EXPECT_EQ(second->GetImageData(), nullptr);
    // The second image goes first. If its release queued the buffer, the release of the first
    // would queue it again and the mock would count an error.
    second->Release();
    first->Release();
    EXPECT_EQ(Mock([](mockcti::Device& d) { return d.stream.queueErrors; }), 0) << "queued once, by its holder";
}

TEST_F(ProducerAnswers, BaseOtherThanTheBuffersIsRefused)
{
    ICamera* cam = Started();
    // The frame goes into the oldest queued buffer; the base named is the newest one's.
    void* other = Mock([](mockcti::Device& d) { return d.stream.buffers.back().base; });
    auto frame = MonoFrame(640, 480, 1);
    // Handle and base now contradict each other. This needs at least two announced buffers; with a
    // single one, the newest would also be the oldest and the base would be right.
    frame.reportedBase = other;
    ASSERT_TRUE(producer->deliver(*device, frame));
    IImage* image = nullptr;
    ASSERT_EQ(cam->GrabImage(&image, 1000), kNotAnnounced);
    EXPECT_EQ(image->GetImageData(), nullptr);
    image->Release();
}

// Lists: a device count above the list's, or one that never ends.
struct ListCase {
    const char* name;
    std::uint32_t reported;
    bool anyIndex;
    std::size_t found;
    int mostQueries;
};

class DeviceLists : public ::testing::TestWithParam<ListCase> { };

TEST_P(DeviceLists, AreReadUpToTheirEndAndTheLimit)
{
    const ListCase& c = GetParam();
    LayerFolder folder;
    mockcti::Control* producer = folder.addProducer("mock.cti");
    ASSERT_NE(producer, nullptr);
    AddDevice(producer, 0, "SN1");
    producer->interfaces[0].reportedCount = c.reported;
    producer->interfaces[0].answersAnyIndex = c.anyIndex;
    auto infos = folder.started().Discovery(nullptr);
    EXPECT_EQ(infos.size(), c.found);
    // The result size alone would not show wasted queries, for example 100000 attempts that find
    // one device.
    EXPECT_LE(producer->interfaces[0].idQueries, c.mostQueries);
    ReleaseAll(infos);
}

// With one device and 100000 reported, the first query succeeds and the second fails and ends the
// list: 2 queries. When every index answers, 1000 are read in full, while 5000 stop at the limit
// of 1024.
INSTANTIATE_TEST_SUITE_P(Table, DeviceLists,
    ::testing::Values(ListCase { "ShrunkSinceCounted", 100000, false, 1, 2 },
        ListCase { "BelowTheLimit", 1000, true, 1000, 1000 }, ListCase { "AtTheLimit", 1024, true, 1024, 1024 },
        ListCase { "AboveTheLimit", 5000, true, 1024, 1024 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InterfaceLists, ShrunkSinceCountedKeepsTheInterfacesThere)
{
    LayerFolder folder;
    mockcti::Control* producer = folder.addProducer("mock.cti");
    ASSERT_NE(producer, nullptr);
    AddDevice(producer, 0, "SN1");
    // Indexes 1 and 2 are counted but do not exist. Their failure must end the list without losing
    // interface 0 and its device.
    producer->reportedInterfaceCount = 3;
    auto infos = folder.started().Discovery(nullptr);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_STREQ(infos.front()->GetSN(), "SN1");
    ReleaseAll(infos);
}

// Numbers answered with fewer bytes than their type: the bytes above are zero, never the item asked before.
struct ShortCase {
    const char* name;
    DEVICE_INFO_CMD item;
    std::size_t bytes;
};

class ShortNumbers : public ::testing::TestWithParam<ShortCase> { };

TEST_P(ShortNumbers, ReadAsTheirBytesAlone)
{
    LayerFolder folder;
    mockcti::Control* producer = folder.addProducer("mock.cti");
    ASSERT_NE(producer, nullptr);
    mockcti::Device& device = AddDevice(producer, 0, "SN1");
    // Long texts put non-zero bytes into any buffer that is used again for the numbers. Status 2
    // in one byte would then read as 0x6F02 if an old 'o' stayed above it.
    device.displayName = "Mock with a long name";
    device.version = "version with text";
    device.accessStatus = 2;
    device.shortItems[GetParam().item] = GetParam().bytes;
    auto infos = folder.started().Discovery(nullptr);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos.front()->GetAccessStatus(), DEVICE_STATUS(2));
    // 1000000000 is below 2^32, so four bytes hold the whole value and the short answer must still
    // read as exactly this number.
    EXPECT_EQ(infos.front()->GetTimestampFrequency(), 1000000000);
    ReleaseAll(infos);
}

INSTANTIATE_TEST_SUITE_P(Table, ShortNumbers,
    ::testing::Values(ShortCase { "StatusInOneByte", DEVICE_INFO_ACCESS_STATUS, 1 },
        ShortCase { "StatusInTwoBytes", DEVICE_INFO_ACCESS_STATUS, 2 },
        ShortCase { "FrequencyInFourBytes", DEVICE_INFO_TIMESTAMP_FREQUENCY, 4 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
