// Acquired images: buffer description, size check, chunks, CoaXPress heights and conversion on demand.
#include "camera_fixture.h"

using namespace layertest;
using namespace RODIDEZORI;

namespace {

// The payload size is set before the camera is opened, so each test can choose how well its frame
// fits the buffer. Grab returns the code of GrabImage unchecked, which lets tests expect failures,
// and the caller has to release the image.
class ImageFixture : public CameraFixture {
protected:
    // Starts a run on buffers of `payload` bytes and grabs one delivered frame.
    int Grab(const mockcti::Frame& frame, IImage*& image, std::uint64_t payload = 640 * 480)
    {
        remote.payloadSize = payload;
        ICamera* cam = Opened();
        EXPECT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
        EXPECT_TRUE(producer->deliver(*device, frame));
        return cam->GrabImage(&image, 1000);
    }
};

} // namespace

// Mono8 needs no conversion: the image data is the payload buffer itself, moved on by the image
// offset, and not a copy.
TEST_F(ImageFixture, CompleteMono8FrameIsItsOwnConvertedImage)
{
    IImage* image = nullptr;
    auto frame = MonoFrame(640, 480, 9);
    frame.timestamp = 1234;
    ASSERT_EQ(Grab(frame, image, 307200), 0);
    EXPECT_TRUE(image->IsComplete());
    EXPECT_TRUE(image->IsImagePresent());
    EXPECT_EQ(image->GetPayloadSize(), 307200u);
    EXPECT_EQ(image->GetImageWidth(), 640u);
    EXPECT_EQ(image->GetImageHeight(), 480u);
    EXPECT_EQ(image->GetPixelFormat(), 0x01080001u);
    EXPECT_EQ(image->GetTimeStamp(), 1234u);
    EXPECT_EQ(image->GetImageDepth(), 8u);
    EXPECT_EQ(image->GetImageChannel(), 1u);
    EXPECT_EQ(image->GetImageStep(), 640u);
    EXPECT_EQ(image->GetImageData(), static_cast<std::uint8_t*>(image->GetPayloadBuf()) + image->GetImageOffset());
    // 9 is the number passed to MonoFrame, so the bytes in the buffer are those of the delivered
    // frame.
    EXPECT_EQ(static_cast<std::uint8_t*>(image->GetPayloadBuf())[100], 9);
    EXPECT_EQ(image->GetTag(), nullptr);
    image->SetTag(this);
    EXPECT_EQ(image->GetTag(), this);
    image->Release();
}

// The buffer is one byte too small: 640 * 480 = 307200 against 307199. The grab reports -26 but
// still hands out an image, whose geometry can be read and which must be released.
TEST_F(ImageFixture, FrameLargerThanItsBufferIsHandedOutButNeverConverted)
{
    IImage* image = nullptr;
    ASSERT_EQ(Grab(MonoFrame(640, 480, 1), image, 307199), -26);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetImageWidth(), 640u);
    EXPECT_EQ(image->GetImageData(), nullptr) << "would read past the payload";
    image->Release();
}

TEST_F(ImageFixture, GeometryWhoseSizeWrapsIsRefused)
{
    IImage* image = nullptr;
    auto frame = MonoFrame(4, 4, 1);
    // 2^33 * 2^31 = 2^64, which wraps to 0 in 64 bits. A size check on the wrapped product would
    // accept this frame for a buffer of 64 bytes.
    frame.width = std::size_t(1) << 33;
    frame.height = std::size_t(1) << 31;
    ASSERT_EQ(Grab(frame, image, 64), -26);
    EXPECT_EQ(image->GetImageData(), nullptr);
    image->Release();
}

// The RGB8 payload is returned as BGR, so the first pixel 10, 20, 30 reads back as 30, 20, 10. The
// step is 4 pixels * 3 bytes = 12, and two rows fill the 24 bytes of the payload exactly.
TEST_F(ImageFixture, ColourFrameConvertsThroughTheCamerasConverter)
{
    IImage* image = nullptr;
    mockcti::Frame frame;
    frame.width = 4;
    frame.height = 2;
    frame.pixelFormat = 0x02180014; // RGB8
    for (int i = 0; i < 8; ++i) {
        frame.data.insert(frame.data.end(), { 10, 20, 30 });
    }
    ASSERT_EQ(Grab(frame, image, 24), 0);
    EXPECT_EQ(image->GetImageChannel(), 3u);
    EXPECT_EQ(image->GetImageStep(), 12u);
    auto* bgr = static_cast<std::uint8_t*>(image->GetImageData());
    ASSERT_NE(bgr, nullptr);
    EXPECT_EQ(bgr[0], 30);
    EXPECT_EQ(bgr[1], 20);
    EXPECT_EQ(bgr[2], 10);
    // A second call returns the same pointer, so a caller may ask repeatedly without paying for
    // another conversion.
    EXPECT_EQ(image->GetImageData(), bgr) << "converted once";
    image->Release();
}

// A refused item gives -22, a null base -24 and missing image bytes -23. The combined cases fix
// which code wins when a frame has two defects.
TEST_F(ImageFixture, UnusableBuffersGiveTheirCodes)
{
    struct Case {
        const char* what;
        std::function<void(mockcti::Frame&)> spoil;
        int expected;
    };
    const Case cases[] = {
        { "refused item", [](mockcti::Frame& f) { f.refusedItems = { BUFFER_INFO_FRAMEID }; }, -22 },
        { "null base", [](mockcti::Frame& f) { f.nullBase = true; }, -24 },
        { "incomplete", [](mockcti::Frame& f) { f.incomplete = true; }, -23 },
        // Filling reads the items first: a refused one or a null base ends it before the incomplete mark counts.
        { "incomplete, item refused",
            [](mockcti::Frame& f) {
                f.incomplete = true;
                f.refusedItems = { BUFFER_INFO_IMAGEOFFSET };
            },
            -22 },
        { "incomplete, first item after the mark refused",
            [](mockcti::Frame& f) {
                f.incomplete = true;
                f.refusedItems = { BUFFER_INFO_WIDTH };
            },
            -22 },
        { "incomplete, null base",
            [](mockcti::Frame& f) {
                f.incomplete = true;
                f.nullBase = true;
            },
            -24 },
        { "incomplete mark refused", [](mockcti::Frame& f) { f.refusedItems = { BUFFER_INFO_IS_INCOMPLETE }; }, -22 },
        // A producer that calls a frame whole whose bytes fall short of its image.
        { "short frame marked whole", [](mockcti::Frame& f) { f.data.resize(56316); }, -23 },
        { "one byte short", [](mockcti::Frame& f) { f.data.pop_back(); }, -23 },
    };
    ICamera* cam = Opened();
    ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    // All cases share one run, so a spoiled frame must neither stop the run nor affect the frame
    // after it.
    for (const auto& c : cases) {
        auto frame = MonoFrame(640, 480, 1);
        c.spoil(frame);
        ASSERT_TRUE(producer->deliver(*device, frame)) << c.what;
        IImage* image = nullptr;
        EXPECT_EQ(cam->GrabImage(&image, 100), c.expected) << c.what;
        // An image comes out with every one of these codes, so a caller has to release it after a
        // failed grab too.
        ASSERT_NE(image, nullptr) << c.what;
        EXPECT_EQ(image->GetImageData(), nullptr) << c.what;
        // A frame marked whole but too short must also report itself as incomplete, whatever the
        // producer says.
        if (c.expected == -23) {
            EXPECT_FALSE(image->IsComplete()) << c.what;
        }
        image->Release();
    }
}

// A chunk is kept only if it ends inside the payload. The first ends at 100 + 8 = 108 and stays;
// the second would end at 307190 + 20 = 307210, past 307200, and is dropped.
TEST_F(ImageFixture, ChunksInsideTheBufferOnlyAndImageOffsetZero)
{
    IImage* image = nullptr;
    auto frame = MonoFrame(640, 480, 1);
    frame.containsChunks = true;
    frame.imageOffset = 16;
    frame.chunks = { { 0xA1, 100, 8 }, { 0xA2, 307190, 20 } };
    ASSERT_EQ(Grab(frame, image, 307200), 0);
    // The producer said 16, but for a buffer with chunks the layer reports an offset of 0.
    EXPECT_EQ(image->GetImageOffset(), 0u);
    auto chunks = image->GetChunks();
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks.front()->GetID(), 0xA1u);
    EXPECT_EQ(chunks.front()->GetLength(), 8u);
    EXPECT_EQ(chunks.front()->GetData(), static_cast<std::uint8_t*>(image->GetPayloadBuf()) + 100);
    image->Release();
}

// This producer is built without the chunk function. The frame is marked as holding chunks all the
// same, and the image must answer with an empty list while the grab itself succeeds.
TEST(ImageWithoutChunkFunction, ReportsNoChunks)
{
    LayerFolder folder;
    auto* producer = folder.addProducer("nochunk.cti", MOCKCTI_NOCHUNK_PATH);
    auto& device = AddDevice(producer, 0, "SN1");
    InstallRemote(device);
    folder.started();
    ICamera* cam = folder.api().CreateCameraBySN("SN1");
    ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
    ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    mockcti::Frame frame;
    frame.width = 640;
    frame.height = 480;
    frame.data.resize(640 * 480);
    frame.containsChunks = true;
    frame.chunks = { { 1, 0, 4 } };
    ASSERT_TRUE(producer->deliver(device, frame));
    IImage* image = nullptr;
    ASSERT_EQ(cam->GrabImage(&image, 100), 0);
    EXPECT_TRUE(image->GetChunks().empty());
    image->Release();
}

// The height is the filled size in bits divided by width times bits per pixel, rounded down. With
// 2097152 bytes and a width of 1024, 16 bits give 1024 rows, 8 bits 2048, 24 bits 682 (from
// 682.67) and 12 bits 1365 (from 1365.33).
TEST(CoaXPressImage, HeightFollowsFilledBytesAndBitsPerPixel)
{
    struct Case {
        std::uint64_t pixelFormat;
        std::size_t height;
    };
    // The third and fourth hex digits of a pixel format hold its bits per pixel: 0x10 is 16, 0x08
    // is 8, 0x18 is 24 and 0x0C is 12.
    const Case cases[] = { { 0x01100007, 1024 }, { 0x01080001, 2048 }, { 0x02180014, 682 }, { 0x010C0006, 1365 } };
    for (const auto& c : cases) {
        LayerFolder folder;
        auto* producer = folder.addProducer("cxp.cti");
        producer->addInterface("IF0", "CXP");
        auto& device = AddDevice(producer, 0, "SN1");
        device.tltype = "CXP";
        RemoteSpec spec;
        spec.payloadSize = 2097152;
        InstallRemote(device, spec);
        folder.started();
        ICamera* cam = folder.api().CreateCameraBySN("SN1");
        ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
        // Each buffer takes 2 MiB here, so the smallest accepted count keeps the memory use down.
        cam->SetAnnounceBufCount(3);
        ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
        mockcti::Frame frame;
        frame.width = 1024;
        frame.height = 1; // the device's own height is not trusted for CoaXPress
        frame.pixelFormat = c.pixelFormat;
        frame.data.resize(2097152);
        ASSERT_TRUE(producer->deliver(device, frame));
        IImage* image = nullptr;
        EXPECT_EQ(cam->GrabImage(&image, 100), 0) << std::hex << c.pixelFormat;
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetImageHeight(), c.height) << std::hex << c.pixelFormat;
        image->Release();
    }
}

// This device is not CoaXPress, yet a height of 0 is replaced in the same way: 307200 bytes / 640
// bytes per row = 480. With a usable height the image data is available as well.
TEST_F(ImageFixture, ZeroHeightOfAnyProducerComesFromTheFilledSize)
{
    IImage* image = nullptr;
    auto frame = MonoFrame(640, 480, 3);
    frame.height = 0;
    ASSERT_EQ(Grab(frame, image, 307200), 0);
    EXPECT_EQ(image->GetImageHeight(), 480u);
    EXPECT_NE(image->GetImageData(), nullptr);
    image->Release();
}
