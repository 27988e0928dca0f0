// The export frame: version, handles and the registry, the node-map choice, and the status-code tables.
#include "capi_fixture.h"
#include "sdk_codes.h"

#include <LYXSDK/LyxErrorCode.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace capitest {
namespace {

TEST(CapiFrame, VersionAndLogPath)
{
    EXPECT_EQ(LyxCam_GetSDKVersion(), 0x01060100u);
    // A null path is refused, while the next call shows that a path is accepted without its
    // directory having to exist.
    EXPECT_EQ(LyxCam_SetSDKLogPath(nullptr), 100100002u);
    EXPECT_EQ(LyxCam_SetSDKLogPath("/nowhere/at/all"), 0u);
}

TEST(CapiFrame, UnknownHandlesAreRefusedWithoutBeingTouched)
{
    // Poisoned memory: reading it as a device would fail loudly.
    std::vector<unsigned char> stranger(4096, 0xA5);
    // This address was not returned by a create call, so the library has to recognise handles by
    // comparing them with the ones it gave out, before it follows the pointer.
    EXPECT_EQ(LyxCam_OpenDevice(stranger.data()), 100100002u);
    EXPECT_EQ(LyxCam_OpenDevice(nullptr), 100100002u);
    // These two queries return a bool and have no status code to give, so a bad handle simply
    // reads as not open.
    EXPECT_FALSE(LyxCam_IsDeviceOpen(nullptr));
    EXPECT_FALSE(LyxCam_CL_IsCamOpen(stranger.data()));
    EXPECT_EQ(LyxCam_DeleteDevice(stranger.data()), 100100002u);
    // Catches writes to the block. A read would leave the bytes as they are and could show itself
    // only by what the library then does with the 0xA5 values.
    EXPECT_TRUE(std::all_of(stranger.begin(), stranger.end(), [](unsigned char b) { return b == 0xA5; }));
}

TEST_F(DeviceTest, DeleteTwiceGivesSuccessThenInvalid)
{
    void* device = Create();
    EXPECT_EQ(LyxCam_DeleteDevice(device), 0u);
    EXPECT_EQ(LyxCam_DeleteDevice(device), 100100002u);
    // The address was a valid handle a moment ago, so this shows that deletion also ends its use
    // by calls other than a second delete.
    EXPECT_EQ(LyxCam_OpenDevice(device), 100100002u);
    // The device is already gone, so the fixture must not keep its handle.
    handle = nullptr;
}

// A deletion while another thread's call is still inside the device (here applying a feature file, open or
// closed) waits for that call to end, as a close waits for feature calls; later calls are refused.
TEST_F(DeviceTest, DeletionWaitsForCallsInsideTheDevice)
{
    for (const bool open : { false, true }) {
        SCOPED_TRACE(open ? "open camera" : "closed camera");
        open ? CreateOpen() : Create();
        Env().files.readable["slow.camcfg"] = 1;
        std::atomic<bool> inside { false }, deleted { false }, done { false };
        // Runs inside LyxCam_FeatureLoad on the caller thread and holds that call in the device
        // for up to 40 x 5 = 200 ms. A deletion that waits never sets deleted in that time, so the
        // loop runs out and done is set first. One that returns early finds done still false.
        Env().files.onImport = [&] {
            inside = true;
            // Long enough for a deletion that does not wait to be over.
            for (int i = 0; i < 40 && !deleted; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            done = true;
        };
        std::thread caller([&] { EXPECT_EQ(LyxCam_FeatureLoad(handle, "slow.camcfg"), 0u); });
        // The deletion may start only once the load is inside the device. If it came first, the
        // load would be refused and the wait would not be tested.
        while (!inside) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(LyxCam_DeleteDevice(handle), 0u);
        deleted = true;
        EXPECT_TRUE(done) << "the deletion returned while a call was inside the device";
        // The hook and the thread use this pass's atomics by reference, so the thread must end
        // before they go out of scope.
        caller.join();
        EXPECT_EQ(LyxCam_FeatureLoad(handle, "slow.camcfg"), 100100002u);
        handle = nullptr;
        // The hook refers to locals of this pass and must not outlive them.
        Env().files.onImport = nullptr;
        // The fake camera is shared by both passes, so its open state is reset by hand.
        camera.open = false;
    }
}

TEST_F(DeviceTest, CreationNeedsASerialNumberButNoCamera)
{
    _LYX_DEVICE_INFO_ record = GigeRecord("");
    // A recognisable non-null value: finding it unchanged after the refused call proves that a
    // failed creation does not write the output handle.
    void* out = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(LyxCam_CreateDevice(&out, &record), 100100002u);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(LyxCam_CreateDevice(nullptr, &record), 100100002u);
    EXPECT_EQ(LyxCam_CreateDevice(&out, nullptr), 100100002u);

    record = GigeRecord("ABSENT");
    // Creation checks only that the record has a serial number. Whether such a camera exists is
    // found out at open, which is why the error appears one call later.
    ASSERT_EQ(LyxCam_CreateDevice(&handle, &record), 0u);
    EXPECT_EQ(LyxCam_OpenDevice(handle), 100100011u);
    EXPECT_EQ(LyxCam_DeleteDevice(handle), 0u);

    // A second device of the same serial number is another handle.
    void* first = Create();
    void* second = nullptr;
    record = GigeRecord("S1");
    ASSERT_EQ(LyxCam_CreateDevice(&second, &record), 0u);
    EXPECT_NE(first, second);
    // This handle is held only in a local variable, so the test deletes it itself.
    EXPECT_EQ(LyxCam_DeleteDevice(second), 0u);
}

TEST_F(DeviceTest, FeaturesWithoutNodeMapFollowTheTransportLayer)
{
    TextXml local { Description(R"(<Integer Name="Width"><Value>7</Value></Integer>)") };
    // Gives the map at index 1 a Width of 7 while the other one answers 640, so the value read
    // tells which map a call without a type was sent to.
    camera.xml[1] = &local;
    const struct {
        std::uint32_t tlType;
        std::int64_t width;
    } cases[] = { { LyxCamTL_GigE, 640 }, { LyxCamTL_Usb3, 640 }, { LyxCamTL_CL, 7 }, { LyxCamTL_CXP, 7 } };
    for (const auto& c : cases) {
        void* device = nullptr;
        _LYX_DEVICE_INFO_ record = GigeRecord("S1");
        record.tlType = c.tlType;
        // The GigE row must manage with the serial number that GigeRecord stored; the other rows
        // get S1 in the USB3 field.
        std::strcpy(record.info.usb3Info.serialNumber, c.tlType == LyxCamTL_GigE ? "" : "S1");
        if (c.tlType == LyxCamTL_CXP) {
            // A CoaXPress record has no serial field of its own; the C API cannot create it.
            EXPECT_EQ(LyxCam_CreateDevice(&device, &record), 100100002u);
            continue;
        }
        ASSERT_EQ(LyxCam_CreateDevice(&device, &record), 0u) << c.tlType;
        // All rows share one fake camera, so each open has to start from a closed one.
        camera.open = false;
        ASSERT_EQ(LyxCam_OpenDevice(device), 0u);
        _LYX_NODE_VAL_INT_ value;
        EXPECT_EQ(LyxCam_GetIntValue(device, "Width", &value), 0u);
        EXPECT_EQ(value.curValue, c.width) << c.tlType;
        EXPECT_EQ(LyxCam_DeleteDevice(device), 0u);
    }
}

TEST(SdkCodes, MessageTableHoldsTheSdkTexts)
{
    // The exact size makes an added or removed message fail here, even if its text is not among
    // those compared below.
    EXPECT_EQ(ErrorCodeValue::m_ErrorCodeMap.size(), 76u);
    EXPECT_EQ(ErrorCodeValue::m_ErrorCodeMap.at(0), "Success");
    EXPECT_EQ(ErrorCodeValue::m_ErrorCodeMap.at(100100005), "Failed to search Camera");
    EXPECT_EQ(ErrorCodeValue::m_ErrorCodeMap.at(100100006), "Function or interface call conflict");
    EXPECT_EQ(ErrorCodeValue::m_ErrorCodeMap.at(100100017), "Camera allready open");
    // Uses count because at would throw for a missing key.
    EXPECT_EQ(ErrorCodeValue::m_ErrorCodeMap.count(100100058), 0u);
}

TEST(SdkCodes, TranslationsOfSourceCodes)
{
    const struct {
        unsigned int (*translate)(int);
        std::size_t size;
        int source;
        unsigned int code;
    } cases[] = {
        { ErrorCodeValue::OpenFailedCodeToNormal, 7, -7, 100120009 },
        { ErrorCodeValue::OpenFailedCodeToNormal, 7, -99, 100100013 },
        { ErrorCodeValue::StartGrabFailedCodeToNormal, 10, -9, 100120012 },
        { ErrorCodeValue::StartGrabFailedCodeToNormal, 10, 5, 100100020 },
        { ErrorCodeValue::GrabFailedCodeToNormal, 17, -11, 100100024 },
        { ErrorCodeValue::GrabFailedCodeToNormal, 17, -23, 100100053 },
        { ErrorCodeValue::GrabFailedCodeToNormal, 17, -6, 100100023 },
        { ErrorCodeValue::SetCameraIPFailedCodeToNormal, 3, -4, 100100008 },
        { ErrorCodeValue::SetCameraIPFailedCodeToNormal, 3, -3, 100100007 },
        { ErrorCodeValue::SetCLParamFailedCodeToNormal, 4, -2, 100100013 },
        { ErrorCodeValue::SetCLParamFailedCodeToNormal, 4, -42, 100100013 },
    };
    // Several sources may share one code, so a translation cannot be reversed: -2 and -42 both
    // become 100100013 in the SetCLParam rows. Zero is tried with each row's function, since
    // success must stay 0 whichever table is used.
    for (const auto& c : cases) {
        EXPECT_EQ(c.translate(c.source), c.code) << c.source;
        EXPECT_EQ(c.translate(0), 0u);
    }
    // These sizes are fixed numbers, so a new table entry needs its count raised here as well.
    EXPECT_EQ(ErrorCodeValue::m_OpenFailedErrorCodeMap.size(), 7u);
    EXPECT_EQ(ErrorCodeValue::m_StartGrabFailedErrorCodeMap.size(), 10u);
    EXPECT_EQ(ErrorCodeValue::m_GrabFailedErrorCodeMap.size(), 17u);
    EXPECT_EQ(ErrorCodeValue::m_SetCameraIPErrorCodeMap.size(), 3u);
    EXPECT_EQ(ErrorCodeValue::m_SetCLParamErrorCodeMap.size(), 4u);
    // Every SDK code a table gives has a message.
    for (const auto* table : { &ErrorCodeValue::m_OpenFailedErrorCodeMap, &ErrorCodeValue::m_GrabFailedErrorCodeMap,
             &ErrorCodeValue::m_StartGrabFailedErrorCodeMap, &ErrorCodeValue::m_SetCameraIPErrorCodeMap }) {
        for (const auto& [source, code] : *table) {
            // Looking up with count reports a missing message together with its source code and
            // lets the loop go on to the remaining entries.
            EXPECT_EQ(ErrorCodeValue::m_ErrorCodeMap.count(code), 1u) << source;
        }
    }
}

} // namespace
} // namespace capitest
