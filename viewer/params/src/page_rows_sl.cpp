// Rows of the structured-light camera tabs.
#include "page_rows.h"

namespace paramwnd {
namespace {

using S = RowSource;

// The software trigger is a Node row here, bound directly to TriggerSoftware. The line-profile
// table uses a Widget row for it, since its handler has to switch TriggerSelector around the
// command.
constexpr RowSpec kTriggerControlRows[] = {
    { S::Node, "AcquisitionMode", "AcquisitionMode", "触发模式选择", "", "" },
    { S::Node, "TriggerSoftware", "TriggerSoftware", "生成软触发", "", "" },
};

// "grabOutput" and "showType" are keys of controls, not camera features, so the page has to have
// both controls ready before it builds this tab.
constexpr RowSpec kImageControlRows[] = {
    { S::Node, "SensorMethod", "SensorMethod", "光机选择", "", "" },
    { S::Widget, "grabOutput", "2D Acquisition Output", "2D采集输出", "", "" },
    { S::Widget, "showType", "2D Image Show", "2D采集显示", "", "" },
    // The devices name the feature with one n.
    { S::Node, "Bining", "Binning", "Binning", "", "" },
};

// The order of the groups is the order of the pages in the tool box.
constexpr GroupSpec kShootGroups[] = {
    { "Trigger Control", "触发控制", kTriggerControlRows },
    { "Image Control", "图像控制", kImageControlRows },
};

// For each of the three light sources the selector comes first, then mode and value. The sensor's
// gain and exposure follow, as they affect brightness whichever light is used.
constexpr RowSpec kBrightnessRows[] = {
    { S::Node, "Light1Selector", "Light1Selector", "光源1选择", "", "" },
    { S::Node, "Light1Mode", "Light1Mode", "光源1模式", "", "" },
    { S::Node, "Light1Value", "Light1Value", "光源1值", "", "" },
    { S::Node, "Light2Selector", "Light2Selector", "光源2选择", "", "" },
    { S::Node, "Light2Mode", "Light2Mode", "光源2模式", "", "" },
    { S::Node, "Light2Value", "Light2Value", "光源2值", "", "" },
    { S::Node, "Light3Selector", "Light3Selector", "光源3选择", "", "" },
    { S::Node, "Light3Mode", "Light3Mode", "光源3模式", "", "" },
    { S::Node, "Light3Value", "Light3Value", "光源3值", "", "" },
    { S::Node, "SensorGain", "SensorGain", "增益", "", "" },
    { S::Node, "SensorExposure", "SensorExposure", "曝光时间", "", "" },
};

// "High" is used in two senses, as the Chinese labels show: in HighFilteringThreshold it stands
// for height, whereas HighTruncation and LowTruncation are the upper and lower limits of the
// height cut.
constexpr RowSpec kImageProcessRows[] = {
    { S::Node, "Contrast", "Contrast", "对比度", "", "" },
    { S::Node, "Modulation", "Modulation", "调制度", "", "" },
    { S::Node, "LowBrightness", "LowBrightness", "低亮度", "", "" },
    { S::Node, "HighBrightness", "HighBrightness", "高亮度", "", "" },
    { S::Node, "FilterThreshold", "FilterThreshold", "滤波核阈值", "", "" },
    { S::Node, "HighFilteringThreshold", "HighFilteringThreshold", "高度过滤阈值", "", "" },
    { S::Node, "Radius", "Radius", "搜索半径", "", "" },
    { S::Node, "Neighborhoods", "Neighborhoods", "邻域数量", "", "" },
    { S::Node, "FillThreshold", "FillThreshold", "填充阈值", "", "" },
    { S::Node, "Denoising", "Denoising", "是否开启去噪功能", "", "" },
    { S::Node, "HighTruncation", "HighTruncation", "高度截取高阈值", "", "" },
    { S::Node, "LowTruncation", "LowTruncation", "高度截取低阈值", "", "" },
};

// The titles double as m_groups keys, so a lookup has to use them letter for letter.
constexpr GroupSpec kImageGroups[] = {
    { "Brightness Control", "光亮控制", kBrightnessRows },
    { "Imgage Process", "图像处理", kImageProcessRows },
};

// Loading is again the one Widget row of the user set group; the selector, saving and the start-up
// default are bound to their nodes.
constexpr RowSpec kUserControlRows[] = {
    { S::Node, "UserSetSelector", "UserSetSelector", "参数方案选择", "", "" },
    { S::Widget, "userSetLoad", "UserSetLoad", "参数加载",
        "Loads the User Set specified by UserSetSelector to the device and makes it active.",
        "将UserSetSelector指定的用户设置加载到设备并使其激活。" },
    { S::Node, "UserSetSave", "UserSetSave", "参数保存", "", "" },
    { S::Node, "UserSetDefault", "UserSetDefault", "启动配置", "", "" },
};

// A single group is still kept in an array, because the exported span is formed from one.
constexpr GroupSpec kAdvancedGroups[] = {
    { "User Control", "用户控制", kUserControlRows },
};

} // namespace

// As with the line-profile tabs, these spans refer to the static tables and need an extern
// declaration to be visible outside this file.
const std::span<const GroupSpec> kShootTabSL = kShootGroups;
// This views the kImageGroups of this file, not the table of that name for line-profile cameras.
const std::span<const GroupSpec> kImageTabSL = kImageGroups;
// The span has one element, so the tab gets a single page.
const std::span<const GroupSpec> kAdvancedTabSL = kAdvancedGroups;

} // namespace paramwnd
