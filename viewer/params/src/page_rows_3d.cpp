// Rows of the line-profile camera tabs.
#include "page_rows.h"

namespace paramwnd {
namespace {

using S = RowSource;

// A row gives its source, a name, the English and Chinese labels, the English and Chinese
// descriptions, and optional flags; buildTab turns it into one ToolPageWidgetItem. The name of a
// Node row is looked up in the camera's node map, while the name of a Widget row is the key of a
// control the page makes itself. The name is also the row's key in m_rows, so a rename here has to
// be carried over to the m_rows.value lookups. triggerSettingTabInit fetches "triggerSource" and
// "softwareTrigger" that way, because onFrameTriggerModeChanged hides both rows unless external
// triggering is chosen.
constexpr RowSpec kTriggerSettingRows[] = {
    { S::Widget, "frameTriggerMode", "FrameTriggerMode", "帧触发模式",
        "intrigger: According to the frame trigger period and frame trigger delay, the camera internal clock gives a "
        "pulse signal to trigger.\nextrigger: When external trigger is selected, wait for the external trigger signal "
        "to start image collection.When the frame number of image collection is equal to the set frame number, the "
        "sensor stops the current collectiontaskand waits for the next external input trigger signal to activate the "
        "collection again.",
        "内部触发：根据帧触发周期和帧触发延时，由相机内部时钟给出脉冲信号进行触发。\n外部触发：选择外部触发时，等待外部"
        "触发信号开始"
        "采集图像，当图像采集的帧数等于设定的采集帧数时，传感器停止当前采集任务，等待下一个外部输入触发信号激活重新开始"
        "采集。" },
    { S::Widget, "triggerSource", "TriggerSource", "触发源",
        "Select Line1, Line2, Software input source for frame trigger.",
        "选择项Line1、Line2、Software输入源进行帧触发。" },
    { S::Widget, "softwareTrigger", "TriggerSoftware", "生成软触发", "Click to generate a soft signal.",
        "单击生成一个软信号。" },
};

// The mode row is a Widget row because one choice writes several features in order, see
// onLineScanModeChanged. That handler shows AcquisitionLineRate for "Continuous" and the three
// encoder rows for "Encoder"; these four switched rows are the ones flagged KeepShown.
// triggerSettingTabInit keeps pointers to the four and uses them directly, so they have to stay in
// this table under these names.
constexpr RowSpec kLineScanRows[] = {
    { S::Widget, "lineScanMode", "TriggerMode", "行扫描模式",
        "Continuous: Automatically activates and triggers according to the time, and continuously performs "
        "sampling.\nEncoder: The pulse signal through the encoder input terminal is used as the trigger signal, and "
        "the "
        "trigger is activated at any time to perform sampling.",
        "时间间隔触发：根据时间自动连续激活触发，持续执行采样。\n编码器触发：通过编码器输入端子的脉冲信号作为触发信号，"
        "在任意计时激活"
        "触发，执行采样。" },
    { S::Node, "AcquisitionLineRate", "AcquisitionLineRate", "扫描速度(Hz)",
        "Setting the trigger mode to time interval activates the row trigger frequency based on the frequency set by "
        "the "
        "scan speed.",
        "设置触发模式为时间间隔时，根据扫描速度设定的频率激活行触发的频率。", KeepShown },
    { S::Node, "EncoderDivider", "EncoderDivider", "编码器分割(次/行)",
        "Set the input parameters according to the sensor X-axis data interval and the encoder pulse signal meter "
        "value, and adjust the sample contour display 1:1.When the encoder output speed is too fast, it can be "
        "activated after setting the interval.",
        "根据传感器X轴数据间隔和编码器脉冲信号计数值设定输入参数，调整样件轮廓显示1：1。编码器输出速度过快时，可以在设"
        "置间隔后激活"
        "触发。",
        KeepShown },
    { S::Node, "EncoderOutputMode", "EncoderOutputMode", "编码器模式",
        "Triggered by connecting the encoder to match the motion mechanism, encoder trigger supports five modes.",
        "通过连接编码器进行触发，从而与运动机构相匹配，编码器触发支持五种模式。", KeepShown },
    { S::Node, "EncoderMode", "EncoderMode", "编码器输入模式", "",
        "根据使用的编码器，从以下选项中选择：2相4递增、2相2递增和2相1递增。", KeepShown },
};

// Both rows are bound straight to camera nodes. The handlers in pages_3d.cpp do not refer to them,
// so they can be moved or relabelled freely as long as the names still match the nodes.
constexpr RowSpec kEndFrameRows[] = {
    { S::Node, "EndFrameMode", "EndFrameMode", "帧结束模式", "", "" },
    { S::Node, "AcquisitionLineCount", "AcquisitionLineCount", "采集总行数",
        "Set the total number of rows collected in the current capture screen.", "设定当前采集画面总共采集的总行数。" },
};

// The labels are not the names of the features behind these rows. Choosing a data source writes
// DepthDataType, and choosing a batch mode writes BatchNumber as 100, 400 or 800.
constexpr RowSpec kAdvanceSettingRows[] = {
    { S::Widget, "acqDataSource", "AcqDataSource", "采集数据源", "", "" },
    { S::Widget, "batchMode", "BatchTransmitMode", "批处理传输模式", "", "" },
};

// Groups become pages of the tool box in the order given here. The English title is also the key
// under which buildTab files the page in m_groups, so titles have to differ across the tabs of one
// camera page, or a later group replaces an earlier one in that lookup.
constexpr GroupSpec kTriggerGroups[] = {
    { "Trigger Setting", "触发设置", kTriggerSettingRows },
    { "Line Scan Mode", "行扫描模式", kLineScanRows },
    { "End Frame Setting", "帧结束设置", kEndFrameRows },
    { "Advance Setting", "高级设置", kAdvanceSettingRows },
};

// The mask keys count from 1 while the camera's mask names count from 0: "mask1" belongs to the
// switch with region id 1 and drives ImageMasker0, and "mask3" has region id 3 and drives
// ImageMasker2. imageSettingTabInit registers no control for "shieldCaption", so that row serves
// as a heading, and the two leading spaces in the mask labels indent them below it.
constexpr RowSpec kGrabRangeRows[] = {
    { S::Node, "ReverseX", "ReverseX", "X方向镜像",
        "Select On or off to mirror the captured contour in the X-direction.",
        "选择打开或关闭，采集的轮廓进行X方向镜像。" },
    { S::Widget, "measureRange", "GrabRangeCompression", "采集范围压缩",
        "The measurement range can be customized according to ROI, and the selected camera only captures images within "
        "the current range.",
        "可根据ROI自定义选择测量范围，选择后相机只采集当前范围内图像。" },
    { S::Widget, "shieldCaption", "ShieldAreaSetting", "屏蔽区域设置",
        "The shielding area is set by ROI on the shooting image, so that the stray lightreceived by the shooting "
        "element is invalid, thus eliminating the influence of stray light.",
        "在拍摄图像上通过ROI设定屏蔽区域，使拍摄元件接收到的杂散光失效，从而消除杂散光的影响。" },
    { S::Widget, "mask1", "  Mask1", "  Mask1", "", "" },
    { S::Widget, "mask2", "  Mask2", "  Mask2", "", "" },
    { S::Widget, "mask3", "  Mask3", "  Mask3", "", "" },
};

// These rows deal with how the viewer displays the data: their handlers store the choice with
// SetCameraInfo instead of writing a camera feature. The labels ZUpSizeInfo and ZDownSizeInfo are
// also features, but those are read just to find the limits of the two spin boxes; the chosen
// limits stay in the viewer logic.
constexpr RowSpec kShow3DRows[] = {
    { S::Widget, "grayImage", "IntensityEnable", "灰度图显示",
        "Select Open or close to display the captured grayscale image.", "选择打开或关闭，显示采集的灰度图像。" },
    { S::Widget, "contourSpacer", "ContourSpacer", "3D轮廓显示间距",
        "Set the display interval between rows in the Y direction of the 3D point cloud image.The correct 3D display "
        "can "
        "be achieved by setting the actual acquisition interval.",
        "设置3D点云图Y方向行与行之间的显示间隔。根据实际采集间隔设置可实现正确3D显示。" },
    { S::Widget, "zRangeAuto", "Z Range", "Z方向显示调节范围",
        "Automatically adjust the size of the image Z direction display range", "自动调节图像Z方向显示范围大小" },
    { S::Widget, "zUp", "ZUpSizeInfo", "最大值",
        "Displays the maximum value of the Z-direction display adjustment range.", "显示Z方向显示调节范围的最大值。" },
    { S::Widget, "zDown", "ZDownSizeInfo", "最小值",
        "Displays the minimum value of the Z-direction display adjustment range.", "显示Z方向显示调节范围的最小值。" },
    { S::Widget, "samplingRate", "Sampling Rate", "采样率",
        "Set the data sampling rate and select values 1, 2, 4, 8 to reduce the number of rows or columns of the camera "
        "used to capture the laser profile The amount, thereby reducing the resolution.",
        "设定数据采样率，选取值1、2、4、8可减少用于采集激光轮廓的相机的行或列的数量，从而降低分辨率。" },
};

// page_rows_sl.cpp has a table of the same name. Both sit in unnamed namespaces and so do not
// clash; the exported spans are what tell them apart.
constexpr GroupSpec kImageGroups[] = {
    { "Grab Range Setting", "采集范围设置", kGrabRangeRows },
    { "3D Show", "3D显示", kShow3DRows },
};

// The sensitivity row looks up the node SensingMode although its label says HDR, so the first
// string is the one to keep in step with the camera. In "Manual" laser adjustment
// onLaserAdjustModeChanged shows Lasersetting and hides the two bounds, and in the other mode it
// does the reverse. These three rows carry KeepShown, and contourSettingTabInit fetches them by
// name, so the lower-case "s" in Lasersetting has to match there too.
constexpr RowSpec kImageProcessingRows[] = {
    { S::Node, "SensingMode", "HDR", "HDR功能",
        "According to the object, select the sensitivity characteristics of the shooting element from the high "
        "precision and high dynamic range.",
        "根据对象物体，从高精度、高动态范围中选择拍摄元件的感光灵敏度特性。" },
    { S::Node, "ExposureTime", "ExposureTime", "曝光时间(us)",
        "Sets the maximum exposure time of the shooting element in microseconds.",
        "设定拍摄元件的最长曝光时间，单位为微秒。" },
    { S::Widget, "laserAdjustMode", "LaserAdjustMode", "自动光亮控制",
        "Set the brightness value or adjustment range, which is determined by the combination of laser light amount "
        "and exposure time, and choose Auto or Manual.",
        "设定亮度的取值或调整范围，该范围由激光光量和曝光时间的组合决定，选择为自动（Auto）或者手动（Manual）。" },
    { S::Node, "LowerBound", "LowerBound", "下限值", "Set the brightness value or lower limit of the adjustment range.",
        "设定亮度的取值或调整范围的下限值。", KeepShown },
    { S::Node, "UpperBound", "UpperBound", "上限值", "Set the brightness value or upper limit of the adjustment range.",
        "设定亮度的取值或调整范围的上限值。", KeepShown },
    { S::Node, "Lasersetting", "Lasersetting", "亮度", "Adjust intensity value.", "调节亮度值。", KeepShown },
};

// All six rows take their control from a camera node and no handler in pages_3d.cpp looks them up.
// Adding, removing or reordering rows here therefore needs no change elsewhere.
constexpr RowSpec kContourProcessingRows[] = {
    { S::Node, "InvalidPointNum", "InvalidPointNum", "无效数据补间点数",
        "The main missing contour data is considered undetectable due to too much or not enough light.",
        "主要补缺因光量过多或者不足而被视为无法检测出的轮廓数据。" },
    { S::Node, "Threshold", "Threshold", "峰值灵敏度",
        "Set the \"detection difficulty\" for detecting the peak value of each X coordinate when converting image data "
        "to contour data. The larger the value, the lower the sensitivity and the less easy it is to detect the peak "
        "value.",
        "设定从图像数据转换为轮廓数据时，检测各X坐标的峰值的“检测难易度”，数值越大，灵敏度越低，越不容易检测到峰值。" },
    { S::Node, "LaserWidthLower", "LaserWidthLower", "最小峰值宽度过滤器", "", "" },
    { S::Node, "LaserWidthUpper", "LaserWidthUpper", "最大峰值宽度过滤器", "", "" },
    { S::Node, "ExtractionMode", "ExtractionMode", "选择峰值",
        "It means that when there are multiple peaks on the same X coordinate, a certain peak is selected.\nMaximum: "
        "Maximum peak.\nNear : The peak value of the nearest end(near the sensing head).\nFar : The peak value of the "
        "farthest end(far the sensing head).",
        "是指在同一 X 坐标上存在多个峰值时，选择采用某一峰值。\n标准：最大的峰值。 "
        "\n近端：最近端（传感头近端）的峰值。\n远端：最远端"
        "（传感头远端）的峰值。 " },
    { S::Node, "ContinuousMode", "ContinuousMode", "连续模式", "", "" },
};

// The average and median texts are each shared by an X-direction and a Y-direction row of
// kFilterRows, so a change of wording reaches both directions.
constexpr const char* kAverageEn = "Apply moving window averaging to reduce random interference. ";
constexpr const char* kAverageZh = "应用移动窗口取平均来降低随机干扰。";
// The window sizes listed in the text are wording and set no limits; the control itself is bound
// to the node.
constexpr const char* kMedianEn
    = "Replaces the value of the data point with the median value within the specified window in which the data point "
      "is located.Apply the median filter to the contour, set the range to [OFF,3,5,7,9].";
constexpr const char* kMedianZh
    = "将数据点的值替换为该数据点所在的指定窗口内的中值。对轮廓应用中值过滤器，设定范围为 [OFF,3,5,7,9]。";

// The first two rows smooth along X and the two TimeAxis rows along Y, that is, from one scanned
// line to the next. The feature names abbreviate differently ("MidFilterWinLen" but
// "TimeAxisMedFltWinLen") and are looked up exactly as written, so they must not be made uniform.
constexpr RowSpec kFilterRows[] = {
    { S::Node, "AvgFilterWinLen", "AvgFilterWinLen", "X方向平滑值", kAverageEn, kAverageZh },
    { S::Node, "MidFilterWinLen", "MidFilterWinLen", "X方向中间值", kMedianEn, kMedianZh },
    { S::Node, "TimeAxisAvgFltWinLen", "TimeAxisAvgFltWinLen", "Y方向平滑值", kAverageEn, kAverageZh },
    { S::Node, "TimeAxisMedFltWinLen", "TimeAxisMedFltWinLen", "Y方向中间值", kMedianEn, kMedianZh },
};

// The laser adjustment rows are in the first of these groups, so switching between manual and
// automatic changes which rows that page shows and leaves the other two pages alone.
constexpr GroupSpec kContourGroups[] = {
    { "Image Processing", "图像处理", kImageProcessingRows },
    { "Contour Processing", "轮廓处理", kContourProcessingRows },
    { "Filter Setting", "过滤器处理", kFilterRows },
};

// The two offsets are plain nodes, while the corrections are Widget rows made of a spin box and a
// button. Tilt is entered as one angle but stored in the camera as the pair SinData and CosData,
// which a single node row could not express; height correction writes ZCoorScale.
constexpr RowSpec kCorrectRows[] = {
    { S::Node, "XCoorOffset", "XCoorOffset", "X方向偏移(mm)",
        "The sensor is set to adjust the image contour data to translate along the X-axis in millimeters.",
        "对传感器进行设置，调整图像轮廓数据沿 X 轴平移，单位为毫米。" },
    { S::Node, "ZCoorOffset", "ZCoorOffset", "Z方向偏移(mm)",
        "The sensor is set to adjust the image contour data to translate along the Z-axis in millimeters.",
        "对传感器进行设置，调整图像轮廓数据沿 Z 轴平移，单位为毫米。" },
    { S::Widget, "tiltCorrection", "TiltCorrection", "倾斜矫正",
        "Correct tilting errors in the X-axis direction caused by tilting of the sensing head Settings, object "
        "objects, "
        "or object object placement tables.",
        "矫正传感头设置、对象物体或对象物体放置台的倾斜引起的 X 轴方向的倾斜误差。" },
    { S::Widget, "heightCorrection", "HighCorrection", "高度矫正",
        "Correct height errors in the Z-axis direction caused by tilting of the sensing head Settings,object objects, "
        "or "
        "object object placement tables.",
        "矫正传感头设置、对象物体或对象物体放置台的倾斜引起的 Z 轴方向的高度误差。" },
};

// The selector comes first because loading and saving act on the user set it names. Loading is a
// Widget row, unlike saving: it can change features shown on other pages, so it needs a handler of
// its own. othersSettingTabInit keeps this row as m_userSetLoadItem.
constexpr RowSpec kSchemeRows[] = {
    { S::Node, "UserSetSelector", "UserSetSelector", "参数选择",
        "The selection of parameters for trigger Settings, shooting Settings, contour Settings, and remediation "
        "Settingsis saved to UserSet1, UserSet2, UserSet3, and UserSet4 in the options.",
        "触发设置、拍摄设置、轮廓设置、补正设置的参数选择保存到选项中的备份1、备份2、备份3、备份4中。" },
    { S::Widget, "userSetLoad", "UserSetLoad", "参数加载",
        "Loads the User Set specified by UserSetSelector to the device and makes it active.",
        "将UserSetSelector指定的用户设置加载到设备并使其激活。" },
    { S::Node, "UserSetSave", "UserSetSave", "参数保存", "Click the button to save the parameter Settings.",
        "点击按钮，保存参数的相关设置。" },
    { S::Node, "UserSetDefault", "UserSetDefault", "默认方案选择", "", "" },
};

// Both rows are bound to their nodes without a handler in pages_3d.cpp, so the laser can be
// switched independently of the brightness rows on the contour tab.
constexpr RowSpec kOtherSettingRows[] = {
    { S::Node, "LaserSwitch", "LaserSwitch", "激光",
        "Enable the button to turn on the laser; Turn off the button to turn off the laser.",
        "启用该按钮，打开激光；关闭该按钮，关闭激光。" },
    { S::Node, "LaserControlMode", "LaserControlMode", "自动激光控制",
        "AlwaysOn: When the camera is connected, the laser is enabled and steady on; \nAcqTrigger: The laser is "
        "enabled "
        "only during the collection process and turned off after the collection is complete.",
        "常亮：相机在连接状态时，激光启用并常亮；\n仅采集：激光仅在采集过程中启用，采集结束激光关闭。" },
};

constexpr GroupSpec kOthersGroups[] = {
    { "Supplement And Correct", "补正", kCorrectRows },
    { "Scheme Setting", "方案设置", kSchemeRows },
    { "Other Setting", "其他设置", kOtherSettingRows },
};

} // namespace

// The tables above are private to this file, and these spans are the way in. A span copies
// nothing; it stays valid because the tables have static storage and live as long as the program.
// A const object at namespace scope is local to its file unless it was declared extern first, so a
// new tab needs such a declaration as well.
const std::span<const GroupSpec> kTriggerTab3D = kTriggerGroups;
// imageSettingTabInit must have created its switches and spin boxes before it hands this span to
// buildTab.
const std::span<const GroupSpec> kImageTab3D = kImageGroups;
// contourSettingTabInit builds the third tool box from this span and then picks out the rows that
// depend on the laser mode.
const std::span<const GroupSpec> kContourTab3D = kContourGroups;
// This fills the fourth tool box, which the area-scan page does not use.
const std::span<const GroupSpec> kOthersTab3D = kOthersGroups;

} // namespace paramwnd
