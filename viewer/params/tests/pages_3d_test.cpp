// Line-profile pages over a fake viewer logic: the tab set by camera kind, trigger sequences, refresh from the
// camera, tilt correction, mask switches and display values.
#include "feature_map.h"
#include "guitest/screenshot.h"
#include "paramter_widget.h"
#include "state_buttons.h"
#include "tool_page_widget_item.h"
#include "ui_paramter_widget.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace paramwnd;
using namespace paramwnd_test;

namespace {

// Logs each register write as "name=value", so the order of a sequence shows.
class LoggingPort : public MemoryPort {
public:
    // Hands the write to MemoryPort first and then logs it. Only the four registers at addresses 0
    // to 12 are logged; a write to LaserAdjustMode at 16 goes through without a log entry.
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        MemoryPort::Write(buffer, address, length);
        uint32_t value = 0;
        // Copies at most four bytes over a zeroed value, so a shorter write cannot leave stray
        // bytes in the number. The bytes are taken as they lie, which fits registers declared
        // LittleEndian on a little-endian host.
        std::memcpy(&value, buffer, size_t(std::min<int64_t>(length, 4)));
        const char* names[] = { "selector", "mode", "source", "lineRateEnable" };
        // The address picks the name by whole registers: 8 / 4 = 2 gives "source", while 16 / 4 =
        // 4 is past the table and is skipped.
        if (address / 4 < 4)
            log->push_back(std::string(names[address / 4]) + "=" + std::to_string(value));
    }
    // Not owned. It must point at a live vector before a named register is written, so the fixture
    // sets it before it connects the port.
    std::vector<std::string>* log = nullptr;
};

// Builds an enumeration and the 4-byte register behind it, tied together by the name plus "Reg".
// Choosing an entry therefore reaches the port: with TriggerMode at address 4, choosing "On"
// writes 1 there and LoggingPort logs "mode=1". Addresses must lie 4 apart or the registers
// overlap.
std::string enumeration(const char* name, int address, std::vector<std::pair<const char*, int>> entries)
{
    std::string xml = std::string("<Enumeration Name=\"") + name + "\">";
    for (auto [entry, value] : entries)
        xml += std::string("<EnumEntry Name=\"") + entry + "\"><Value>" + std::to_string(value)
            + "</Value></EnumEntry>";
    return xml + "<pValue>" + name + "Reg</pValue></Enumeration><IntReg Name=\"" + name + "Reg\"><Address>"
        + std::to_string(address) + "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
        + "<Endianess>LittleEndian</Endianess></IntReg>\n";
}

// Describes the fake line-profile camera. The addresses 0, 4, 8 and 12 must keep the order of the
// names in LoggingPort::Write, or the logs carry wrong names. BatchNumber, the rates and the
// heights hold plain values in the map and have no register, so they never show in the register
// log. Without laserAdjust both the LaserAdjustMode node and its entry in Root are left out,
// because a pFeature needs a node to point at.
std::string profiler(int batchNumber, bool laserAdjust = true)
{
    return "<Category Name=\"Root\"><pFeature>TriggerSelector</pFeature><pFeature>TriggerMode</pFeature>"
           "<pFeature>TriggerSource</pFeature><pFeature>AcquisitionLineRateEnable</pFeature>"
           "<pFeature>BatchNumber</pFeature>"
        + std::string(laserAdjust ? "<pFeature>LaserAdjustMode</pFeature>" : "")
        + "<pFeature>AcquisitionLineRate</pFeature><pFeature>EncoderDivider</pFeature><pFeature>Height</"
          "pFeature><pFeature>HeightMax</pFeature></Category>\n"
        + enumeration("TriggerSelector", 0, { { "FrameStart", 1 }, { "LineStart", 2 } })
        + enumeration("TriggerMode", 4, { { "Off", 0 }, { "On", 1 } })
        + enumeration("TriggerSource", 8, { { "Line1", 0 }, { "Software", 3 }, { "ShaftEncoderModuleOut", 4 } })
        + enumeration("AcquisitionLineRateEnable", 12, { { "Off", 0 }, { "On", 1 } })
        + (laserAdjust ? enumeration("LaserAdjustMode", 16, { { "Manual", 0 }, { "Auto", 1 } }) : "")
        + "<Integer Name=\"BatchNumber\"><Value>" + std::to_string(batchNumber) + "</Value></Integer>"
        + "<Float Name=\"AcquisitionLineRate\"><Value>1000</Value><Min>10</Min><Max>10000</Max></Float>"
          "<Integer Name=\"EncoderDivider\"><Value>1</Value><Min>1</Min><Max>100</Max></Integer>"
          "<Integer Name=\"Height\"><Value>1024</Value></Integer><Integer Name=\"HeightMax\"><Value>1024</Value>"
          "</Integer>";
}

struct ProfilerFixture : ::testing::Test {
    explicit ProfilerFixture(int batchNumber = 100, bool laserAdjust = true)
        : camera(profiler(batchNumber, laserAdjust))
    {
        // The pause hook is static and so shared by every row; replacing it keeps the tests from
        // really waiting, also for pages built later in the same process.
        ToolPageWidgetItem::s_pause = [](int) {};
        port.log = &registers;
        camera.map._Connect(&port, "Device");
        service.maps["cam"] = camera.map;
        // Entry 6 is the camera kind that decides the tab set; open() overwrites it before it
        // builds a page.
        service.cameraInfo["cam"] = { { 3, "1" }, { 4, "1" }, { 6, "1" }, { 10, "0" } };
    }
    // Builds a fresh page for the given camera kind and hands it over with empty logs, so a test
    // sees only the writes it causes itself. The kind must be stored before initUI, which picks
    // the tabs by it. The page's own pauses go into service.written as "pause<ms>", which puts
    // them in order with the writes around them.
    ParamterWidget& open(const char* kind = "1")
    {
        service.cameraInfo["cam"][6] = kind;
        page = std::make_unique<ParamterWidget>();
        page->m_pause = [this](int ms) { service.written.push_back("pause" + std::to_string(ms)); };
        page->initUI("cam");
        page->retranslate(0);
        // Kept before the logs are cleared, for the test that asks what building the page alone
        // wrote.
        built = service.written;
        service.written.clear();
        registers.clear();
        service.rois.clear();
        return *page;
    }
    QStringList tabs() const
    {
        QStringList titles;
        for (int i = 0; i < page->ui->tabWidget->count(); ++i)
            titles << page->ui->tabWidget->tabText(i);
        return titles;
    }
    Camera camera;
    LoggingPort port;
    std::vector<std::string> registers;
    FakeService service;
    // Declared after the camera, port and service, so it is destroyed before the objects it works
    // on.
    std::unique_ptr<ParamterWidget> page;
    std::vector<std::string> built; // what building the page wrote through the viewer logic
};

// Kind "1" is the line-profile camera, "5" structured light and "0" area scan. Each open()
// replaces the page, so no tabs carry over. The titles are compared letter by letter with what the
// page shows, "Commom" included.
TEST_F(ProfilerFixture, CameraKindPicksTheTabSet)
{
    open("1");
    EXPECT_EQ(tabs(), (QStringList { "Trigger", "Image", "Contour", "Others" }));
    open("5");
    EXPECT_EQ(tabs(), (QStringList { "Shoot", "Image", "Advance" }));
    open("0");
    EXPECT_EQ(tabs(), (QStringList { "Commom", "Trigger", "Advance" }));
}

TEST_F(ProfilerFixture, FrameTriggerChoicesWriteTheirSequences)
{
    open();
    // The camera's trigger mode "Off" made the page start on "ContinuousTrigger".
    ASSERT_EQ(page->m_frameTriggerModeComboBox->currentIndex(), 1);
    // A combo box signals only a change of index. The page already stands on 1, so the test moves
    // to 0 first; otherwise setting 1 below would write nothing.
    page->m_frameTriggerModeComboBox->setCurrentIndex(0);
    registers.clear();
    page->m_frameTriggerModeComboBox->setCurrentIndex(1);
    // Selects FrameStart (1), switches its mode Off (0), then selects LineStart (2). Ending on
    // LineStart matters because later trigger settings apply to whichever trigger is selected.
    EXPECT_EQ(registers, (std::vector<std::string> { "selector=1", "mode=0", "selector=2" }));
    EXPECT_TRUE(page->m_triggerSourceItem->isHidden());
    EXPECT_TRUE(page->m_softwareTriggerItem->isHidden());

    registers.clear();
    page->m_frameTriggerModeComboBox->setCurrentIndex(0);
    // Only the first two writes and the last are fixed here; what comes between them may vary.
    EXPECT_EQ(registers.front(), "selector=1");
    EXPECT_EQ(registers[1], "mode=1");
    EXPECT_EQ(registers.back(), "selector=2");
    EXPECT_FALSE(page->m_triggerSourceItem->isHidden());

    service.written.clear();
    page->m_triggerSourceComboBox->setCurrentText("Software");
    EXPECT_TRUE(page->m_softwareTriggerButton->isEnabled());
    // Choosing "Software" does not end with that text: the last write puts TriggerSource on
    // ShaftEncoderModuleOut. A sequence that stopped after writing "Software" would fail here.
    EXPECT_EQ(service.written.back(), "cam:TriggerSource=ShaftEncoderModuleOut");
    page->m_triggerSourceComboBox->setCurrentText("Line2");
    EXPECT_FALSE(page->m_softwareTriggerButton->isEnabled());
}

TEST_F(ProfilerFixture, LineScanModeSwapsTheRateAndEncoderRows)
{
    open();
    page->m_lineScanModeComboBox->setCurrentIndex(1);
    EXPECT_TRUE(page->m_lineRateItem->isHidden());
    EXPECT_FALSE(page->m_encoderDividerItem->isHidden());
    // LineStart is selected before its mode and source are set. Source 4 is ShaftEncoderModuleOut,
    // and the internal line rate is switched off last, matching the swap of the rate row for the
    // encoder row.
    EXPECT_EQ(registers, (std::vector<std::string> { "selector=2", "mode=1", "source=4", "lineRateEnable=0" }));
    registers.clear();
    page->m_lineScanModeComboBox->setCurrentIndex(0);
    EXPECT_FALSE(page->m_lineRateItem->isHidden());
    EXPECT_TRUE(page->m_encoderDividerItem->isHidden());
    EXPECT_EQ(registers.back(), "lineRateEnable=1");
}

TEST_F(ProfilerFixture, DataSourceAndBatchModeWriteTheirTexts)
{
    open();
    page->m_acqDataSourceComboBox->setCurrentIndex(1);
    page->m_acqDataSourceComboBox->setCurrentIndex(0);
    page->m_batchModeComboBox->setCurrentIndex(2);
    // Clearing the box moves its index to -1 and signals that change. The expected list still ends
    // with the 800 of the choice before, so an empty choice must write nothing.
    page->m_batchModeComboBox->clear();
    EXPECT_EQ(service.written,
        (std::vector<std::string> {
            "cam:DepthDataType=Uint32_t", "cam:DepthDataType=Uint16_t", "cam:BatchNumber=800" }));
}

TEST_F(ProfilerFixture, TiltCorrectionWritesSineThenCosineTenMillisecondsApart)
{
    open();
    page->m_tiltCorrectionSpinBox->setValue(30);
    // setValue does not emit editingFinished, so the test emits it by hand. The exact list below
    // also shows that setValue alone writes nothing.
    emit page->m_tiltCorrectionSpinBox->editingFinished();
    // For 30 degrees the sine is 0.5 and the cosine 0.866025 at six decimals; the pause has to
    // fall between the two writes.
    EXPECT_EQ(
        service.written, (std::vector<std::string> { "cam:SinData=0.500000", "pause10", "cam:CosData=0.866025" }));
    service.written.clear();
    page->m_heightCorrectionSpinBox->setValue(1.5);
    page->m_heightCorrectionButton->click();
    EXPECT_EQ(service.written, (std::vector<std::string> { "cam:correction1=1.500000", "cam:ZCoorScale=1.500000" }));
}

TEST_F(ProfilerFixture, MaskSwitchSelectsEnablesAndDrawsThenRemovesFirst)
{
    open();
    // Switch 1 belongs to ImageMasker1. The selector goes first because ImageMask applies to the
    // selected masker, and the 5 ms pause lies between the two writes.
    page->m_maskSwitches[1]->click();
    EXPECT_EQ(service.written,
        (std::vector<std::string> { "cam:ImageMaskerSelector=ImageMasker1", "pause5", "cam:ImageMask=1" }));
    // Stops the test when the count is wrong, since the next line indexes the list.
    ASSERT_EQ(service.rois.size(), 1u);
    EXPECT_EQ(service.rois[0].op, "draw");
    service.written.clear();
    page->m_maskSwitches[1]->click();
    EXPECT_EQ(service.rois.back().op, "remove");
    EXPECT_EQ(
        service.written, (std::vector<std::string> { "cam:ImageMaskerSelector=ImageMasker1", "cam:ImageMask=0" }));
}

TEST_F(ProfilerFixture, DisplayValuesAreStoredForTheCamera)
{
    // Stored before open(), because the page reads its display values while it is being built. The
    // "0" in entry 51 is what the box shows as "Auto".
    service.cameraInfo["cam"][51] = "0";
    service.cameraInfo["cam"][53] = "1";
    open();
    EXPECT_EQ(page->m_samplingRateComboBox->currentText(), "Auto");
    // The language switch retitles "Execute" buttons only.
    EXPECT_EQ(page->m_zRangeAutoButton->text(), "Auto");
    EXPECT_TRUE(page->m_grayImageSwitch->isSwitchOn());
    EXPECT_DOUBLE_EQ(page->m_zUpSpinBox->value(), 9);
    EXPECT_NEAR(page->m_contourSpacerSpinBox->value(), 0.002, 1e-6);
    page->m_samplingRateComboBox->setCurrentText("16");
    // Raising the lower limit to 9 is stored as info56. The upper limit of 5 would then lie below
    // it, so the box goes back to 9 and nothing is written for it.
    page->m_zDownSpinBox->setValue(9);
    emit page->m_zDownSpinBox->editingFinished();
    page->m_zUpSpinBox->setValue(5);
    emit page->m_zUpSpinBox->editingFinished();
    EXPECT_DOUBLE_EQ(page->m_zUpSpinBox->value(), 9);
    EXPECT_EQ(service.written, (std::vector<std::string> { "cam:info51=16", "cam:info56=9.000000" }));
    page->m_zRangeAutoButton->click();
    // Polled for up to two seconds, because the grab may start after click() has returned.
    EXPECT_TRUE(lyx::guitest::waitUntil([&] { return service.startedGrabs() == "cam;"; }, 2000));
}

struct BatchCase {
    int number;
    const char* mode;
};

// Takes the parameter through WithParamInterface because ProfilerFixture already derives from
// Test. GoogleTest sets the parameter before it constructs the fixture, so the constructor may
// read it.
struct BatchFixture : ProfilerFixture, ::testing::WithParamInterface<BatchCase> {
    BatchFixture()
        : ProfilerFixture(GetParam().number)
    {
    }
};

TEST_P(BatchFixture, BatchNumberSelectsTheTransmitMode)
{
    open();
    EXPECT_EQ(page->m_batchModeComboBox->currentText(), GetParam().mode);
}

struct NoLaserAdjustFixture : ProfilerFixture {
    NoLaserAdjustFixture()
        : ProfilerFixture(100, false)
    {
    }
};

// Looks into built, because a fallback would be written while the page is being built and open()
// has emptied service.written by then. The row still shows "Manual" although the camera has no
// such feature.
TEST_F(NoLaserAdjustFixture, AFailedReadWritesNoFallbackToTheCamera)
{
    open();
    EXPECT_EQ(page->m_laserAdjustModeComboBox->currentText(), "Manual");
    for (const std::string& write : built)
        EXPECT_EQ(write.find("LaserAdjustMode"), std::string::npos) << write;
}

TEST_F(ProfilerFixture, LaserAdjustModeReadFromTheCameraSwapsTheBrightnessRows)
{
    open();
    EXPECT_TRUE(page->m_lowerBoundItem->isHidden());
    EXPECT_FALSE(page->m_laserSettingItem->isHidden());
    page->m_laserAdjustModeComboBox->setCurrentText("Auto");
    EXPECT_EQ(service.written, (std::vector<std::string> { "cam:LaserAdjustMode=Auto" }));
    EXPECT_FALSE(page->m_lowerBoundItem->isHidden());
    EXPECT_TRUE(page->m_laserSettingItem->isHidden());
}

// The numbers sit on both sides of each switch: 100 is still "Normal", 101 to 400 is "Fast", 401
// is "Full", and 0 counts as "Normal".
INSTANTIATE_TEST_SUITE_P(Numbers, BatchFixture,
    ::testing::Values(BatchCase { 100, "Normal" }, BatchCase { 101, "Fast" }, BatchCase { 400, "Fast" },
        BatchCase { 401, "Full" }, BatchCase { 0, "Normal" }),
    [](const ::testing::TestParamInfo<BatchCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names and wants them
        // unique; 101 becomes "Batch101IsFast".
        return "Batch" + std::to_string(info.param.number) + "Is" + info.param.mode;
    });

} // namespace
