// Structured-light pages and the check combo box: outputs ticked and written, the show list and its show mode.
#include "check_combo_box.h"
#include "feature_map.h"
#include "paramter_widget.h"
#include "state_buttons.h"
#include "tool_page_widget_item.h"

#include <QListView>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace paramwnd;
using namespace paramwnd_test;

namespace {

// The values sit in the map itself, without registers, so no port has to be connected. The three
// booleans decide which outputs start ticked: Left2DImage and Left2.5DFront on, Right2DImage off.
const char* kStructuredLight = R"(
<Category Name="Root"><pFeature>Left2DImage</pFeature><pFeature>Right2DImage</pFeature>
  <pFeature>Left2.5DFront</pFeature><pFeature>Binning</pFeature><pFeature>SensorGain</pFeature></Category>
<Boolean Name="Left2DImage"><Value>1</Value></Boolean>
<Boolean Name="Right2DImage"><Value>0</Value></Boolean>
<Boolean Name="Left2.5DFront"><Value>1</Value></Boolean>
<Integer Name="Binning"><Value>1</Value></Integer>
<Float Name="SensorGain"><Value>2</Value><Min>0</Min><Max>16</Max></Float>
)";

struct SlFixture : ::testing::Test {
    // Kind "5" makes initUI build the structured-light page. The writes made while building are
    // dropped, so each test starts from an empty list.
    SlFixture()
        : camera(kStructuredLight)
    {
        ToolPageWidgetItem::s_pause = [](int) {};
        service.maps["cam"] = camera.map;
        service.cameraInfo["cam"] = { { 6, "5" } };
        page.initUI("cam");
        page.retranslate(0);
        service.written.clear();
    }
    QStringList shown() const
    {
        QStringList items;
        for (int i = 0; i < page.m_2DShowTypeComboBox->count(); ++i)
            items << page.m_2DShowTypeComboBox->itemText(i);
        return items;
    }
    Camera camera;
    FakeService service;
    ParamterWidget page;
};

TEST_F(SlFixture, OutputsReadFromTheCameraAndTheShowListFollowsTheTicks)
{
    EXPECT_EQ(page.m_2DGrabOutputComboBox->getCheckedItemsName(), (QStringList { "2D Left", "2.5D Left Shot" }));
    EXPECT_EQ(shown(), (QStringList { "-", "2D Left", "2.5D Left Shot" }));
    EXPECT_EQ(page.m_2DGrabOutputComboBox->displayText(), "2D Left、2.5D Left Shot");
    // value() gives a null pointer for an unknown key, so the key must match the page's own
    // spelling, "Bining".
    EXPECT_TRUE(page.m_rows.value("Bining")->isHidden());
    // The area-scan controls have no row here and are not left lying over the page.
    EXPECT_TRUE(page.m_drawRoiButton->isHidden());
    EXPECT_TRUE(page.m_triggerSwitchButton->isHidden());
    EXPECT_FALSE(page.m_rows.value("SensorGain")->isHidden());

    page.m_2DShowTypeComboBox->setCurrentText("2.5D Left Shot");
    // Mode 5 is the row of this output in the output box, where the placeholder takes row 0.
    EXPECT_EQ(service.written, (std::vector<std::string> { "cam:show=5" }));

    // Ticking another output keeps the choice and sends nothing.
    service.written.clear();
    // Entry 1 is the second output, Right2DImage. Only the signal is sent and the box itself stays
    // unticked, which is enough to make the page write.
    emit page.m_2DGrabOutputComboBox->itemCheckedStatusChanged(1, true);
    EXPECT_EQ(service.written, (std::vector<std::string> { "cam:Right2DImage=1" }));
    EXPECT_EQ(page.m_2DShowTypeComboBox->currentText(), "2.5D Left Shot");

    // Unticking the shown output falls back to "-" and show mode 0.
    service.written.clear();
    // setItemChecked counts rows with the placeholder as row 0, while the signal counts entries
    // without it: row 5 and entry 4 are the same output. Ticking by code sends no signal, so the
    // test emits it after the box has changed.
    page.m_2DGrabOutputComboBox->setItemChecked(5, false);
    emit page.m_2DGrabOutputComboBox->itemCheckedStatusChanged(4, false);
    // The output is switched off first, then the show mode falls back.
    EXPECT_EQ(service.written, (std::vector<std::string> { "cam:Left2.5DFront=0", "cam:show=0" }));
    EXPECT_EQ(page.m_2DShowTypeComboBox->currentText(), "-");
}

TEST_F(SlFixture, RefreshTicksWhatTheCameraSwitchedOnWithoutWriting)
{
    // Changes the camera behind the page's back, as another client would. The refresh must tick
    // the box without signalling a toggle, or the value just read would be written back.
    GenApi::CBooleanPtr(camera.node("Right2DImage"))->SetValue(true);
    page.updateSLCustomParameters();
    EXPECT_EQ(
        page.m_2DGrabOutputComboBox->getCheckedItemsName(), (QStringList { "2D Left", "2D Right", "2.5D Left Shot" }));
    EXPECT_TRUE(service.written.empty());
}

TEST(CheckComboBox, TicksJoinTextsAndReportTheEntryIndex)
{
    CComboBox box;
    box.addOption("2D Left", false, "left");
    box.addOption("2D Right", false, "right");
    box.addOption("Left Streak", false, "streak");
    QSignalSpy toggled(&box, &CComboBox::itemCheckedStatusChanged);
    auto* view = qobject_cast<QListView*>(box.view());
    ASSERT_NE(view, nullptr);
    // Row 0 is the empty placeholder, so pressing row 1 toggles entry 0 and row 3 toggles entry 2.
    emit view->pressed(box.model()->index(1, 0));
    emit view->pressed(box.model()->index(3, 0));
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_EQ(toggled[0][0].toInt(), 0);
    EXPECT_TRUE(toggled[0][1].toBool());
    EXPECT_EQ(toggled[1][0].toInt(), 2);
    // The display joins the option texts with the ideographic comma U+3001, whereas
    // getCheckedItemsName gives the names passed as the third argument.
    EXPECT_EQ(box.displayText(), QString("2D Left") + QChar(0x3001) + "Left Streak");
    EXPECT_EQ(box.getCheckedItemsName(), (QStringList { "left", "streak" }));
    // A second press on the same row unticks it and reports entry 0 with false.
    emit view->pressed(box.model()->index(1, 0));
    EXPECT_FALSE(toggled[2][1].toBool());
    EXPECT_EQ(box.displayText(), "Left Streak");

    box.setItemChecked(2, true);
    // Still three, from the three presses: setItemChecked changes the tick without a signal. Row 2
    // is "right", and "left" was unticked before.
    EXPECT_EQ(toggled.count(), 3);
    EXPECT_EQ(box.getCheckedItemsName(), (QStringList { "right", "streak" }));
    // The placeholder stays current whatever is chosen.
    box.setCurrentIndex(2);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.currentText(), "");
}

} // namespace
