// The library's start and end through the exported functions: defaults without a device manager,
// the mask after Init, and an UnInit that ends every thread and tells no listener.
#include "listener_mocks.h"
#include "viewerlogic/viewer_facade.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

namespace {

using namespace viewerlogic::testing;
using ::testing::StrictMock;

std::size_t ThreadCount()
{
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// A join returns when the thread has finished, a moment before the kernel drops its task from /proc, which a
// count taken at once still held now and then. The count once it stays put for 5 ms, or, given `want`, once it
// is that (for up to 2 s).
std::size_t SettledThreadCount()
{
    std::size_t n = ThreadCount();
    for (int i = 0; i < 400; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::size_t again = ThreadCount();
        if (again == n)
            break;
        n = again;
    }
    return n;
}

std::size_t SettledThreadCount(std::size_t want)
{
    for (int i = 0; i < 400 && ThreadCount() != want; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ThreadCount();
}

TEST(FacadeLifecycle, WithoutDeviceManagerEveryDeviceCallAnswersItsFailureValue)
{
    EXPECT_EQ(ZuvozaVuv3::GetTLTypeList(), ~0ULL);
    EXPECT_EQ(ZuvozaVuv3::GetCameraInfo("cam(1)", ZuvozaVuv3::CAM_INFO { 0 }), "");
    EXPECT_EQ(ZuvozaVuv3::GetCardInfo("usbCard", ZuvozaVuv3::CARD_INFO { 0 }), "");
    EXPECT_EQ(ZuvozaVuv3::SetCameraInfo("cam(1)", ZuvozaVuv3::CAM_INFO { 41 }, "x"), -1);
    EXPECT_TRUE(ZuvozaVuv3::GetOpenedCameraIds().empty());
    const auto byId = { &ZuvozaVuv3::OpenCamera, &ZuvozaVuv3::CloseCamera, &ZuvozaVuv3::StartGrab,
        &ZuvozaVuv3::StopGrab, &ZuvozaVuv3::OpenCard, &ZuvozaVuv3::CloseCard, &ZuvozaVuv3::CloseCLCamera,
        &ZuvozaVuv3::GetCameraImageMode, &ZuvozaVuv3::GetSLImageShowMode };
    for (auto call : byId) {
        EXPECT_EQ(call("cam(1)"), -1);
    }
    EXPECT_EQ(ZuvozaVuv3::ModifyCameraIp("cam(1)", "10.0.0.2", "255.255.255.0", "0.0.0.0", false), -1);
    EXPECT_EQ(ZuvozaVuv3::ModifyCameraId("cam(1)", "x"), -1);
    EXPECT_EQ(ZuvozaVuv3::OpenCLCamera("cam(1)", "proto", "port"), -1);
    EXPECT_EQ(ZuvozaVuv3::SetCameraImageMode("cam(1)", 3, true), -1);
    EXPECT_EQ(ZuvozaVuv3::FirmwareUpgrade("cam(1)", "fw.bin", nullptr, nullptr), -1);
    EXPECT_EQ(ZuvozaVuv3::RefreshCameraList(7), -1);
    EXPECT_EQ(ZuvozaVuv3::SetTLTypeList(3), -1);
    EXPECT_TRUE(ZuvozaVuv3::GetOpenedCardIds().empty());
    std::string value = "kept";
    EXPECT_EQ(ZuvozaVuv3::GetCameraNodeValue("cam(1)", "Width", value), -1);
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(ZuvozaVuv3::SetCameraNodeValue("cam(1)", "Width", "1"), -1);
    EXPECT_EQ(ZuvozaVuv3::GetCardNodeValue("usbCard", "Width", value), -1);
    EXPECT_EQ(ZuvozaVuv3::SetCardNodeValue("usbCard", "Width", "1"), -1);
    EXPECT_EQ(ZuvozaVuv3::GetAttrLayoutXML(ZuvozaVuv3::FOCUS_CAMERA, "cam(1)"), nullptr);
    EXPECT_EQ(ZuvozaVuv3::GetAttrNodeMap(ZuvozaVuv3::FOCUS_CARD, "usbCard", ZuvozaVuv3::NODEMAP_DEVICE), nullptr);
    EXPECT_EQ(ZuvozaVuv3::SetFocus(ZuvozaVuv3::FOCUS_CAMERA, "cam(1)"), 0);
}

TEST(FacadeLifecycle, InitGivesTheDefaultMaskAndUnInitEndsEveryThreadWithoutTellingListeners)
{
    // A sanitizer's runtime starts a helper thread of its own with the process's first thread.
    std::thread([] {}).join();
    const std::size_t threads = SettledThreadCount();
    StrictMock<MockImage> image;
    StrictMock<MockDeviceList> list;
    StrictMock<MockFocus> focus;
    StrictMock<MockTLType> mask;
    ASSERT_EQ(ZuvozaVuv3::RegisterImageUpdateListener("HHH", &image), 0);
    ASSERT_EQ(ZuvozaVuv3::RegisterDeviceListUpdateListener(&list), 0);
    ASSERT_EQ(ZuvozaVuv3::RegisterFocusUpdateListener(&focus), 0);
    ASSERT_EQ(ZuvozaVuv3::RegisterTLTypeUpdateListener(&mask), 0);

    ASSERT_EQ(ZuvozaVuv3::Init(), 0);
    EXPECT_GT(ThreadCount(), threads); // the registry's timer
    EXPECT_EQ(ZuvozaVuv3::GetTLTypeList(), 15u);
    EXPECT_CALL(mask, OnUpdate(3ULL));
    EXPECT_EQ(ZuvozaVuv3::SetTLTypeList(3), 0);
    EXPECT_EQ(ZuvozaVuv3::GetTLTypeList(), 3u);
    // A focus type above 3 changes nothing and tells nobody.
    EXPECT_EQ(ZuvozaVuv3::SetFocus(ZuvozaVuv3::FOCUS_TYPE { 7 }, "cam(1)"), 0);
    EXPECT_EQ(ZuvozaVuv3::OpenCamera("cam(1)"), -1);
    std::list<std::string> protocols { "stale" };
    std::list<std::string> serials { "stale" };
    EXPECT_EQ(ZuvozaVuv3::GetCLProtocolsAndSerials(protocols, serials), 0);
    EXPECT_TRUE(protocols.empty());
    EXPECT_TRUE(serials.empty());

    EXPECT_EQ(ZuvozaVuv3::UnInit(), 0);
    EXPECT_EQ(SettledThreadCount(threads), threads);
    EXPECT_EQ(ZuvozaVuv3::GetTLTypeList(), ~0ULL);

    // A second start builds a new registry; the listeners of the first are gone.
    ASSERT_EQ(ZuvozaVuv3::Init(), 0);
    EXPECT_EQ(ZuvozaVuv3::GetTLTypeList(), 15u);
    EXPECT_EQ(ZuvozaVuv3::SetTLTypeList(5), 0);
    EXPECT_EQ(ZuvozaVuv3::SetFocus(ZuvozaVuv3::FOCUS_CAMERA, "cam(1)"), 0);
    EXPECT_EQ(ZuvozaVuv3::UnInit(), 0);
    EXPECT_EQ(SettledThreadCount(threads), threads);
}

} // namespace
