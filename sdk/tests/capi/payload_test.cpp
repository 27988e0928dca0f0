// Payload exports: attributes, chunk list, conversion sizes, saving, and the line-profile and
// structured-light parsers.
#include "capi_fixture.h"
#include "payload_lp3d.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace capitest {
namespace {

using LYXSDK::capi::CPayloadLP3D;

// Builds payloads byte by byte and checks what the exports and CPayloadLP3D read from them.
// Descriptor() pads a few leading bytes with zeros to the wanted length, LineProfile() puts such a
// descriptor in front of a points chunk and a third chunk, and Plane() makes a structured-light
// chunk. The parser tests construct CPayloadLP3D directly with mode, depth type and scaler,
// whereas the exports take the layout from the device that grabbed the payload. That difference is
// why one test runs a device through start, grab, stop and a change of settings. Descriptor fields
// and line-profile points are big-endian, but the short in a structured-light plane is
// little-endian.
std::vector<std::uint8_t> Descriptor(std::initializer_list<std::uint8_t> head, std::size_t size = 24)
{
    std::vector<std::uint8_t> bytes(head);
    bytes.resize(size, 0);
    return bytes;
}

// A line-profile payload: descriptor, points, third chunk.
void LineProfile(Payload& payload, std::vector<std::uint8_t> points, std::size_t descriptorSize = 24)
{
    // Bytes 2 and 3 give the header word 0x1234, bytes 4 to 11 the image number
    // 0x0000000100000002, bytes 12 to 15 the frame number 0x100, and byte 16 the end mark. A
    // descriptorSize of 20 still keeps these 17 bytes and shortens just the padding.
    payload.AddChunk(Descriptor({ 0, 0, 0x12, 0x34, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 1, 0, 0x80 }, descriptorSize));
    payload.AddChunk(std::move(points));
    // Its content is not checked, but it has to be there: a payload of two chunks is refused with
    // 100100060.
    payload.AddChunk({ 1, 2, 3 });
}

// Encodes each value as three bytes, highest first, followed by the gray byte. 0x123456 becomes 12
// 34 56 07; bits above the lower 24 are lost.
std::vector<std::uint8_t> Points24(std::initializer_list<std::uint32_t> values, std::uint8_t gray = 7)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t v : values) {
        bytes.insert(bytes.end(), { std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), gray });
    }
    return bytes;
}

TEST_F(DeviceTest, AttributesCarryThePayloadModeOfTheGrabbingDevice)
{
    Payload untagged;
    untagged.frameId = 99;
    _LYX_CAM_IMAGE_ATTRIBUTE_ attribute;
    ASSERT_EQ(LyxCam_Payload_GetAttribute(&untagged, &attribute), 0u);
    EXPECT_EQ(attribute.payloadMode, 0u);
    EXPECT_EQ(attribute.frameId, 99u);
    EXPECT_EQ(attribute.width, 4u);
    EXPECT_EQ(attribute.offsetY, 5u);
    EXPECT_EQ(attribute.timeStamp, 777u);
    EXPECT_FALSE(attribute.hasChunk);
    EXPECT_EQ(LyxCam_Payload_GetAttribute(nullptr, &attribute), 100100002u);
    // The tag links a payload to its device. Without it the mode is reported as 0; with the
    // created device it becomes 1, while the frame's own fields are available either way.
    untagged.tag = Create();
    ASSERT_EQ(LyxCam_Payload_GetAttribute(&untagged, &attribute), 0u);
    EXPECT_EQ(attribute.payloadMode, 1u);

    void* image = nullptr;
    ASSERT_EQ(LyxCam_Payload_GetImage(&untagged, &image), 0u);
    EXPECT_EQ(image, untagged.bytes.data());
    untagged.imageOffset = 2;
    ASSERT_EQ(LyxCam_Payload_LP3D_GetImage(&untagged, &image), 0u);
    // The line-profile variant adds the image offset to the start of the buffer, here two bytes.
    EXPECT_EQ(image, untagged.bytes.data() + 2);
}

TEST(PayloadChunks, AtMost256InListOrder)
{
    Payload payload;
    for (int i = 0; i < 300; ++i) {
        // Length i + 1 and id 1000 + i make every chunk distinguishable, so the last listed entry,
        // index 255, must show id 1255 and length 256.
        payload.AddChunk(
            std::vector<std::uint8_t>(static_cast<std::size_t>(i + 1)), static_cast<std::uint64_t>(1000 + i));
    }
    auto list = std::make_unique<_LYX_CAM_CHUNK_LIST_>();
    ASSERT_EQ(LyxCam_Payload_GetChunkList(&payload, list.get()), 0u);
    EXPECT_EQ(list->chunkCount, 256u);
    EXPECT_EQ(list->chunks[255].chunkId, 1255u);
    EXPECT_EQ(list->chunks[255].chunkLength, 256u);
    // The list points into the payload's own chunk and holds no copy, so it must not be used after
    // the payload is gone.
    EXPECT_EQ(list->chunks[0].chunkData, payload.chunks[0]->GetData());
}

TEST(PayloadConversion, TargetSizesAndRefusals)
{
    _LYX_CAM_IMAGE_ATTRIBUTE_ attribute {};
    attribute.width = 640;
    attribute.height = 480;
    const char source[1] = {};
    // Sizes are 640 * 480 = 307200 pixels times the bytes per target pixel: one and three where
    // target 0 leaves the choice to the export, then two and six for the named targets.
    const struct {
        std::uint32_t pixelType, target;
        std::uint64_t size;
    } sizes[] = { { 0x010C0047, 0, 307200 }, { 0x01080009, 0, 921600 }, { 0x01080001, 0x01100007, 614400 },
        { 0x01080001, 0x0230004B, 1843200 } };
    for (const auto& c : sizes) {
        attribute.pixelType = c.pixelType;
        std::uint64_t size = 0;
        EXPECT_EQ(LyxCam_Payload_ConvertImage(&attribute, source, LyxCamPixelType(c.target), nullptr, &size, true), 0u);
        EXPECT_EQ(size, c.size) << std::hex << c.pixelType;
    }
    // One byte short of the 307200 needed. The export answers 100100073 for this, not the
    // 100100054 that CPayloadIMG itself gives, and it must do so before reading the one-byte
    // source.
    std::uint64_t size = 640 * 480 - 1;
    std::vector<std::uint8_t> target(640 * 480);
    attribute.pixelType = 0x01080001;
    EXPECT_EQ(
        LyxCam_Payload_ConvertImage(&attribute, source, LyxCamPixel_Auto, target.data(), &size, true), 100100073u);
    EXPECT_EQ(LyxCam_Payload_ConvertImage(&attribute, source, LyxCamPixel_Mono10, nullptr, &size, true), 100100052u);
    EXPECT_EQ(LyxCam_Payload_ConvertImage(&attribute, nullptr, LyxCamPixel_Auto, nullptr, &size, true), 100100002u);
    // The last argument is refused at 3 and at -1; the value 2 is accepted in the next test.
    EXPECT_EQ(LyxCam_Payload_ConvertImageEx(&attribute, source, LyxCamPixel_Auto, nullptr, &size, true, 3), 100100002u);
    EXPECT_EQ(
        LyxCam_Payload_ConvertImageEx(&attribute, source, LyxCamPixel_Auto, nullptr, &size, true, -1), 100100002u);
}

TEST(PayloadConversion, ConvertsThroughThePixelConverter)
{
    _LYX_CAM_IMAGE_ATTRIBUTE_ attribute {};
    attribute.width = 2;
    attribute.height = 1;
    attribute.pixelType = LyxCamPixel_Mono12p;
    const std::uint8_t source[] = { 0x21, 0x43, 0x65 };
    std::uint8_t mono[2] = {};
    std::uint64_t size = 5;
    ASSERT_EQ(LyxCam_Payload_ConvertImage(&attribute, source, LyxCamPixel_Auto, mono, &size, true), 0u);
    EXPECT_EQ(mono[0], 0x32);
    EXPECT_EQ(mono[1], 0x65);
    // After a real conversion the size still holds the capacity passed in, not the two bytes
    // written. A caller learns the needed size from a call with a null target.
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(LyxCam_Payload_ConvertImageEx(&attribute, source, LyxCamPixel_Mono8, mono, &size, true, 2), 0u);
}

TEST_F(DeviceTest, SavingGoesToTheBridgeWithRowsThenColumns)
{
    const std::uint8_t pixels[6] = {};
    EXPECT_EQ(LyxCam_Payload_SaveImage("a.png", LyxCamPixel_Mono8, pixels, 0, 2), 100100002u);
    EXPECT_EQ(LyxCam_Payload_SaveImage(nullptr, LyxCamPixel_Mono8, pixels, 3, 2), 100100002u);
    // A result other than success shows that the export hands the bridge's code through unchanged.
    Env().bridge.saveResult = 100100052;
    EXPECT_EQ(LyxCam_Payload_SaveImage("a.png", LyxCamPixel_BayerRG8, pixels, 3, 2), 100100052u);
    // The export takes width before height, but the bridge receives rows first: 3 and 2 arrive as
    // two rows of three columns. Unequal values are needed to notice a swap.
    EXPECT_EQ(Env().bridge.savedRows, 2u);
    EXPECT_EQ(Env().bridge.savedCols, 3u);
    // Put back so that a later save through the same bridge does not inherit the failure.
    Env().bridge.saveResult = 0;
}

TEST(LineProfilePayload, Descriptor)
{
    Payload payload;
    LineProfile(payload, Points24({ 1 }));
    _LYX_CAM_LP3D_META_ meta {};
    ASSERT_EQ(CPayloadLP3D(&payload, 12, 2, 65536).GetMeta(&meta), 0u);
    EXPECT_EQ(meta.headerWord, 0x1234);
    // 4294967298 is 2^32 + 2, which checks that both halves of the 64-bit number are read and in
    // the right order.
    EXPECT_EQ(meta.imgID, 4294967298u);
    EXPECT_EQ(meta.framNum, 256u);
    EXPECT_TRUE(meta.endMark);

    Payload shortDescriptor;
    LineProfile(shortDescriptor, Points24({ 1 }), 20);
    EXPECT_EQ(CPayloadLP3D(&shortDescriptor, 12, 2, 65536).GetMeta(&meta), 100100061u);
    std::uint32_t count = 0;
    // Counting points does not depend on the descriptor's length: the 20 bytes that GetMeta
    // refuses are no obstacle here.
    EXPECT_EQ(CPayloadLP3D(&shortDescriptor, 12, 2, 65536).GetPointCounts(&count), 0u);
    EXPECT_EQ(count, 1u);
}

TEST(LineProfilePayload, PointCountsByLayout)
{
    // Mode 12 uses four bytes a point with depth 2 and two bytes with depth 1; mode 11 stays at
    // four bytes even with depth 1. The 4002 bytes give 1000 points, the incomplete last one being
    // dropped. Depth 3 has no layout and yields 0 points with a success code.
    const struct {
        std::uint32_t mode, depth;
        std::size_t bytes;
        std::uint32_t points;
    } cases[] = { { 12, 2, 4002, 1000 }, { 12, 1, 4000, 2000 }, { 11, 1, 4000, 1000 }, { 13, 3, 4000, 0 } };
    for (const auto& c : cases) {
        Payload payload;
        LineProfile(payload, std::vector<std::uint8_t>(c.bytes, 1));
        // A start value that no case expects, so the 0 of the last case has to be written by the
        // call.
        std::uint32_t count = 99;
        ASSERT_EQ(CPayloadLP3D(&payload, c.mode, c.depth, 65536).GetPointCounts(&count), 0u);
        EXPECT_EQ(count, c.points) << c.mode << "/" << c.depth;
    }
}

TEST(LineProfilePayload, RefusalsBeforeAnyOutput)
{
    Payload twoChunks;
    twoChunks.AddChunk(Descriptor({}));
    twoChunks.AddChunk(Points24({ 1 }));
    Payload emptyPoints;
    LineProfile(emptyPoints, {});
    Payload good;
    LineProfile(good, Points24({ 1 }));
    // Keeps its 5 through every refusal below; a parser that cleared its output before checking
    // would fail at the end.
    std::uint32_t count = 5;
    EXPECT_EQ(CPayloadLP3D(&twoChunks, 12, 2, 65536).GetPointCounts(&count), 100100060u);
    EXPECT_EQ(CPayloadLP3D(&emptyPoints, 12, 2, 65536).GetPointCounts(&count), 100100060u);
    EXPECT_EQ(CPayloadLP3D(&good, 1, 2, 65536).GetPointCounts(&count), 100100015u);
    EXPECT_EQ(CPayloadLP3D(&good, 31, 2, 65536).GetPointCounts(&count), 100100015u);
    EXPECT_EQ(CPayloadLP3D(&good, 12, 2, 65536).GetPointCounts(nullptr), 100100002u);
    std::int32_t values[1] = { 42 };
    // The data type 7 is rejected before any point is written, which the untouched 42 confirms.
    EXPECT_EQ(CPayloadLP3D(&good, 12, 2, 65536).GetContour(7, values, nullptr), 100100002u);
    EXPECT_EQ(values[0], 42);
    EXPECT_EQ(count, 5u);
    // Through the export, an untagged payload is no line-profile payload.
    EXPECT_EQ(LyxCam_Payload_LP3D_GetPointCounts(&good, &count), 100100015u);
}

TEST(LineProfilePayload, ContoursRawAndScaled)
{
    Payload payload;
    // 1114112 is 17 * 65536. Scaled values are the raw value divided by the scaler, less 16, so it
    // gives 17 - 16 = 1.
    LineProfile(payload, Points24({ 0, 1114112, 0x123456 }));
    const CPayloadLP3D parser(&payload, 13, 2, 65536);
    std::int32_t raw[3];
    const std::int32_t minusOne = -1;
    // The third argument points to a replacement for points whose raw value is 0, and its type
    // matches the output type. With null such points are treated like the others, which is why the
    // first one scales to 0 - 16 = -16 further down.
    ASSERT_EQ(parser.GetContour(LyxCamData_S32, raw, &minusOne), 0u);
    EXPECT_EQ(raw[0], -1);
    EXPECT_EQ(raw[1], 1114112);
    const std::int32_t zero = 0;
    ASSERT_EQ(parser.GetContour(LyxCamData_S32, raw, &zero), 0u);
    EXPECT_EQ(raw[0], 0);
    std::uint8_t low[3];
    ASSERT_EQ(parser.GetContour(LyxCamData_U8, low, nullptr), 0u);
    // Narrow output types keep the low byte: 0x123456 becomes 0x56.
    EXPECT_EQ(low[2], 0x56);

    float scaled[3];
    const float nan = std::nanf("");
    ASSERT_EQ(parser.GetContour(LyxCamData_F32, scaled, &nan), 0u);
    EXPECT_TRUE(std::isnan(scaled[0]));
    EXPECT_FLOAT_EQ(scaled[1], 1.0f);
    double plain[3];
    ASSERT_EQ(parser.GetContour(LyxCamData_F64, plain, nullptr), 0u);
    EXPECT_DOUBLE_EQ(plain[0], -16.0);

    Payload shorts;
    LineProfile(shorts, { 0x88, 0x00, 0x00, 0x10 });
    double value[2];
    ASSERT_EQ(CPayloadLP3D(&shorts, 12, 1, 65536).GetContour(LyxCamData_F64, value, nullptr), 0u);
    // The 16-bit point 0x8800 is 34816. The result fits a divisor of 65536 / 32 = 2048: 34816 /
    // 2048 - 16 = 1. By the same integer division a scaler of 31 comes to 0, hence the refusal
    // below.
    EXPECT_DOUBLE_EQ(value[0], 1.0);
    std::uint16_t rawShorts[2];
    ASSERT_EQ(CPayloadLP3D(&shorts, 12, 1, 65536).GetContour(LyxCamData_U16, rawShorts, nullptr), 0u);
    EXPECT_EQ(rawShorts[1], 0x0010);
    // Scalers a camera should never send give no scaled values instead of dividing by zero.
    EXPECT_EQ(CPayloadLP3D(&shorts, 12, 1, 31).GetContour(LyxCamData_F64, value, nullptr), 100100062u);
    EXPECT_EQ(CPayloadLP3D(&payload, 12, 2, 0).GetContour(LyxCamData_F32, scaled, nullptr), 100100062u);
}

// What a line-profile payload holds, as the customer reads it: counts, raw and scaled contour, mode.
struct ProfileReading {
    std::uint32_t points = 0;
    std::vector<std::uint16_t> raw;
    std::vector<double> scaled;
    std::uint32_t mode = 0;
    // Compares every member, the doubles exactly. A NaN among the scaled values would make two
    // equal readings differ, so ReadProfile passes no NaN replacement.
    bool operator==(const ProfileReading&) const = default;
};

ProfileReading ReadProfile(void* payload, std::size_t room)
{
    ProfileReading reading;
    // The count is read again rather than taken from room, so a changed layout shows up as a
    // different number of points.
    EXPECT_EQ(LyxCam_Payload_LP3D_GetPointCounts(payload, &reading.points), 0u);
    // Room for as many points as the first reading found, and guard values behind it.
    constexpr std::uint16_t kGuard = 0xA5A5;
    reading.raw.assign(room + 8, kGuard);
    EXPECT_EQ(LyxCam_Payload_LP3D_GetContour(payload, LyxCamData_U16, reading.raw.data(), nullptr), 0u);
    EXPECT_EQ(std::count(reading.raw.begin() + room, reading.raw.end(), kGuard), 8) << "written past the points";
    reading.raw.resize(room);
    reading.scaled.assign(room, 0.0);
    // The return code is not checked here; the comparison of the readings covers the scaled
    // values.
    LyxCam_Payload_LP3D_GetContour(payload, LyxCamData_F64, reading.scaled.data(), nullptr);
    _LYX_CAM_IMAGE_ATTRIBUTE_ attribute {};
    EXPECT_EQ(LyxCam_Payload_GetAttribute(payload, &attribute), 0u);
    reading.mode = attribute.payloadMode;
    return reading;
}

// A payload kept over a change of its device's line-profile settings (the grab type, or the depth type and
// scaler a later start reads) keeps the layout of its own acquisition, pulled or pushed.
TEST_F(DeviceTest, LineProfilePayloadKeepsTheLayoutOfItsAcquisition)
{
    // Depth type and scaler take effect at a start, so the change has to be followed by one; the
    // stop leaves the device idle for the reading after it.
    const auto restart = [](void* h) {
        EXPECT_EQ(LyxCam_StartGrabbing(h), 0u);
        EXPECT_EQ(LyxCam_StopGrabbing(h), 0u);
    };
    const struct {
        const char* name;
        LyxCamLp3dGrabMode before;
        std::function<void(void*)> change;
    } cases[] = {
        { "grab type to 16-bit points", LyxCamLp3d_ProfileAndImage,
            [](void* h) { EXPECT_EQ(LyxCam_LP3D_SetGrabType(h, LyxCamLp3d_Calibrated), 0u); } },
        { "grab type to 32-bit points", LyxCamLp3d_Calibrated,
            [](void* h) { EXPECT_EQ(LyxCam_LP3D_SetGrabType(h, LyxCamLp3d_ProfileAndImage), 0u); } },
        { "depth type", LyxCamLp3d_Calibrated,
            [&](void* h) {
                EXPECT_EQ(LyxCam_SetEnumValueByString(h, "DepthDataType", "Uint32_t"), 0u);
                restart(h);
            } },
        { "scaler", LyxCamLp3d_Calibrated,
            [&](void* h) {
                EXPECT_EQ(LyxCam_SetIntValue(h, "Scaler", 4096), 0u);
                restart(h);
            } },
    };
    for (const bool pushed : { false, true }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (pushed ? ", pushed" : ", pulled"));
            CreateOpen(LyxCamDev_3DLP);
            ASSERT_EQ(LyxCam_SetEnumValueByString(handle, "DepthDataType", "Uint16_t"), 0u);
            ASSERT_EQ(LyxCam_SetIntValue(handle, "Scaler", 1024), 0u);
            // A stop waits for the grab in progress.
            ASSERT_EQ(LyxCam_SetGrabTimeout(handle, 10), 0u);
            ASSERT_EQ(LyxCam_LP3D_SetGrabType(handle, c.before), 0u);
            // The callback stores the pointer while the test thread polls it, hence the atomic.
            // The lambda captures nothing, so that it converts to a plain function pointer, and
            // gets the address through the user argument.
            std::atomic<void*> delivered { nullptr };
            if (pushed) {
                ASSERT_EQ(LyxCam_RegisterPayloadCallBack(
                              handle, [](void* p, void* user) { *static_cast<std::atomic<void*>*>(user) = p; },
                              &delivered, false),
                    0u);
            }
            Payload frame;
            // Twelve bytes are three 32-bit points or six 16-bit ones, so the wrong layout changes
            // the count. Reading six where three were found writes three values too many, which
            // the eight guards catch.
            LineProfile(frame, { 0x81, 0x02, 0x03, 0x04, 0x85, 0x06, 0x07, 0x08, 0x89, 0x0A, 0x0B, 0x0C });
            // Queued before the start, so the frame is waiting when grabbing begins.
            camera.Push(&frame);
            ASSERT_EQ(LyxCam_StartGrabbing(handle), 0u);
            void* payload = nullptr;
            if (pushed) {
                // Waits at most about five seconds (1000 * 5 ms); if nothing was delivered, the
                // null pointer fails the comparison below.
                for (int i = 0; i < 1000 && delivered == nullptr; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                payload = delivered;
            } else {
                ASSERT_EQ(LyxCam_Grab(handle, &payload), 0u);
            }
            ASSERT_EQ(payload, &frame);
            std::uint32_t first = 0;
            ASSERT_EQ(LyxCam_Payload_LP3D_GetPointCounts(payload, &first), 0u);
            const ProfileReading before = ReadProfile(payload, first);
            ASSERT_EQ(LyxCam_StopGrabbing(handle), 0u);
            EXPECT_EQ(LyxCam_FreePayload(handle, payload), 100100021u) << "kept for a later acquisition";

            c.change(handle);
            // Reads with the room of the first reading, after the device has already moved on to
            // other settings.
            EXPECT_EQ(ReadProfile(payload, first), before);
            EXPECT_EQ(LyxCam_DeleteDevice(handle), 0u);
            handle = nullptr;
            // The frame is given back exactly once in the whole round. It lives on this loop's
            // stack, so the device has to be deleted before the round ends.
            EXPECT_EQ(frame.releases, 1);
            // Prepares a fresh open device for the next round, and after the last round for the
            // fixture's own cleanup.
            SetUp();
        }
    }
}

TEST(LineProfilePayload, GrayBytesByLayout)
{
    // The same bytes are read in three ways. Mode 11 has the gray byte first and the value after
    // it (9, then 0x8000); mode 12 with depth 2 has gray last, here 0; with depth 1 there is no
    // gray, and all four points are filled with 0.
    Payload mode11;
    LineProfile(mode11, { 9, 0x80, 0x00, 0, 8, 0x80, 0x01, 0 });
    std::uint8_t gray[2] = {};
    ASSERT_EQ(CPayloadLP3D(&mode11, 11, 2, 65536).GetGray(gray), 0u);
    EXPECT_EQ(gray[0], 9);
    EXPECT_EQ(gray[1], 8);
    std::uint16_t raw[2];
    ASSERT_EQ(CPayloadLP3D(&mode11, 11, 2, 65536).GetContour(LyxCamData_U16, raw, nullptr), 0u);
    EXPECT_EQ(raw[1], 0x8001);
    ASSERT_EQ(CPayloadLP3D(&mode11, 12, 2, 65536).GetGray(gray), 0u);
    EXPECT_EQ(gray[0], 0);
    std::uint8_t none[4] = { 5, 5, 5, 5 };
    ASSERT_EQ(CPayloadLP3D(&mode11, 12, 1, 65536).GetGray(none), 0u);
    EXPECT_EQ(none[3], 0);
}

// Builds a plane chunk: type in byte 1, the short 0x1234 low byte first at 20, a double at 72, a
// flag at 88 and text from 89. The default 300 bytes leave 44 behind the 256-byte header.
std::vector<std::uint8_t> Plane(std::uint8_t type, std::size_t size = 300)
{
    std::vector<std::uint8_t> bytes(size, 0);
    bytes[0] = 1;
    bytes[1] = type;
    bytes[20] = 0x34;
    bytes[21] = 0x12;
    const double p4 = 4.5;
    std::memcpy(bytes.data() + 72, &p4, sizeof p4);
    bytes[88] = 1;
    // Copies eight characters without a terminator. The reader keeps seven and ends the string
    // itself, giving "PARAMTE".
    std::memcpy(bytes.data() + 89, "PARAMTEXT", 8);
    return bytes;
}

TEST(StructuredLightPayload, Descriptor)
{
    Payload payload;
    payload.AddChunk(Descriptor({ 0, 5, 1, 2, 0, 0, 0, 0x2A, 1, 'S', 'L', '0', '1', 0 }));
    payload.AddChunk(Plane(10));
    _LYX_CAM_SL3D_META_ meta {};
    ASSERT_EQ(LyxCam_Payload_SL3D_GetMeta(&payload, &meta), 0u);
    EXPECT_EQ(meta.descWord0, 5u);
    EXPECT_EQ(meta.descWord1, 258u);
    EXPECT_EQ(meta.descLong, 42u);
    EXPECT_TRUE(meta.descFlag);
    EXPECT_STREQ(meta.descText, "SL01");

    Payload unterminated;
    // The text starts at byte 9 and runs on for thirteen letters without an end; the result is cut
    // to seven so that the terminator fits.
    unterminated.AddChunk(
        Descriptor({ 0, 5, 1, 2, 0, 0, 0, 0x2A, 1, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M' }));
    unterminated.AddChunk(Plane(10));
    ASSERT_EQ(LyxCam_Payload_SL3D_GetMeta(&unterminated, &meta), 0u);
    EXPECT_STREQ(meta.descText, "ABCDEFG");

    Payload alone;
    alone.AddChunk(Descriptor({}));
    EXPECT_EQ(LyxCam_Payload_SL3D_GetMeta(&alone, &meta), 100100060u);
    _LYX_CAM_SL3D_DATA_ data {};
    EXPECT_EQ(LyxCam_Payload_SL3D_GetData(&alone, 10, &data), 100100060u);
    Payload odd;
    odd.AddChunk(Descriptor({}, 20));
    odd.AddChunk(Plane(10));
    EXPECT_EQ(LyxCam_Payload_SL3D_GetMeta(&odd, &meta), 100100061u);
    EXPECT_EQ(LyxCam_Payload_SL3D_GetMeta(nullptr, &meta), 100100002u);
}

TEST(StructuredLightPayload, DataPlanesByType)
{
    Payload payload;
    payload.AddChunk(Descriptor({}));
    // This plane has the right type but, at 200 bytes, is shorter than the 256-byte header. The
    // search must pass over it and go on to the later plane of type 20.
    payload.AddChunk(Plane(20, 200));
    payload.AddChunk(Plane(10));
    payload.AddChunk(Plane(20));
    _LYX_CAM_SL3D_DATA_ data {};
    // A marker: type 20 leaves param4 as it was, while type 10 fills it from the chunk.
    data.param4 = -1.0;
    ASSERT_EQ(LyxCam_Payload_SL3D_GetData(&payload, 20, &data), 0u);
    // The result points into the chunk behind its header, so it is valid only as long as the
    // payload is.
    EXPECT_EQ(data.planeData, static_cast<std::uint8_t*>(payload.chunks[3]->GetData()) + 256);
    EXPECT_EQ(data.short20, 0x1234u);
    EXPECT_DOUBLE_EQ(data.param4, -1.0);
    ASSERT_EQ(LyxCam_Payload_SL3D_GetData(&payload, 10, &data), 0u);
    EXPECT_EQ(data.planeData, static_cast<std::uint8_t*>(payload.chunks[2]->GetData()) + 256);
    EXPECT_DOUBLE_EQ(data.param4, 4.5);
    EXPECT_EQ(data.paramFlag, 1);
    EXPECT_STREQ(data.paramText, "PARAMTE");
    EXPECT_EQ(data.info0, 1u);
    EXPECT_EQ(LyxCam_Payload_SL3D_GetData(&payload, 30, &data), 100100062u);
}

} // namespace
} // namespace capitest
