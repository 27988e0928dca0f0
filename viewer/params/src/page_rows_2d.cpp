// Rows of the area-scan camera tabs.
#include "page_rows.h"

#include <cstring>

namespace paramwnd {
namespace {

using S = RowSource;

// Initializers are positional, in the order of RowSpec's fields. A row that ends after the Chinese
// description gets flags 0, so the real-time timer leaves it alone. An Alternatives row must carry
// the first name of one of the lists at the end of this file: "Gain" finds its list, "GainRaw"
// would find nothing.
constexpr RowSpec kCommonRows[] = {
    { S::Node, "AcquisitionFrameRateEnable", "AcquisitionFrameRateEnable", "使能采集帧率控制",
        "Enables manual control of the camera frame rate.", "使能手动控制相机的帧率。" },
    { S::Node, "ResultingFrameRate", "ResultingFrameRate", "实际帧速率(结果帧率)",
        "Indicates the 'absolute' value of the maximum allowed acquisition frame rate.The 'absolute' value is a float "
        "value.（indicates the maximum allowed acquisition frame rate in frames per second given the current settings "
        "for the area of interest, exposure time, and bandwidth.)",
        "表示允许的最大获取帧速率的“绝对值”。“绝对值”是一个浮点值。表示在给定感兴趣区域、曝光时间和带宽的当前设置下，允"
        "许的"
        "最大采集帧速率(以帧每秒为单位)。）",
        RealTime },
    { S::Alternatives, "AcquisitionFrameRate", "Acquisition Frame Rate", "采集帧率控制",
        "Controls the acquisition rate (in Hertz) at which the frames are captured.",
        "控制抓取帧的采集频率。(以赫兹为单位)。" },
    { S::Node, "ExposureAuto", "Exposure Auto", "自动曝光",
        "Sets the automatic exposure mode when Exposure Mode is Timed.", "设置定时曝光模式时的自动曝光模式。",
        RealTime },
    { S::Alternatives, "ExposureTime", "Exposure Time(us)", "曝光时间(us)",
        "Exposure time in us when Exposure Mode is Timed.", "曝光模式定时下的曝光时间。", RealTime },
    { S::Node, "GainAuto", "Gain Auto", "自动增益", "Sets the automatic gain control (AGC) mode.",
        "设置自动增益控制(AGC)模式。" },
    { S::Alternatives, "Gain", "Gain", "增益(dB)", "Gain applied to the image in dB.", "应用于图像的增益，单位为dB。" },
};

// Only the enable switch goes by alternative names. "Gamma" is a different feature taken by its
// exact name, and since names are compared whole it can't pick up the "GammaEnable" list.
constexpr RowSpec kIspRows[] = {
    { S::Alternatives, "GammaEnable", "Gamma Enable", "伽马矫正使能", "Enables/Disables Gamma correction.",
        "作为 使能/禁用 伽马校正。" },
    { S::Node, "Gamma", "Gamma", "伽马矫正", "Controls the gamma correction of pixel intensity.",
        "控制像素强度的伽马校正。" },
    { S::Node, "Brightness", "Brightness", "亮度", "Set image brightness.", "此值设置选定的亮度控制。" },
    { S::Node, "Contrast", "Contrast", "对比度", "Set image contrast.", "此值设置图像对比度。" },
};

// Long texts are split into adjacent literals that the compiler joins into one string. A comma
// between the pieces of the last description would start a new field, and text doesn't convert to
// the unsigned flags, so the build would fail.
constexpr RowSpec kTransportRows[] = {
    { S::Node, "GevSCPSPacketSize", "GEV SCPS Packet Size", "GEV SCPS数据包大小",
        "Specifies the stream packet size (in bytes) to send on this channel.",
        "指定要在此通道上发送的流数据包大小(字节)" },
    { S::Node, "GevSCPD", "GEV SCPD", "SCPD包间延迟",
        "Indicates the delay (in timestamp counter unit) to insert between each packet for this stream channel. ",
        "在此流通道的每个数据包传输之间插入的延迟（以时间戳计数器为单位）。("
        "如果应用程序或网络基础设施无法跟上来自设备的数据包，"
        "则可以将其用作粗糙的流控制机制)" },
};

// Each group holds a span over its row array, not a copy, so the arrays must live as long as the
// groups; at namespace scope they last for the whole program. The span takes its length from the
// array, here 7, 4 and 2 rows, so adding a row needs no count changed elsewhere.
constexpr GroupSpec kCommonGroups[] = {
    { "Common Attribute", "常用属性", kCommonRows },
    { "ISP", "ISP", kIspRows },
    { "Transport Control", "传输控制", kTransportRows },
};

// TriggerSelector decides which trigger the mode, source and delay features refer to, so their
// values can change when the selector does. The automatic software trigger's interval and switch
// are widgets of the page, found by widget name and not in the camera's node map, while
// TriggerSoftware is a camera feature.
constexpr RowSpec kAcquisitionRows[] = {
    { S::Node, "TriggerSelector", "TriggerSelector", "触发选择器", "Selects the type of trigger to configure.",
        "选择要配置的触发器类型。" },
    { S::Node, "TriggerMode", "TriggerMode", "触发模式", "Controls whether or not the selected trigger is active.",
        "控制所选触发器是否处于活动状态。" },
    { S::Node, "TriggerSource", "TriggerSource", "触发源",
        "Specifies the internal signal or physical input line to use as the trigger source. ",
        "指定用作触发源的内部信号或物理输入线路。" },
    { S::Node, "TriggerDelay", "TriggerDelay", "触发延时",
        "Specifies the delay (in us) to apply after the trigger reception before activating it.",
        "指定在激活触发接收之前要应用的延迟（以us为单位）。" },
    { S::Widget, "triggerInterval", "Software Trigger Auto Time(ms)", "自动软触发时间(ms)",
        "The automatic soft triggering time.", "自动软触发间隔时间。" },
    { S::Widget, "triggerSwitch", "Software Trigger Auto Enable", "自动软触发使能", "Automatically triggered enable.",
        "使能自动软触发" },
    { S::Node, "TriggerSoftware", "TriggerSoftware", "软触发",
        "Generates an internal trigger if Trigger Source is set to Software.",
        "如果触发器源设置为软件，则生成内部触发器" },
};

// LineSelector plays the same part here: the mode, source and debouncer time belong to the line it
// currently selects.
constexpr RowSpec kDigitalIoRows[] = {
    { S::Node, "LineSelector", "LineSelector", "线路选择器",
        "Selects the physical line (or pin) of the external device connector to configure.",
        "选择要配置的外部设备连接器的物理线（或管脚）。" },
    { S::Node, "LineMode", "LineMode", "线路模式",
        "Controls whether the physical Line is used to Input or Output a signal.",
        "控制物理线路是用于输入还是输出信号。" },
    { S::Node, "LineSource", "LineSource", "线路源",
        "Selects which internal acquisition or I/O source signal to output on the selected line.",
        "选择要在选定线路上输出的内部采集或I/O源信号。" },
    { S::Node, "LineDebouncerTime", "LineDebouncerTime", "线路防抖时间",
        "Sets the value of the selected line debouncer time in us.", "设置所选行去缓冲时间的值（us）。" },
};

constexpr GroupSpec kTriggerGroups[] = {
    { "Acquisition Control", "采集控制", kAcquisitionRows },
    { "Digital IO Control", "数字IO控制", kDigitalIoRows },
};

// Width, Height and the offsets are the camera's own features, while the rows whose names begin
// with "draw" are page widgets, so a region being drawn is kept in separate rows from the one the
// device holds. resetImageSize is the one row in these tables with NoClick: clicking it leaves the
// description shown before.
constexpr RowSpec kImageFormatRows[] = {
    { S::Node, "PixelFormat", "PixelFormat", "像素格式", "Format of the pixel data.", "像素数据的格式。" },
    { S::Widget, "drawRoi", "DrawRoi", "绘制ROI", "Used to draw images of regions of interest.",
        "用于绘制感兴趣区域的图像。" },
    { S::Node, "Width", "Width", "宽度", "Width of the image provided by the device (in pixels).",
        "设备提供的图像宽度（像素）。（将作为ROI 区域横向的分辨率）" },
    { S::Node, "Height", "Height", "高度", "Height of the image provided by the device (in pixels).",
        "设备提供的图像高度（像素）。（将作为ROI 区域纵向的分辨率）" },
    { S::Node, "OffsetX", "OffsetX", "X偏移",
        "Horizontal offset from the origin to the region of interest (in pixels).",
        "从原点到感兴趣区域的水平偏移量(以像素为单位)。（ROI 区域左上角起点位置的横坐标）" },
    { S::Node, "OffsetY", "OffsetY", "Y偏移", "Vertical offset from the origin to the region of interest (in pixels).",
        "从原点到感兴趣区域的垂直偏移量(以像素为单位)。（ROI 区域左上角起点位置的纵坐标）" },
    { S::Widget, "drawWidth", "Draw-Width", "绘制-宽度", "", "" },
    { S::Widget, "drawHeight", "Draw-Height", "绘制-高度", "", "" },
    { S::Widget, "drawOffsetX", "Draw-OffsetX", "绘制-X偏移", "", "" },
    { S::Widget, "drawOffsetY", "Draw-OffsetY", "绘制-Y偏移", "", "" },
    { S::Widget, "roiEffective", "ROIEffective", "ROI生效", "ROIEffective", "ROI生效" },
    { S::Widget, "resetImageSize", "Restore Image Size", "恢复至最大画幅", "Restore to maximum format.",
        "恢复至最大画幅。", NoClick },
    { S::Node, "ReverseX", "ReverseX", "水平翻转",
        "Flip horizontally the image sent by the device. The AOI is applied after the flip.",
        "水平翻转设备发送的图像。翻转后应用感兴趣区域。" },
    { S::Node, "ReverseY", "ReverseY", "垂直翻转",
        "Flip vertically the image sent by the device. The AOI is applied after the flipping.",
        "垂直翻转设备发送的图像。翻转后应用感兴趣区域。" },
};

// Loading goes through a widget of the page, whereas saving and the start-up choice are tied
// directly to the camera's features. Load and save both act on the set chosen in UserSetSelector.
constexpr RowSpec kUserSetRows[] = {
    { S::Node, "UserSetSelector", "UserSetSelector", "用户选择器",
        "Selects the feature User Set to load, save or configure.(Default User Set is read-only and cannot be "
        "modified.)",
        "选择要加载、保存或配置的功能用户集。(默认用户集是只读的，不能修改)" },
    { S::Widget, "userSetLoad", "UserSetLoad", "加载",
        "Loads the User Set specified by UserSetSelector to the device and makes it active.",
        "将UserSetSelector指定的用户设置加载到设备并使其激活。" },
    { S::Node, "UserSetSave", "UserSetSave", "保存",
        "Save the User Set specified by UserSetSelector to the non-volatile memory of the device.",
        "将UserSetSelector指定的用户设置保存到设备的非易失性存储器中。" },
    { S::Node, "UserSetDefault", "UserSetDefault", "启动配置",
        "Selects the feature User Set to load and make active by default when the device is reset.",
        "选择要加载的功能“用户设置”，并在设备重置时默认激活该功能。" },
};

constexpr GroupSpec kAdvancedGroups[] = {
    { "Image Format", "图像格式", kImageFormatRows },
    { "UserSet Control", "用户集控制", kUserSetRows },
};

// The first name in a list has two roles: it is the key a row is matched by and the first name to
// try on the device. Reordering a list therefore changes both, and the key must stay equal to the
// name in the row.
constexpr const char* kExposureNames[] = { "ExposureTime", "ExposureTimeAbs", "ExposureTimeRaw" };
constexpr const char* kGammaNames[] = { "GammaEnable", "EnableGamma" };
constexpr const char* kGainNames[] = { "Gain", "GainAbs", "GainRaw" };
constexpr const char* kTriggerDelayNames[] = { "TriggerDelay", "TriggerDelayAbs", "TriggerDelayRaw" };
constexpr const char* kFrameRateNames[]
    = { "AcquisitionFrameRate", "AcquisitionFrameRateAbs", "AcquisitionFrameRateRaw" };
// The lists differ in length, two names or three, so each is kept as a span with its own size; a
// plain two-dimensional array would pad the short one with null pointers. A new list takes effect
// only once it is added here. The order of the lists doesn't matter, as no two share a first name.
constexpr std::span<const char* const> kAlternatives[]
    = { kExposureNames, kGammaNames, kGainNames, kTriggerDelayNames, kFrameRateNames };

} // namespace

// A const at namespace scope is private to its source file unless declared extern before, so these
// three definitions rely on the declarations in page_rows.h to be visible to other files. Their
// initial values are constants, so they are ready before any dynamic initialization runs.
const std::span<const GroupSpec> kCommonTab2D = kCommonGroups;
const std::span<const GroupSpec> kTriggerTab2D = kTriggerGroups;
const std::span<const GroupSpec> kAdvancedTab2D = kAdvancedGroups;

// The name must not be null, as strcmp reads it at once. The result points into the static tables
// above, so callers may keep it without copying.
std::span<const char* const> alternativeNames(const char* name)
{
    // Only the first name of each list is compared: "ExposureTime" returns all three exposure
    // names, but "ExposureTimeAbs" matches nothing. front() needs a non-empty list, which each of
    // the five is.
    for (auto names : kAlternatives)
        if (std::strcmp(names.front(), name) == 0)
            return names;
    // Reached for a name such as "Width" that heads no list; the empty span is a normal answer,
    // not an error.
    return {};
}

} // namespace paramwnd
