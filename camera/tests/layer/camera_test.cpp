// Device connection: open modes and codes, the camera family test, online probe, descriptions, events.
#include "camera_fixture.h"
#include "corpus/family_camera.h"

#include <GenApi/GenApi.h>

using namespace layertest;
using namespace RODIDEZORI;

namespace {
// Checks opening, closing and describing a camera against the state that the mock producer
// records. A test usually prepares a fault on `device` or `remote`, creates the camera with
// Camera(), opens it, and then compares the returned code with what Mock() reads from the device
// under the producer's lock. Faults that the install step would overwrite are set between Camera()
// and Open. The listener adds nothing to its base, because the event test only registers its
// address and waits for no callback.
struct Listener : INotify { };
} // namespace

TEST_F(CameraFixture, OpenModesMapToGenTLAccessFlags)
{
    // Each pair holds an open mode and the access flag that the producer must receive. The values
    // 7 and -1 must end up with flag 4, the same as mode 1, instead of being refused.
    const std::pair<int, int> cases[] = { { 0, 3 }, { 1, 4 }, { 2, 2 }, { 7, 4 }, { -1, 4 } };
    ICamera* cam = Camera();
    for (const auto& [mode, flag] : cases) {
        EXPECT_EQ(cam->Open(DEVICE_OPEN_MODE(mode)), 0) << mode;
        EXPECT_EQ(Mock([](auto& d) { return d.lastAccessFlags; }), flag) << mode;
        EXPECT_TRUE(cam->IsOpen());
        // One camera goes through all the modes, so each close has to reach the mock device before
        // the next round opens it.
        cam->Close();
        EXPECT_FALSE(cam->IsOpen());
        EXPECT_FALSE(Mock([](auto& d) { return d.open; })) << mode;
    }
}

TEST_F(CameraFixture, ReopeningAnOpenCameraClosesItFirst)
{
    ICamera* cam = Opened();
    EXPECT_EQ(cam->Open(OPEN_EXCLUSIVE), 0);
    // The count includes the open made by Opened(), so 2 shows that the second call reached the
    // producer and did not return early on an open camera.
    EXPECT_EQ(Mock([](auto& d) { return d.opens; }), 2);
    EXPECT_TRUE(cam->IsOpen());
}

TEST_F(CameraFixture, DeviceWithoutStreamFailsAndStaysClosed)
{
    device->streamCount = 0;
    ICamera* cam = Camera();
    EXPECT_EQ(cam->Open(OPEN_CONTROL), -5);
    // A failed open must leave nothing half done: no description is offered and the mock device is
    // not left open.
    EXPECT_FALSE(cam->IsOpen());
    EXPECT_EQ(cam->GetDEVXml(), nullptr);
    EXPECT_EQ(cam->GetRMXml(), nullptr);
    EXPECT_FALSE(Mock([](auto& d) { return d.open; }));
}

TEST_F(CameraFixture, RefusedDeviceOpenGivesMinusTwo)
{
    device->openResult = GC_ERR_ACCESS_DENIED;
    EXPECT_EQ(Camera()->Open(OPEN_CONTROL), -2);
}

TEST_F(CameraFixture, WidthWithoutRegisterIsNotOfTheFamily)
{
    // InstallRemote now writes Width as a constant, so the node exists and has a value but no
    // register address by which the camera could be recognised.
    remote.widthFixed = true;
    ICamera* cam = Camera();
    testing::internal::CaptureStdout();
    EXPECT_EQ(cam->Open(OPEN_CONTROL), -20);
    const std::string log = testing::internal::GetCapturedStdout();
    // The code -20 is shared by several family failures, so the log text is what tells this reason
    // from the others.
    EXPECT_NE(log.find("Not a camera of the served family: no register behind Width"), std::string::npos) << log;
    EXPECT_FALSE(cam->IsOpen());
    EXPECT_FALSE(Mock([](auto& d) { return d.open; }));
}

TEST_F(CameraFixture, WidthAtAnUnknownAddressIsNotOfTheFamily)
{
    // InstallRemote uses this address for both the description and the register value, so Width
    // stays readable and only its place is unfamiliar.
    remote.widthAddress = 0x50000;
    ICamera* cam = Camera();
    testing::internal::CaptureStdout();
    EXPECT_EQ(cam->Open(OPEN_CONTROL), -20);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Not a camera of the served family: Width at address 0x50000"), std::string::npos) << log;
}

TEST_F(CameraFixture, DeviceWithoutDescriptionIsNotOfTheFamily)
{
    Camera();
    // The URL is cleared after Camera(), because InstallRemote sets it there through Serve and
    // would undo an earlier change.
    device->remote.url.clear();
    EXPECT_EQ(camera->Open(OPEN_CONTROL), -20);
}

// A real camera's description of the family (from the shared corpus), plain and zipped: the layer opens it
// and its image size, pixel format and exposure read and write through the remote node map.
class RealCameraDescription : public CameraFixture, public ::testing::WithParamInterface<bool> { };

TEST_P(RealCameraDescription, OpensAndSetsSizeFormatAndExposure)
{
    namespace real = genapi_test::family_camera;
    const std::string xml = real::description(GENICAM_CORPUS_DIR);
    if (xml.empty()) {
        GTEST_SKIP() << "no description corpus at " << GENICAM_CORPUS_DIR;
    }
    // Creation comes first because it installs the mock's own description; the steps below replace
    // its registers and URL before Open reads them.
    ICamera* cam = Camera();
    // The device answers zeros below its description, as a camera does for registers nobody set.
    auto& regs = device->remote.regs;
    // The old blocks go first so that no mock register remains. One block of 0x100000 bytes from
    // address 0 then backs every register below that address.
    regs.blocks.clear();
    regs.put(0, std::string(0x100000, '\0'));
    if (GetParam()) {
        Serve(device->remote, "camera.zip", Zip(xml, "camera"));
    } else {
        Serve(device->remote, real::kFile, xml);
    }
    // Puts the most significant byte first: 0x01080001 becomes the bytes 01 08 00 01. The preset
    // values and the comparison after each write both use this order.
    auto bigEndian = [](std::uint32_t v) {
        return std::string { char(v >> 24), char(v >> 16), char(v >> 8), char(v) };
    };
    for (const auto& [address, value] : real::kRegisters) {
        const std::string bytes = bigEndian(value);
        regs.write(address, bytes.data(), bytes.size());
    }
    ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
    GenApi::INodeMap* map = cam->GetRMXml()->GetNodeMap();
    ASSERT_NE(map, nullptr);
    for (const auto& f : real::kFeatures) {
        GenApi::CValuePtr value = map->GetNode(f.name);
        ASSERT_TRUE(value.IsValid()) << f.name;
        EXPECT_TRUE(real::reads(value->ToString().c_str(), f.before)) << f.name << " reads " << value->ToString();
        value->FromString(f.after);
        // The register is read directly from the mock and not through the node map, so a value
        // that only reached a GenApi cache would fail here.
        std::string raw(4, '\0');
        ASSERT_TRUE(Mock([&](auto& d) { return d.remote.regs.read(f.address, raw.data(), 4); })) << f.name;
        EXPECT_EQ(raw, bigEndian(f.raw)) << f.name;
    }
    cam->Close();
}

INSTANTIATE_TEST_SUITE_P(PlainAndZipped, RealCameraDescription, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Zipped" : "Plain"; });

TEST_F(CameraFixture, OnlineProbeReadsWidthAndCountsFailures)
{
    ICamera* cam = Camera();
    EXPECT_FALSE(cam->IsOnline());
    EXPECT_EQ(Mock([](auto& d) { return d.remote.reads; }), 0) << "no device access while never opened";

    ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
    EXPECT_TRUE(cam->IsOnline());

    // Without its Width block the mock fails the next read of that register, while the device
    // itself remains open.
    Mock([](auto& d) { return d.remote.regs.blocks.erase(reg::kWidth); });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cam->IsOnline());
    const std::string err = testing::internal::GetCapturedStderr();
    std::size_t lines = 0;
    // A single IsOnline() call must report the failed read three times before it answers false, so
    // the occurrences are counted rather than just searched for.
    for (auto at = err.find("IsOnline(): GetValue Exception"); at != std::string::npos;
         at = err.find("IsOnline(): GetValue Exception", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 3u);
    EXPECT_TRUE(cam->IsOpen()) << "offline, but the device stays open until Close";
    EXPECT_FALSE(cam->IsOnline()) << "the cleared flag answers without device access";
}

TEST_F(CameraFixture, ModuleDescriptionsFollowTheOpenState)
{
    ICamera* cam = Camera();
    // The TL and IF descriptions are there as soon as the camera is created. The RM and DS ones
    // appear with Open, and RM is gone again after Close.
    EXPECT_NE(cam->GetTLXml(), nullptr);
    EXPECT_NE(cam->GetIFXml(), nullptr);
    EXPECT_EQ(cam->GetRMXml(), nullptr);
    EXPECT_EQ(cam->GetDSXml(), nullptr);
    ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
    ASSERT_NE(cam->GetRMXml(), nullptr);
    // The mock serves this description as "remote.xml"; the layer reports the name without its
    // extension.
    EXPECT_EQ(cam->GetRMXml()->GetFileName(), "remote");
    ASSERT_NE(cam->GetRMXml()->GetNodeMap(), nullptr);
    GenApi::CIntegerPtr width = cam->GetRMXml()->GetNodeMap()->GetNode("Width");
    EXPECT_EQ(width->GetValue(), 640);
    EXPECT_NE(cam->GetDSXml()->GetNodeMap(), nullptr);
    EXPECT_NE(cam->GetDEVXml(), nullptr);
    cam->Close();
    EXPECT_EQ(cam->GetRMXml(), nullptr);
}

// Producers that answer a URL without its terminating zero: the layer reads the same descriptions and streams.
TEST_F(CameraFixture, URLsWithoutTheirZeroLoadTheSameDescriptionsAndTheCameraStreams)
{
    ICamera* cam = Camera();
    // The flag is set before Open, so the URLs that the open reads from these three modules
    // already come without the zero.
    Mock([](mockcti::Device& d) {
        for (mockcti::Module* m : { &d.remote, &d.dev, &d.stream.module }) {
            m->urlWithoutZero = true;
        }
        return 0;
    });
    ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
    IXml* remoteXml = cam->GetRMXml();
    ASSERT_NE(remoteXml, nullptr);
    EXPECT_EQ(remoteXml->GetFileName(), "remote");
    const std::string content = remoteXml->GetFileContent();
    ASSERT_FALSE(content.empty());
    // A stray zero or a missing end tag would show that a length was corrected for a terminator
    // that was not there.
    EXPECT_EQ(content.find('\0'), std::string::npos);
    EXPECT_NE(content.find("</RegisterDescription>"), std::string::npos) << "the whole description";
    ASSERT_NE(remoteXml->GetNodeMap(), nullptr);
    GenApi::CIntegerPtr width = remoteXml->GetNodeMap()->GetNode("Width");
    ASSERT_TRUE(width.IsValid());
    EXPECT_EQ(width->GetValue(), 640);
    ASSERT_NE(cam->GetDSXml(), nullptr);
    EXPECT_NE(cam->GetDSXml()->GetNodeMap(), nullptr);
    // At least two queries fit the usual GenTL pattern of asking for the size first and for the
    // text second.
    EXPECT_GE(Mock([](mockcti::Device& d) { return d.remote.urlQueries; }), 2);

    IImage* first = nullptr;
    IImage* second = nullptr;
    StartAndGrabTwo(cam, first, second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetImageWidth(), 640u);
    // MonoFrame fills frame 2 with the value 2, so this byte proves that the second grab did not
    // return the first frame again.
    EXPECT_EQ(static_cast<const std::uint8_t*>(second->GetImageData())[0], 2);
    first->Release();
    second->Release();
    cam->StopGrab();
}

TEST_F(CameraFixture, EventRegistrationsAddRemoveAndEndWithClose)
{
    Listener listener;
    ICamera* cam = Camera();
    EXPECT_EQ(cam->RegisterNotify(NOTIFY_SRC_DEVICE, NOTIFY_FEATURE_INVALIDATE, &listener), -2) << "not open";
    ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
    // Counts the events of the device module only; the remote device keeps its own list, which is
    // checked at the end.
    auto registered = [&] { return Mock([](auto& d) { return d.dev.registeredEvents.size(); }); };

    // The new-buffer event of the data stream is refused with its own code, even on an open
    // camera.
    EXPECT_EQ(cam->RegisterNotify(NOTIFY_SRC_DATA_STREAM, NOTIFY_NEW_BUFFER, &listener), -10);
    EXPECT_EQ(cam->RegisterNotify(NOTIFY_SRC_DEVICE, NOTIFY_FEATURE_INVALIDATE, &listener), 0);
    EXPECT_EQ(registered(), 1u);
    // A repeated registration and a null listener both return -1, yet after the two calls the
    // earlier registration is gone. The code alone does not show that nothing changed, so the
    // count is checked too.
    EXPECT_EQ(cam->RegisterNotify(NOTIFY_SRC_DEVICE, NOTIFY_FEATURE_INVALIDATE, &listener), -1);
    EXPECT_EQ(cam->RegisterNotify(NOTIFY_SRC_DEVICE, NOTIFY_FEATURE_INVALIDATE, nullptr), -1);
    EXPECT_EQ(registered(), 0u);
    EXPECT_EQ(cam->RegisterNotify(NOTIFY_SRC(9), NOTIFY_FEATURE_INVALIDATE, &listener), -1);

    // Both registrations are left in place on purpose, one on each module, so that Close has to
    // end them.
    EXPECT_EQ(cam->RegisterNotify(NOTIFY_SRC_DEVICE, NOTIFY_FEATURE_INVALIDATE, &listener), 0);
    EXPECT_EQ(cam->RegisterNotify(NOTIFY_SRC_REMOTE_DEVICE, NOTIFY_FEATURE_CHANGE, &listener), 0);
    cam->Close();
    EXPECT_EQ(registered(), 0u);
    EXPECT_EQ(Mock([](auto& d) { return d.remote.registeredEvents.size(); }), 0u);
}
