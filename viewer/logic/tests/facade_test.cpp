// The exported functions that need no device manager, used through the shared library.
#include "listener_mocks.h"
#include "viewerlogic/viewer_facade.h"

#include <gtest/gtest.h>

namespace {

using namespace viewerlogic::testing;
using ::testing::_;
using ::testing::Invoke;
using ::testing::StrictMock;

// Drives the library through its exported functions with no Init, and checks return codes, outputs
// and the calls that mock listeners receive. A test first registers a listener, then states the
// expected calls, then calls the function that should cause them. The mocks live on the test's
// stack while the registrations sit in the library, so each test takes its listeners out again
// before they go out of scope. Where a mock is strict, a call that was not expected fails the test
// too.
TEST(Facade, ListenersRegisterBeforeInitAndNullIsRefused)
{
    MockDeviceList list;
    EXPECT_EQ(ZuvozaVuv3::RegisterDeviceListUpdateListener(&list), 0);
    EXPECT_EQ(ZuvozaVuv3::UnRegisterDeviceListUpdateListener(&list), 0);
    EXPECT_EQ(ZuvozaVuv3::RegisterFocusUpdateListener(nullptr), -1);
    EXPECT_EQ(ZuvozaVuv3::UnRegisterTLTypeUpdateListerner(nullptr), -1);
    EXPECT_EQ(ZuvozaVuv3::RegisterCameraTimerNodeUpdateListener("a", "b", 1, nullptr), -1);
}

TEST(Facade, RegionRequestsReachTheListenersAndOnlyDrawAnswersTheCaller)
{
    MockROI window;
    ASSERT_EQ(ZuvozaVuv3::RegisterROIUpdateListener(&window), 0);
    // Writes the same answer for all three requests. Only DrawROI takes a region and a result by
    // reference, so only there can the caller see it.
    const auto answer = Invoke([](std::string, int, int, int, int, int, int& region, bool& result, int, int) {
        region = 5;
        result = true;
    });
    // The sixth argument tells the requests apart: 0 for DrawROI, 1 for SetROIPos, 2 for
    // RomoveROI. The wildcards cover the two outputs that the answer overwrites.
    EXPECT_CALL(window, OnUpdate("cam", 0, 0, 2048, 1024, 0, _, _, 0, 1)).WillOnce(answer);
    // SetROIPos takes the region 7 ahead of the rectangle 1, 2, 3, 4; the last two arguments,
    // which it has no parameters for, arrive as 0.
    EXPECT_CALL(window, OnUpdate("cam", 1, 2, 3, 4, 1, _, _, 0, 0)).WillOnce(answer);
    EXPECT_CALL(window, OnUpdate("cam", 0, 0, 0, 0, 2, _, _, 0, 0)).WillOnce(answer);

    // Both start different from the answer, so 5 and true can only have come from the listener.
    int region = 0;
    bool result = false;
    EXPECT_EQ(ZuvozaVuv3::DrawROI("cam", 0, 0, 2048, 1024, region, result, 0, 1), 0);
    EXPECT_EQ(region, 5);
    EXPECT_TRUE(result);
    EXPECT_EQ(ZuvozaVuv3::SetROIPos("cam", 7, 1, 2, 3, 4), 0);
    EXPECT_EQ(ZuvozaVuv3::RomoveROI("cam", 7), 0);
    EXPECT_EQ(ZuvozaVuv3::UnRegisterROIUpdateListener(&window), 0);
}

TEST(Facade, NotificationOnlyFunctionsPassTheirValuesOn)
{
    MockShowMode show;
    MockImport import;
    MockCorrection correction;
    ZuvozaVuv3::RegisterSLImageShowModeUpdateListener(&show);
    ZuvozaVuv3::RegisterImportUpdateListener(&import);
    ZuvozaVuv3::RegisterCorrectionUpdateListener(&correction);
    int spinBox = 0;
    EXPECT_CALL(show, OnUpdate("sl(1)", 3));
    EXPECT_CALL(import, OnUpdate("cam(1)"));
    // The pointer itself is compared, so the listener has to get the caller's own address, not a
    // copy of the value.
    EXPECT_CALL(correction, OnUpdate("lp(1)", 1, 0.5f, &spinBox));
    EXPECT_EQ(ZuvozaVuv3::SetSLImageShowMode("sl(1)", 3), 0);
    ZuvozaVuv3::NotifyImportUpdate("cam(1)");
    EXPECT_EQ(ZuvozaVuv3::NotifyCorrection("lp(1)", 1, 0.5f, &spinBox), 0);
    ZuvozaVuv3::UnRegisterSLImageShowModeUpdateListener(&show);
    ZuvozaVuv3::UnRegisterImportUpdateListener(&import);
    ZuvozaVuv3::UnRegisterCorrectionUpdateListener(&correction);
}

TEST(Facade, ImageListenersIgnoreTheirKey)
{
    StrictMock<MockImage> image;
    EXPECT_EQ(ZuvozaVuv3::RegisterImageUpdateListener("HHH", &image), 0);
    // Removal under a key other than the registered one still succeeds, because the listener is
    // found by its pointer.
    EXPECT_EQ(ZuvozaVuv3::UnRegisterImageUpdateListener("other", &image), 0);
}

TEST(Facade, LogWritersForwardOnlyMarkedLines)
{
    StrictMock<MockLogger> logger;
    ZuvozaVuv3::RegisterLoggerUpdateListener(&logger);
    EXPECT_CALL(logger, OnUpdate("TreeItem", "Info", Text("shown")));
    // The last argument decides: 1 forwards the line, 0 does not. A forwarded second line would
    // match no expectation and fail the test.
    EXPECT_EQ(ZuvozaVuv3::VLogInfo("TreeItem", "shown", 1), 0);
    EXPECT_EQ(ZuvozaVuv3::VLogError("TreeItem", "file only", 0), 0);
    ZuvozaVuv3::UnRegisterLoggerUpdateListener(&logger);
}

TEST(Facade, SettingsLayoutAndLanguage)
{
    MockLayout layout;
    MockLang lang;
    ZuvozaVuv3::RegisterLayoutUpdateListener(&layout);
    ZuvozaVuv3::RegisterLangUpdateListener(&lang);
    EXPECT_CALL(layout, OnUpdate(ZuvozaVuv3::LAYOUT_16));
    EXPECT_CALL(lang, OnUpdate("Chinese"));
    EXPECT_EQ(ZuvozaVuv3::SetImgLayout(ZuvozaVuv3::LAYOUT_16), 0);
    EXPECT_EQ(ZuvozaVuv3::GetImgLayout(), ZuvozaVuv3::LAYOUT_16);
    EXPECT_EQ(ZuvozaVuv3::SetLang("Chinese"), 0);
    EXPECT_EQ(ZuvozaVuv3::GetLang(), "Chinese");
    ZuvozaVuv3::UnRegisterLayoutUpdateListener(&layout);
    ZuvozaVuv3::UnRegisterLangUpdateListener(&lang);

    // This read has to come before the write, as it checks the starting value. Number 24 is
    // accepted for writing, while 34 below is refused with -1.
    EXPECT_EQ(ZuvozaVuv3::GetParamterInfo(static_cast<ZuvozaVuv3::PARAMETER_INFO>(24)), "0");
    EXPECT_EQ(ZuvozaVuv3::SetParamterInfo(static_cast<ZuvozaVuv3::PARAMETER_INFO>(24), "2"), 0);
    EXPECT_EQ(ZuvozaVuv3::GetParamterInfo(static_cast<ZuvozaVuv3::PARAMETER_INFO>(24)), "2");
    EXPECT_EQ(ZuvozaVuv3::SetParamterInfo(static_cast<ZuvozaVuv3::PARAMETER_INFO>(34), "2"), -1);
}

TEST(Facade, InertFunctions)
{
    EXPECT_EQ(ZuvozaVuv3::SetImgZoom("cam", 2.0), 0);
    EXPECT_EQ(ZuvozaVuv3::SetDefaultLoadMode(1), -1);
    EXPECT_EQ(ZuvozaVuv3::GetDefaultLoadMode(), -1);
}

} // namespace
