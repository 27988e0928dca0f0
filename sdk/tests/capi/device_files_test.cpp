// Feature files, recording, the Camera Link serial link, line-profile settings and the GigE IP change.
#include "capi_fixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace capitest {
namespace {

// Drives the file, recording, serial-link, line-profile and IP calls of the C API and compares
// their return codes with what the fakes in Env() recorded. Recording() supplies valid settings
// for a 4 x 2 recording, mono at 25 frames a second by default, which tests spoil one field at a
// time. Frames are accepted only between a successful start and its stop, so the recording tests
// depend on their call order. Several tests switch a fake's answer midway to reach a failure path
// with the same handle.
_LYX_RECORD_INFO_ Recording(std::uint32_t pixelType = 0x01080001, float fps = 25.0f)
{
    _LYX_RECORD_INFO_ info {};
    info.pixelType = pixelType;
    info.width = 4;
    info.height = 2;
    info.frameRate = fps;
    info.quality = 90;
    info.enabled = 1;
    info.path = "out.avi";
    return info;
}

using FileTest = DeviceTest;

TEST_F(FileTest, FeatureSaveWritesTheFirstNodesTreeAndReportsFailures)
{
    CreateOpen();
    EXPECT_EQ(LyxCam_FeatureSaveEx(handle, LyxCamDeviceXmlType(5), "a.camcfg"), 100100040u);
    EXPECT_EQ(LyxCam_FeatureSave(handle, nullptr), 100100002u);
    // The fixture fills only the remote device's slot, so the data stream has no map to save and
    // gives the same code as type 5 above.
    EXPECT_EQ(LyxCam_FeatureSaveEx(handle, LyxCamDeviceXml_DataStream, "a.camcfg"), 100100040u);
    ASSERT_EQ(LyxCam_FeatureSave(handle, "a.camcfg"), 0u);
    EXPECT_EQ(Env().files.exportPath, "a.camcfg");
    EXPECT_FALSE(Env().files.exported.empty());
    Env().files.exportResult = -1;
    EXPECT_EQ(LyxCam_FeatureSave(handle, "a.camcfg"), 100100034u);
}

TEST_F(FileTest, FeatureLoadZeroesOffsetsBeforeApplyingAReadableFile)
{
    CreateOpen();
    EXPECT_EQ(LyxCam_FeatureLoad(handle, "missing.camcfg"), 100100047u);
    // A file that cannot be read is refused before the map is touched, so both offsets keep their
    // described values.
    EXPECT_EQ(IntOf("OffsetX"), 32);
    EXPECT_EQ(IntOf("OffsetY"), 8);
    Env().files.readable["good.camcfg"] = 1;
    std::int64_t seenX = -1, seenY = -1;
    // Reads the offsets from inside the import. A check after the call could not tell zeroing
    // before the file is applied from zeroing after it.
    Env().files.onImport = [&] {
        seenX = IntOf("OffsetX");
        seenY = IntOf("OffsetY");
    };
    EXPECT_EQ(LyxCam_FeatureLoad(handle, "good.camcfg"), 0u);
    EXPECT_EQ(seenX, 0);
    EXPECT_EQ(seenY, 0);
    EXPECT_EQ(Env().files.imported, &Map());
    Env().files.importResult = -1;
    EXPECT_EQ(LyxCam_FeatureLoad(handle, "good.camcfg"), 100100030u);
    EXPECT_EQ(LyxCam_FeatureLoad(handle, nullptr), 100100002u);
}

TEST_F(FileTest, DeviceFileReadingIsNotPretended)
{
    Create();
    EXPECT_EQ(LyxCam_FileAccessReadEx(handle, LyxCamDeviceXml_RemoteDevice, "any"), 100100015u);
    // The missing path has its own code, so the argument is checked before the call is answered as
    // unsupported.
    EXPECT_EQ(LyxCam_FileAccessReadEx(handle, LyxCamDeviceXml_RemoteDevice, nullptr), 100100002u);
}

TEST_F(FileTest, RecordingArgumentsColourAndRate)
{
    CreateOpen();
    _LYX_RECORD_INFO_ bad = Recording();
    bad.frameRate = 0.0f;
    EXPECT_EQ(LyxCam_StartRecord(handle, bad), 100100002u);
    bad = Recording();
    bad.enabled = 0;
    EXPECT_EQ(LyxCam_StartRecord(handle, bad), 100100002u);
    // Both bad settings were refused before a recorder was asked for.
    EXPECT_EQ(Env().bridge.creations, 0);

    // 29.97 reaches the recorder as 29: the rate is cut to a whole number, not rounded.
    ASSERT_EQ(LyxCam_StartRecord(handle, Recording(0x01100005, 29.97f)), 0u);
    ASSERT_EQ(LyxCam_StartRecord(handle, Recording(0x01080009)), 0u);
    const auto& started = Env().bridge.recorder.started;
    ASSERT_EQ(started.size(), 2u);
    EXPECT_FALSE(started[0].colour);
    EXPECT_EQ(started[0].rate, 29u);
    EXPECT_TRUE(started[1].colour);
    // The second start came without a stop and reused the recorder: two starts, one creation.
    EXPECT_EQ(Env().bridge.creations, 1);

    Env().bridge.recorder.startAnswer = false;
    EXPECT_EQ(LyxCam_StartRecord(handle, Recording()), 100100051u);
}

TEST_F(FileTest, FramesAreRecordedOnlyWhileARecordingOfTheirKindRuns)
{
    CreateOpen();
    Payload frame(4, 2, 0x01080001);
    // Distinct bytes, 0 to 70 in steps of ten, show that the image arrives complete and in order.
    for (std::size_t i = 0; i < 8; ++i) {
        frame.bytes[i] = static_cast<std::uint8_t>(i * 10);
    }
    EXPECT_EQ(LyxCam_InputOneFrame(handle, &frame), 100100001u);
    EXPECT_EQ(LyxCam_InputOneFrame(handle, nullptr), 100100002u);
    ASSERT_EQ(LyxCam_StartRecord(handle, Recording()), 0u);
    ASSERT_EQ(LyxCam_InputOneFrame(handle, &frame), 0u);
    ASSERT_EQ(Env().bridge.recorder.frames.size(), 1u);
    // The payload holds 24 bytes, but only the 8 of the 4 x 2 mono image go to the recorder.
    EXPECT_EQ(Env().bridge.recorder.frames[0], std::vector<std::uint8_t>(frame.bytes.begin(), frame.bytes.begin() + 8));

    // A frame of another size or kind would be read past its end or misread.
    Payload wider(8, 2, 0x01080001);
    EXPECT_EQ(LyxCam_InputOneFrame(handle, &wider), 100100055u);
    Payload colour(4, 2, 0x01080009);
    EXPECT_EQ(LyxCam_InputOneFrame(handle, &colour), 100100055u);
    // Neither refused frame reached the recorder.
    EXPECT_EQ(Env().bridge.recorder.frames.size(), 1u);

    Env().bridge.recorder.writeAnswer = false;
    EXPECT_EQ(LyxCam_InputOneFrame(handle, &frame), 100100058u);
    // Recording only borrows the frame; even after a failed write the caller still has to give it
    // back.
    EXPECT_EQ(frame.releases, 0);

    EXPECT_EQ(LyxCam_StopRecord(handle), 0u);
    EXPECT_EQ(Env().bridge.releases, 1);
    EXPECT_EQ(LyxCam_InputOneFrame(handle, &frame), 100100001u);
    EXPECT_EQ(LyxCam_StopRecord(handle), 100100001u);
}

// The converter reads the whole image a frame claims from its payload: a payload shorter than that from the
// image's offset on is refused before anything is read, one that holds it exactly is recorded.
TEST_F(FileTest, FramesWhosePayloadCannotHoldTheirImageAreRefused)
{
    const struct {
        const char* name;
        std::uint64_t pixelType;
        std::size_t bytes; // of a 4 x 2 image
    } formats[] = {
        { "Mono8", 0x01080001, 8 },
        { "Mono16", 0x01100007, 16 },
        { "Mono12Packed", 0x010C0004, 12 },
        { "RGB8", 0x02180014, 24 },
        { "RGB16", 0x02300033, 48 },
    };
    const struct {
        const char* name;
        std::size_t offset;
        int extra; // payload bytes beyond offset + image
        unsigned int code;
    } layouts[] = {
        { "exact", 0, 0, 0 },
        { "one byte short", 0, -1, 100100050 },
        { "exact after an offset", 5, 0, 0 },
        { "short after an offset", 5, -1, 100100050 },
        { "offset past the payload", 100, -100, 100100050 },
    };
    CreateOpen();
    for (const auto& f : formats) {
        // The top byte is 1 for the mono types in this table and 2 for the RGB ones. The recording
        // must match the frame's kind, or the refusal for a wrong kind could hide the result of
        // the size check.
        const bool mono = f.pixelType >> 24 == 1;
        ASSERT_EQ(LyxCam_StartRecord(handle, Recording(mono ? 0x01080001 : 0x02180014)), 0u);
        for (const auto& l : layouts) {
            SCOPED_TRACE(std::string(f.name) + ", " + l.name);
            Payload frame(4, 2, f.pixelType);
            frame.imageOffset = l.offset;
            // Computed as signed because extra can be negative. RGB8 short after an offset gives 5
            // + 24 - 1 = 28 bytes, one too few. Mono8 with the offset past the payload gives 100 +
            // 8 - 100 = 8 bytes: enough for the image by size alone, but it would start at byte
            // 100.
            frame.bytes.assign(static_cast<std::size_t>(static_cast<long>(l.offset + f.bytes) + l.extra), 0x40);
            EXPECT_EQ(LyxCam_InputOneFrame(handle, &frame), l.code);
        }
        EXPECT_EQ(LyxCam_StopRecord(handle), 0u);
    }
}

TEST_F(FileTest, ARecordingWhoseFileCouldNotBeFinishedFailsItsStop)
{
    CreateOpen();
    ASSERT_EQ(LyxCam_StartRecord(handle, Recording()), 0u);
    Env().bridge.recorder.stopAnswer = false;
    // A baseline taken while recording, so that the count below covers this stop alone.
    const int releases = Env().bridge.releases;
    EXPECT_EQ(LyxCam_StopRecord(handle), 100100051u);
    EXPECT_EQ(Env().bridge.releases, releases + 1); // the recorder is gone all the same
    // The failed stop ended the recording all the same, so a second stop finds none.
    EXPECT_EQ(LyxCam_StopRecord(handle), 100100001u);
}

TEST_F(FileTest, CameraLinkSerialLink)
{
    Create();
    // The fixture's handle is a GigE one, which the serial-link calls refuse.
    EXPECT_EQ(LyxCam_CL_OpenCam(handle), 100100015u);
    EXPECT_FALSE(LyxCam_CL_IsCamOpen(handle));

    void* link = nullptr;
    _LYX_DEVICE_INFO_ record {};
    record.tlType = LyxCamTL_CL;
    std::strcpy(record.info.clInfo.serialNumber, "S1");
    std::strcpy(record.info.clInfo.clProtocol, "Base");
    std::strcpy(record.info.clInfo.clSerialPort, "ttyS0");
    ASSERT_EQ(LyxCam_CreateDevice(&link, &record), 0u);
    // The Camera Link transport alone is not enough: serialLinkFlag must be set in the record a
    // handle is created from, so the handle is deleted and created again below.
    EXPECT_EQ(LyxCam_CL_OpenCam(link), 100100015u);
    EXPECT_EQ(LyxCam_DeleteDevice(link), 0u);

    record.info.clInfo.serialLinkFlag = 1;
    ASSERT_EQ(LyxCam_CreateDevice(&link, &record), 0u);
    // Closing a link that was not opened has its own code.
    EXPECT_EQ(LyxCam_CL_CloseCam(link), 100100016u);
    ASSERT_EQ(LyxCam_CL_OpenCam(link), 0u);
    ASSERT_EQ(camera.clCalls.size(), 1u);
    // Protocol and port come from the record given at creation, as the open call takes only the
    // handle.
    EXPECT_EQ(camera.clCalls[0], std::make_pair(std::string("Base"), std::string("ttyS0")));
    // The fake does not go online by itself; the test plays the part of the link coming up, after
    // which a second open is refused.
    camera.clOnline = true;
    EXPECT_TRUE(LyxCam_CL_IsCamOpen(link));
    EXPECT_EQ(LyxCam_CL_OpenCam(link), 100100017u);
    EXPECT_EQ(LyxCam_CL_CloseCam(link), 0u);
    // A close reaches the camera as the same call with both names null.
    EXPECT_EQ(camera.clCalls.back(), std::make_pair(std::string("<null>"), std::string("<null>")));
    camera.clOnline = false;
    camera.clResult = -3;
    EXPECT_EQ(LyxCam_CL_OpenCam(link), 100100013u);
    // TearDown knows only the fixture's own handle, so this one has to be deleted here.
    EXPECT_EQ(LyxCam_DeleteDevice(link), 0u);
}

TEST_F(FileTest, LineProfileGrabTypeAndSettings)
{
    CreateOpen(LyxCamDev_3DLP);
    EXPECT_EQ(LyxCam_LP3D_SetGrabType(handle, LyxCamLp3dGrabMode(4)), 100100002u);
    // Measured against the starting values, this mode turns Extraction and Calibration on, turns
    // Image off and leaves Batch at 0.
    ASSERT_EQ(LyxCam_LP3D_SetGrabType(handle, LyxCamLp3d_Calibrated), 0u);
    EXPECT_EQ(IntOf("Extraction"), 1);
    EXPECT_EQ(IntOf("Image"), 0);
    EXPECT_EQ(IntOf("Calibration"), 1);
    EXPECT_EQ(IntOf("Batch"), 0);

    ASSERT_EQ(LyxCam_StartGrabbing(handle), 0u);
    // The grab type is fixed while frames are being grabbed.
    EXPECT_EQ(LyxCam_LP3D_SetGrabType(handle, LyxCamLp3d_CalibratedBatch), 100100022u);
    Payload frame;
    camera.Push(&frame);
    void* payload = nullptr;
    ASSERT_EQ(LyxCam_Grab(handle, &payload), 0u);
    _LYX_CAM_IMAGE_ATTRIBUTE_ attribute;
    ASSERT_EQ(LyxCam_Payload_GetAttribute(payload, &attribute), 0u);
    // The mode follows the grab type: a line-profile handle whose type was not set reports 11 in
    // the next test.
    EXPECT_EQ(attribute.payloadMode, 12u);
    // The frame's tag leads back to the device that grabbed it, and the two settings read there
    // match DepthDataType and Scaler in the description.
    const auto* device = static_cast<const LYXSDK::capi::CDevice*>(frame.tag);
    EXPECT_EQ(device->LP3D_GetDepthDataType(), 1u);
    EXPECT_EQ(device->LP3D_GetScaler(), 1024);
    EXPECT_EQ(LyxCam_FreePayload(handle, payload), 0u);
}

TEST_F(FileTest, LineProfileSettingsNeedALineProfileCamera)
{
    CreateOpen();
    EXPECT_EQ(LyxCam_LP3D_SetGrabType(handle, LyxCamLp3d_Calibrated), 100100015u);
    // A map without DepthDataType and with a Scaler of 0 leaves both settings at their fallbacks,
    // 2 and 65536.
    TextXml bare { Description(R"(<Integer Name="Scaler"><Value>0</Value></Integer>)") };
    camera.xml[0] = &bare;
    void* lp = nullptr;
    _LYX_DEVICE_INFO_ record = GigeRecord("S1", LyxCamDev_3DLP);
    ASSERT_EQ(LyxCam_CreateDevice(&lp, &record), 0u);
    // Both handles share one camera, which the first left open; the second one must meet it
    // closed.
    camera.open = false;
    ASSERT_EQ(LyxCam_OpenDevice(lp), 0u);
    ASSERT_EQ(LyxCam_StartGrabbing(lp), 0u);
    const auto* device = static_cast<const LYXSDK::capi::CDevice*>(lp);
    EXPECT_EQ(device->LP3D_GetDepthDataType(), 2u);
    // A scaler of 0 would divide every scaled point by zero: the last usable one stays.
    EXPECT_EQ(device->LP3D_GetScaler(), 65536);
    EXPECT_EQ(device->GetPayloadMode(), 11u);
    EXPECT_EQ(LyxCam_DeleteDevice(lp), 0u);

    _LYX_DEVICE_INFO_ sl = GigeRecord("S1", LyxCamDev_SL3D);
    ASSERT_EQ(LyxCam_CreateDevice(&lp, &sl), 0u);
    EXPECT_EQ(static_cast<const LYXSDK::capi::CDevice*>(lp)->GetPayloadMode(), 31u);
    EXPECT_EQ(LyxCam_DeleteDevice(lp), 0u);
    // Without a grab the mode depends on the kind of device: 31 for this one's SL3D neighbour, 1
    // for the plain 2D handle.
    EXPECT_EQ(static_cast<const LYXSDK::capi::CDevice*>(handle)->GetPayloadMode(), 1u);
}

// A recording call from another thread while a frame is being written (as a payload callback records) waits
// for the write: the recorder is neither ended nor restarted with another frame size under it.
TEST_F(FileTest, RecordingCallsWaitForAFrameBeingWritten)
{
    const struct {
        const char* name;
        std::function<unsigned int(void*)> call;
    } cases[] = {
        { "stop", LyxCam_StopRecord },
        { "restart in colour", [](void* h) { return LyxCam_StartRecord(h, Recording(0x02180014)); } },
        { "restart in mono", [](void* h) { return LyxCam_StartRecord(h, Recording()); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreateOpen();
        ASSERT_EQ(LyxCam_StartRecord(handle, Recording()), 0u);
        std::atomic<bool> writing { false }, called { false }, written { false };
        // Runs on the writer thread, inside the API call that records the frame. It holds the
        // write for up to 40 * 5 = 200 ms, or until the competing call has returned.
        Env().bridge.recorder.onWrite = [&] {
            writing = true;
            // Long enough for a call that does not wait to be over.
            for (int i = 0; i < 40 && !called; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            written = true;
        };
        Payload frame;
        std::thread writer([&] { EXPECT_EQ(LyxCam_InputOneFrame(handle, &frame), 0u); });
        // The competing call must not start before the write is under way, or there would be
        // nothing for it to wait for.
        while (!writing) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(c.call(handle), 0u);
        // Set only after the call is back. A call that waited finds written already true; one that
        // went ahead gets here while the write is still held, and the check below fails.
        called = true;
        EXPECT_TRUE(written) << "the call went ahead while a frame was being written";
        writer.join();
        ASSERT_EQ(Env().bridge.recorder.frames.size(), 1u);
        // The fake sizes its copy from the latest start, so a colour restart slipping in during
        // the write would have made this 24 bytes.
        EXPECT_EQ(Env().bridge.recorder.frames[0].size(), 8u) << "the frame of the recording it was written to";
        EXPECT_EQ(LyxCam_DeleteDevice(handle), 0u);
        // Null keeps TearDown from deleting the handle again. The new recorder also drops onWrite,
        // which refers to variables that end with this iteration.
        handle = nullptr;
        Env().bridge.recorder = FakeRecorder();
        camera.open = false;
    }
}

TEST_F(FileTest, GigeIpChangeGoesToTheIpLibraryPersistently)
{
    auto& access = Env().access;
    EXPECT_EQ(LyxCam_Gige_ModifyCamIp("SN", 0, 0, 0), 100100002u);
    // The zero address was refused before anything was passed on.
    EXPECT_FALSE(access.ipChange.has_value());
    EXPECT_EQ(LyxCam_Gige_ModifyCamIp(nullptr, 0x0A01A8C0, 0, 0), 100100002u);
    // The address is read from its lowest byte up: 0x0A01A8C0 holds C0, A8, 01, 0A, which is
    // 192.168.1.10. Mask and gateway may be 0 and become 0.0.0.0.
    ASSERT_EQ(LyxCam_Gige_ModifyCamIp("SN", 0x0A01A8C0, 0, 0), 0u);
    ASSERT_TRUE(access.ipChange.has_value());
    EXPECT_EQ(access.ipChange->ip, "192.168.1.10");
    EXPECT_EQ(access.ipChange->mask, "0.0.0.0");
    EXPECT_EQ(access.ipChange->gateway, "0.0.0.0");
    EXPECT_TRUE(access.ipChange->persistent);

    const struct {
        long result;
        unsigned int code;
    } results[] = { { -1, 100100019 }, { -2, 100100007 }, { -3, 100100007 }, { -4, 100100008 } };
    // Each library result is mapped to an API code, and -2 and -3 share one.
    for (const auto& r : results) {
        access.ipResult = r.result;
        EXPECT_EQ(LyxCam_Gige_ModifyCamIpEx("SN", "10.0.0.2", "255.0.0.0", "10.0.0.1"), r.code) << r.result;
    }
    EXPECT_EQ(access.ipChange->ip, "10.0.0.2");
    EXPECT_EQ(LyxCam_Gige_ModifyCamIpEx("SN", nullptr, "255.0.0.0", "10.0.0.1"), 100100002u);
    EXPECT_EQ(LyxCam_Gige_ModifyCamIpEx("SN", "10.0.0.2", nullptr, "10.0.0.1"), 100100002u);
    // The access fake outlives this test and SetUp clears only its cameras, so the failing result
    // must be put back for later tests.
    access.ipResult = 0;
}

} // namespace
} // namespace capitest
