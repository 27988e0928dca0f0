// gmock listeners for every interface the tests notify.
#pragma once

#include "viewerlogic/listener_interfaces.h"

#include <gmock/gmock.h>

namespace viewerlogic::testing {

// Stands in for the listeners that the viewer logic notifies. Each struct overrides OnUpdate of
// one interface with a gmock method, so a test sets EXPECT_CALL on it, hands it over as that
// interface and lets gmock check the arguments. The structs add no state and do not depend on one
// another. Because of the override specifier, a changed parameter list in an interface stops the
// build here instead of leaving a mock that is never called.
struct MockTLType : ZuvozaVuv3::ITLTypeUpdate {
    MOCK_METHOD(void, OnUpdate, (unsigned long long), (override));
};
struct MockDeviceList : ZuvozaVuv3::IDeviceListUpdate {
    MOCK_METHOD(void, OnUpdate, (int, std::vector<std::string>, std::vector<std::string>), (override));
};
struct MockFocus : ZuvozaVuv3::IFocusUpdate {
    MOCK_METHOD(void, OnUpdate, (ZuvozaVuv3::FOCUS_TYPE, std::string), (override));
};
struct MockLayout : ZuvozaVuv3::ILayoutUpdate {
    MOCK_METHOD(void, OnUpdate, (ZuvozaVuv3::LAYOUT_TYPE), (override));
};
struct MockImage : ZuvozaVuv3::IImageUpdate {
    MOCK_METHOD(void, OnUpdate, (std::string, void*, int, int), (override));
};
struct MockImageMode : ZuvozaVuv3::IImageModeUpdate {
    MOCK_METHOD(void, OnUpdate, (std::string, int), (override));
};
struct MockShowMode : ZuvozaVuv3::ISLImageShowModeUpdate {
    MOCK_METHOD(void, OnUpdate, (std::string, int), (override));
};
struct MockAcqStatistic : ZuvozaVuv3::IAcqStatisticUpdate {
    MOCK_METHOD(void, OnUpdate, (std::string, bool), (override));
};
struct MockTimerNode : ZuvozaVuv3::ITimerNodeUpdate {
    MOCK_METHOD(void, OnUpdate, (std::string, std::string, std::string), (override));
};
struct MockImport : ZuvozaVuv3::IImportUpdate {
    MOCK_METHOD(void, OnUpdate, (std::string), (override));
};
struct MockLogger : ZuvozaVuv3::ILoggerUpdate {
    MOCK_METHOD(void, OnUpdate, (std::string, std::string, std::string&), (override));
};
// Counted from 0, arguments 6 and 7 are references, so an action such as SetArgReferee<6> can
// write an answer back to the notifier.
struct MockROI : ZuvozaVuv3::IROIDrawUpdate {
    MOCK_METHOD(void, OnUpdate, (std::string, int, int, int, int, int, int&, bool&, int, int), (override));
};
struct MockCorrection : ZuvozaVuv3::ICorrectionUpdate {
    MOCK_METHOD(void, OnUpdate, (std::string, int, float, void*), (override));
};
struct MockLang : ZuvozaVuv3::ILangUpdate {
    MOCK_METHOD(void, OnUpdate, (std::string), (override));
};
struct MockCameraId : ZuvozaVuv3::ICameraIdUpdate {
    MOCK_METHOD(void, OnUpdate, (std::string&, std::string&), (override));
};

// A matcher for the text parameters that listeners take by reference.
inline auto Text(const std::string& text)
{
    // Eq keeps its own copy of the text and fits a std::string& parameter, which a bare string
    // literal cannot match.
    return ::testing::Eq(text);
}

} // namespace viewerlogic::testing
