// The area-scan pages over a fake viewer logic: which rows show, region drawing, restore, trigger, acquisition.
#include "feature_map.h"
#include "paramter_widget.h"
#include "state_buttons.h"
#include "tool_page_widget_item.h"
#include "tree_rows.h"
#include "ui_paramter_widget.h"

#include <QCoreApplication>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace paramwnd;
using namespace paramwnd_test;

namespace {

// Generates small camera descriptions as XML, backs their registers with the memory of a fake
// port, and opens a ParamterWidget on the resulting node map. The size features and the software
// trigger are common to the descriptions, and derived fixtures add or leave out nodes. A test
// first adjusts the service or the registers, then calls open(), then clicks controls or calls
// page methods. Results are read from the widgets, from the nodes, and from the fake service's
// records of writes and region calls.
std::string sizeFeature(const char* name, int address, int min, int max, int inc)
{
    // The limits sit on the Integer while the value lives in a separate 4-byte register, so Width
    // with address 0 becomes a Width node over WidthReg at 0.
    return std::string("<Integer Name=\"") + name + "\"><pValue>" + name + "Reg</pValue><Min>" + std::to_string(min)
        + "</Min><Max>" + std::to_string(max) + "</Max><Inc>" + std::to_string(inc) + "</Inc></Integer>"
        + "<IntReg Name=\"" + name + "Reg\"><Address>" + std::to_string(address)
        + "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
          "<Endianess>LittleEndian</Endianess></IntReg>\n";
}

// Without Width, both its entry in the Root category and its node are left out, so the category
// does not refer to a node that is not there.
std::string areaScan(const std::string& extraFeatures, const std::string& extraNodes, bool withWidth = true)
{
    std::string features = "<pFeature>Height</pFeature><pFeature>OffsetX</pFeature><pFeature>OffsetY</pFeature>"
                           "<pFeature>TriggerSoftware</pFeature>"
        + extraFeatures;
    if (withWidth)
        features += "<pFeature>Width</pFeature>";
    // The sizes occupy addresses 0, 4, 8 and 12 and the trigger 0x30. Extra registers need other
    // addresses, such as the 0x50 used further down.
    return "<Category Name=\"Root\">" + features + "</Category>\n"
        + (withWidth ? sizeFeature("Width", 0, 16, 2064, 16) : "") + sizeFeature("Height", 4, 8, 1544, 8)
        + sizeFeature("OffsetX", 8, 0, 2048, 16) + sizeFeature("OffsetY", 12, 0, 1536, 8)
        + "<Command Name=\"TriggerSoftware\"><pValue>TriggerReg</pValue><CommandValue>1</CommandValue></Command>"
          "<IntReg Name=\"TriggerReg\"><Address>0x30</Address><Length>4</Length><AccessMode>RW</AccessMode>"
          "<pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>\n"
        + extraNodes;
}

// Writes behind the node map's back, as a device changing its own register would: no range check
// takes place and no cached value is dropped.
void put(Camera& camera, int address, uint32_t value)
{
    // Copies the host's byte order, which matches the LittleEndian registers on a little-endian
    // machine. The port's memory must reach at least four bytes past the address.
    std::memcpy(camera.port.memory.data() + address, &value, 4);
}

struct PageFixture : ::testing::Test {
    explicit PageFixture(const std::string& nodes = areaScan("", ""))
        : camera(nodes)
    {
        // The pause is static, so this replacement stays in force for later tests in the same
        // process.
        ToolPageWidgetItem::s_pause = [](int) {};
        // The start window touches the limits exactly: offset 16 plus width 2048 is 2064, and
        // offset 8 plus height 1536 is 1544. The drawing test relies on these sums.
        put(camera, 0, 2048);
        put(camera, 4, 1536);
        put(camera, 8, 16);
        put(camera, 12, 8);
        service.maps["cam"] = camera.map;
        service.cameraInfo["cam"] = { { 3, "1" }, { 4, "1" }, { 6, "0" }, { 10, "0" } };
    }
    // The kind goes into entry 6 before the page reads it. Calling this again replaces the page,
    // so pointers to the earlier page's widgets become invalid.
    ParamterWidget& open(const char* kind = "0")
    {
        service.cameraInfo["cam"][6] = kind;
        page = std::make_unique<ParamterWidget>();
        page->m_is2DCamera = true;
        // Builds the rows and controls, so it has to precede retranslate, which sets their texts;
        // language 0 is English and 1 is Chinese.
        page->initUI("cam");
        page->retranslate(0);
        return *page;
    }
    // Returns null for an unknown name. A row whose feature the device lacks still exists and is
    // hidden, so tests check isHidden rather than null.
    ToolPageWidgetItem* row(const char* name) { return page->m_rows.value(name); }
    // The page is declared last and destroyed first, while the service and the node map it uses
    // are still alive.
    Camera camera;
    FakeService service;
    std::unique_ptr<ParamterWidget> page;
};

TEST_F(PageFixture, CameraLinkAndCardsGetOnlyTheTreePage)
{
    // Kind "4" leaves out the tool rows but still fills the tree, so the attribute tab is in
    // front; kind "0" below brings the rows back.
    open("4");
    EXPECT_EQ(page->ui->tabWidget->count(), 3);
    EXPECT_TRUE(page->m_rows.isEmpty());
    EXPECT_EQ(page->ui->tabMainWidget->currentWidget(), page->ui->tabAttribute);
    EXPECT_NE(page->model(), nullptr);

    open("0");
    EXPECT_FALSE(page->m_rows.isEmpty());
    EXPECT_EQ(page->ui->tabMainWidget->currentWidget(), page->ui->tabPannel);
}

TEST_F(PageFixture, NoNodeMapLeavesTheTabsEmpty)
{
    // Cleared after the fixture filled it and before the page opens, so the page finds no map
    // under its name.
    service.maps.clear();
    open();
    EXPECT_EQ(page->ui->tabWidget->count(), 3);
    EXPECT_TRUE(page->m_rows.isEmpty());
    EXPECT_EQ(page->model(), nullptr);
}

TEST_F(PageFixture, ChineseTranslationCoversThePageTexts)
{
    open();
    QTranslator zh;
    // The translation file has to lie next to the test executable; otherwise the test stops here,
    // before a translator is installed.
    ASSERT_TRUE(zh.load(QCoreApplication::applicationDirPath() + "/ZUBCameraViewer_zh.qm"));
    QCoreApplication::installTranslator(&zh);
    // Comes after the installation because the texts are looked up at this moment.
    page->retranslate(1);
    const Ui::ParamterWidget& ui = *page->ui;
    EXPECT_EQ(ui.tabWidget->tabText(0), QString::fromUtf8("常用"));
    EXPECT_EQ(ui.tabWidget->tabText(1), QString::fromUtf8("触发"));
    EXPECT_EQ(ui.tabMainWidget->tabText(ui.tabMainWidget->indexOf(ui.tabAttribute)), QString::fromUtf8("全部属性"));
    EXPECT_EQ(ui.tabMainWidget->tabText(ui.tabMainWidget->indexOf(ui.tabPannel)), QString::fromUtf8("常用属性"));
    EXPECT_EQ(ui.cboboxLevel->itemText(0), QString::fromUtf8("初级"));
    // The application object is shared with later tests, which expect English texts.
    QCoreApplication::removeTranslator(&zh);
}

// The device has GainRaw and TriggerDelayAbs but neither Gain nor TriggerDelay, so a row can be
// filled only by accepting the other name.
struct AlternativesFixture : PageFixture {
    AlternativesFixture()
        : PageFixture(areaScan("<pFeature>GainRaw</pFeature><pFeature>TriggerDelayAbs</pFeature>",
            "<Integer Name=\"GainRaw\"><Value>3</Value><Min>0</Min><Max>30</Max></Integer>"
            "<Float Name=\"TriggerDelayAbs\"><Value>0</Value><Min>0</Min><Max>100</Max></Float>"))
    {
    }
};

TEST_F(AlternativesFixture, GainTakesAnAlternativeNameAndTriggerDelayDoesNot)
{
    open();
    ASSERT_NE(row("Gain"), nullptr);
    EXPECT_FALSE(row("Gain")->isHidden());
    // The row keeps its key "Gain" although it is bound to the node GainRaw.
    EXPECT_EQ(row("Gain")->node(), camera.node("GainRaw"));
    EXPECT_TRUE(row("TriggerDelay")->isHidden());
    EXPECT_TRUE(row("ExposureTime")->isHidden());
    // Widget rows show whatever the device has.
    EXPECT_FALSE(row("triggerInterval")->isHidden());
    EXPECT_FALSE(row("triggerSwitch")->isHidden());
    // The frame rate the device reaches, and the exposure rows that auto exposure changes.
    EXPECT_EQ(page->m_realTimeItems.size(), 3);
}

TEST_F(PageFixture, RowClickShowsItsDescriptionInTheCurrentLanguage)
{
    open();
    emit row("Height")->itemClicked();
    EXPECT_EQ(page->m_descriptionBrowser->toPlainText(), "Height of the image provided by the device (in pixels).");
    // The description on display is replaced at once, without another click. This test installs no
    // translator, so the text depends on the language number alone.
    page->retranslate(1);
    EXPECT_TRUE(page->m_descriptionBrowser->toPlainText().startsWith("设备提供的图像高度"));
    const QString before = page->m_descriptionBrowser->toPlainText();
    // A click on this row leaves the previous description in place instead of clearing it.
    emit row("resetImageSize")->itemClicked();
    EXPECT_EQ(page->m_descriptionBrowser->toPlainText(), before);
}

TEST_F(PageFixture, DrawingStartsFromTheWholeImageAndFollowsTheImageWindow)
{
    open();
    ASSERT_EQ(page->m_imageSizeItems.size(), 4);
    // Four rows mirror the size rows, and the fifth is the resetImageSize row.
    ASSERT_EQ(page->m_drawSizeItems.size(), 5);
    page->m_drawRoiButton->click();
    ASSERT_TRUE(page->m_drawRoiButton->isSelected());
    ASSERT_EQ(service.rois.size(), 1u);
    // The viewer gets coordinates relative to the current image, so the region starts at 0, 0
    // although the camera's offsets are 16 and 8.
    EXPECT_EQ(service.rois[0], (FakeService::Roi { "draw", "cam", 0, 0, 2048, 1536 }));
    EXPECT_TRUE(page->m_imageSizeItems[0]->isHidden());
    EXPECT_FALSE(page->m_drawSizeItems[0]->isHidden());
    EXPECT_EQ(page->m_drawWidthSpinBox->value(), 2048);
    EXPECT_EQ(page->m_drawWidthSpinBox->maximum(), 2048);
    EXPECT_EQ(page->m_drawHeightSpinBox->value(), 1536);
    // The spin boxes hold sensor coordinates. The minimum is the window's own offset, 16, and the
    // maximum is the right edge less the width, 2064 - 2048 = 16, so a full-width region cannot
    // move.
    EXPECT_EQ(page->m_drawOffsetXSpinBox->value(), 16);
    EXPECT_EQ(page->m_drawOffsetXSpinBox->minimum(), 16);
    EXPECT_EQ(page->m_drawOffsetXSpinBox->maximum(), 16);
    EXPECT_EQ(page->m_drawOffsetYSpinBox->value(), 8);
    EXPECT_EQ(page->m_drawMaxRight, 2064);
    EXPECT_EQ(page->m_drawMaxBottom, 1544);
    EXPECT_TRUE(page->m_roiEffectiveButton->isEnabled());
    EXPECT_FALSE(page->m_resetImageSizeButton->isEnabled());

    page->m_drawWidthSpinBox->setValue(1000);
    // Narrowing the region frees room to move: 2064 - 1000 = 1064.
    EXPECT_EQ(page->m_drawOffsetXSpinBox->maximum(), 1064);
    EXPECT_EQ(service.rois.back(), (FakeService::Roi { "move", "cam", 0, 0, 1000, 1536 }));

    const size_t sent = service.rois.size();
    // Takes left, top, right and bottom within the image. Width is 600 - 100 = 500 and height 450
    // - 50 = 400; the offsets add the window's origin, 16 + 100 = 116 and 8 + 50 = 58.
    page->setDrawRoiPos(100, 50, 600, 450);
    EXPECT_EQ(page->m_drawWidthSpinBox->value(), 500);
    EXPECT_EQ(page->m_drawHeightSpinBox->value(), 400);
    EXPECT_EQ(page->m_drawOffsetXSpinBox->value(), 116);
    EXPECT_EQ(page->m_drawOffsetYSpinBox->value(), 58);
    // A position that came from the viewer is not sent back to it, or the two sides would keep
    // answering each other.
    EXPECT_EQ(service.rois.size(), sent);

    // "ROIEffective" ends drawing and writes the region.
    page->setDrawRoiPos(96, 48, 608, 448);
    // The region above fits the increments, so it is written unchanged: 608 - 96 = 512 and 16 + 96
    // = 112 are multiples of 16, 448 - 48 = 400 and 8 + 48 = 56 multiples of 8.
    page->m_roiEffectiveButton->click();
    EXPECT_FALSE(page->m_drawRoiButton->isSelected());
    EXPECT_EQ(service.rois.back().op, "remove");
    const auto value = [&](const char* name) { return GenApi::CIntegerPtr(camera.node(name))->GetValue(); };
    EXPECT_EQ(value("Width"), 512);
    EXPECT_EQ(value("Height"), 400);
    EXPECT_EQ(value("OffsetX"), 112);
    EXPECT_EQ(value("OffsetY"), 56);
    // The size row has to show the new width again after the write, not the value from before
    // drawing.
    EXPECT_EQ(qobject_cast<QSpinBox*>(page->m_imageSizeItems[0]->editor())->value(), 512);
    EXPECT_FALSE(page->m_imageSizeItems[0]->isHidden());
    EXPECT_TRUE(page->m_drawSizeItems[0]->isHidden());
}

TEST_F(PageFixture, RefusedDrawingLeavesTheButtonDeselected)
{
    // The service turns down the draw request, so the click must undo its own selection and leave
    // the ordinary size rows in view.
    service.drawAccepted = false;
    open();
    page->m_drawRoiButton->click();
    EXPECT_FALSE(page->m_drawRoiButton->isSelected());
    EXPECT_FALSE(page->m_roiEffectiveButton->isEnabled());
    EXPECT_FALSE(page->m_imageSizeItems[0]->isHidden());
}

TEST_F(PageFixture, AcquisitionEndsDrawingAndLocksTheSizeControls)
{
    open();
    page->m_drawRoiButton->click();
    // Drawing is ended before the controls are locked; otherwise the region would stay on the
    // image with its button disabled.
    page->startAcquireOperation();
    EXPECT_FALSE(page->m_drawRoiButton->isSelected());
    EXPECT_EQ(service.rois.back().op, "remove");
    EXPECT_FALSE(page->m_drawRoiButton->isEnabled());
    EXPECT_FALSE(page->m_resetImageSizeButton->isEnabled());
    EXPECT_FALSE(page->m_userSetLoadButton->isEnabled());
    page->stopAcquireOperation();
    EXPECT_TRUE(page->m_drawRoiButton->isEnabled());
    EXPECT_TRUE(page->m_resetImageSizeButton->isEnabled());
    EXPECT_TRUE(page->m_userSetLoadButton->isEnabled());
}

TEST_F(PageFixture, RestoreWritesOffsetsFirstThenTheMaxima)
{
    open();
    page->m_resetImageSizeButton->click();
    // With the offset still at 16, a width of 2064 would end at 2080, past the limit of 2064.
    // Moving the offsets to 0 first makes room for the maxima.
    EXPECT_EQ(service.written,
        (std::vector<std::string> { "cam:OffsetY=0", "cam:OffsetX=0", "cam:Height=1544", "cam:Width=2064" }));
}

TEST_F(PageFixture, UserSetLoadRunsTheCommandAndKeepsDrawRows)
{
    open();
    page->m_drawRoiButton->click();
    page->m_userSetLoadButton->click();
    // The description has no UserSetLoad node, so the command reaches the service by name; a
    // command is recorded with nothing after the equals sign.
    EXPECT_EQ(service.written, (std::vector<std::string> { "cam:UserSetLoad=" }));
    // The refresh after loading must not bring the size rows back while drawing is still on.
    EXPECT_TRUE(page->m_imageSizeItems[0]->isHidden());
}

TEST_F(PageFixture, AutomaticTriggerRunsOnTheIntervalAndLocksIt)
{
    open();
    // Set before the switch is clicked, because the box is locked while the timer runs.
    page->m_triggerIntervalSpinBox->setValue(250);
    page->m_triggerSwitchButton->click();
    EXPECT_TRUE(page->m_triggerTimer.isActive());
    EXPECT_EQ(page->m_triggerTimer.interval(), 250);
    EXPECT_FALSE(page->m_triggerIntervalSpinBox->isEnabled());
    // Fired by hand so the test does not wait 250 ms; the braces supply the private argument of
    // QTimer's signal. One timeout gives exactly one trigger command.
    emit page->m_triggerTimer.timeout({});
    EXPECT_EQ(service.written, (std::vector<std::string> { "cam:TriggerSoftware=" }));
    page->m_triggerSwitchButton->click();
    EXPECT_FALSE(page->m_triggerTimer.isActive());
    EXPECT_TRUE(page->m_triggerIntervalSpinBox->isEnabled());
}

TEST_F(PageFixture, RealTimeRefreshRunsOnlyOnTheFirstInnerTab)
{
    open();
    EXPECT_TRUE(page->m_realUpdateTimer.isActive());
    page->ui->tabWidget->setCurrentIndex(1);
    EXPECT_FALSE(page->m_realUpdateTimer.isActive());
    page->ui->tabWidget->setCurrentIndex(0);
    // The inner tab is back at the first one, so here the outer tab alone stops the timer; both
    // have to be at index 0 for it to run.
    page->ui->tabMainWidget->setCurrentIndex(1);
    EXPECT_FALSE(page->m_realUpdateTimer.isActive());
    page->ui->tabMainWidget->setCurrentIndex(0);
    EXPECT_TRUE(page->m_realUpdateTimer.isActive());
    // Disabling the view stops the refresh even though both tabs are at the first position.
    page->setParamterViewDisable();
    EXPECT_FALSE(page->m_realUpdateTimer.isActive());
}

// The base constructor still writes 2048 to address 0, but no node reads that register here.
struct NoWidthFixture : PageFixture {
    NoWidthFixture()
        : PageFixture(areaScan("", "", false))
    {
    }
};

// Gamma is offered while a status register the camera sets by itself says so; its description lets the
// node map cache it. The tree's filter reads availability through that cache: the page's refresh drops it,
// so the tree shows the camera's truth afterwards.
struct OfferedByDeviceFixture : PageFixture {
    OfferedByDeviceFixture()
        : PageFixture(areaScan("<pFeature>Gamma</pFeature>",
            "<Integer Name=\"Gamma\"><pIsAvailable>GammaAvailable</pIsAvailable><Value>1</Value></Integer>"
            "<IntReg Name=\"GammaAvailable\"><Address>0x50</Address><Length>4</Length><AccessMode>RO</AccessMode>"
            "<pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>\n"))
    {
        // Runs after the base constructor and before a page is opened, so Gamma starts out as
        // available.
        put(camera, 0x50, 1);
    }
    // Needs an open page. The row is checked for validity first, so a missing feature is reported
    // under its name.
    bool rowHidden(const char* name) const
    {
        const QModelIndex row = findRow(*page->model(), name);
        EXPECT_TRUE(row.isValid()) << name;
        return page->ui->widget_featrue->isRowHidden(row.row(), row.parent());
    }
    // A keystroke in the search box runs the filter again.
    bool filterHides(const char* name) const
    {
        // Passes the current level and text unchanged, so a different result can come only from
        // availability.
        page->ui->widget_featrue->SetFilter(page->ui->cboboxLevel->currentIndex(), page->ui->edit_search->text());
        return rowHidden(name);
    }
};

TEST_F(OfferedByDeviceFixture, PageRefreshShowsTheDevicesAvailabilityInTheTree)
{
    open();
    ASSERT_NE(page->model(), nullptr);
    // This first filter run also puts the value 1 into the cache, which the loop builds on.
    EXPECT_FALSE(filterHides("Gamma"));
    // In the first round the register is 0 but the cache holds 1, so the row shows until the
    // refresh hides it. In the second the register is 1 and the cache holds 0, so it stays hidden
    // until the refresh.
    for (const auto& [flag, hidden] : { std::pair { 0u, true }, std::pair { 1u, false } }) {
        SCOPED_TRACE(flag);
        put(camera, 0x50, flag);
        EXPECT_EQ(filterHides("Gamma"), !hidden) << "between refreshes the filter reads through the cache";
        page->updateWidget(false);
        // Checked before the filter is run again, which shows that the refresh itself updated the
        // tree.
        EXPECT_EQ(rowHidden("Gamma"), hidden);
        EXPECT_EQ(filterHides("Gamma"), hidden);
    }
}

TEST_F(NoWidthFixture, AMissingSizeTakesItsDrawRowWithIt)
{
    open();
    // The remaining rows keep their order and close the gap, so index 0 is Height here and not
    // Width. Code that uses these lists cannot rely on fixed positions.
    EXPECT_EQ(page->m_imageSizeItems, (QVector<ToolPageWidgetItem*> { row("Height"), row("OffsetX"), row("OffsetY") }));
    EXPECT_EQ(page->m_drawSizeItems,
        (QVector<ToolPageWidgetItem*> {
            row("drawHeight"), row("drawOffsetX"), row("drawOffsetY"), row("resetImageSize") }));
    // The rows are still created and found by name; they are hidden and left out of the two lists.
    EXPECT_TRUE(row("Width")->isHidden());
    EXPECT_TRUE(row("drawWidth")->isHidden());
}

} // namespace
