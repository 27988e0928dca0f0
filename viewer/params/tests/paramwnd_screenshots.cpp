// The parameter page of an area-scan camera as a real window, on its "Commom" tab and its feature tree; a real
// camera's description in both languages at the width the main window gives the page.
#include "feature_map.h"
#include "feature_tree_model.h"
#include "feature_tree_view.h"
#include "guitest/interface_checks.h"
#include "guitest/screenshot.h"
#include "paramter_widget.h"
#include "tool_page_widget_item.h"
#include "tree_rows.h"
#include "ui_paramter_widget.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>

using namespace paramwnd;
using namespace paramwnd_test;

namespace {

// Most features keep their value in the map; only DeviceUserID and TriggerSoftware reach the port.
// The tests below rest on three limits: Gain from 0 to 24, Width in steps of 16 from 16, and the
// 16 bytes of DeviceUserID.
const char* kCamera = R"(
<Category Name="Root"><pFeature>AcquisitionControl</pFeature><pFeature>ImageFormatControl</pFeature></Category>
<Category Name="AcquisitionControl"><pFeature>ExposureAuto</pFeature><pFeature>ExposureTime</pFeature>
  <pFeature>Gain</pFeature><pFeature>TriggerMode</pFeature><pFeature>TriggerSoftware</pFeature></Category>
<Category Name="ImageFormatControl"><pFeature>Width</pFeature><pFeature>Height</pFeature>
  <pFeature>ReverseX</pFeature><pFeature>PixelFormat</pFeature><pFeature>DeviceUserID</pFeature></Category>
<StringReg Name="DeviceUserID"><Address>0x40</Address><Length>16</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort></StringReg>
<Enumeration Name="ExposureAuto"><EnumEntry Name="Off"><Value>0</Value></EnumEntry>
  <EnumEntry Name="Continuous"><Value>2</Value></EnumEntry><Value>0</Value></Enumeration>
<Float Name="ExposureTime"><Value>5000</Value><Min>20</Min><Max>1000000</Max></Float>
<Float Name="Gain"><Value>1.5</Value><Min>0</Min><Max>24</Max></Float>
<Enumeration Name="TriggerMode"><EnumEntry Name="Off"><Value>0</Value></EnumEntry>
  <EnumEntry Name="On"><Value>1</Value></EnumEntry><Value>0</Value></Enumeration>
<Command Name="TriggerSoftware"><pValue>TriggerReg</pValue><CommandValue>1</CommandValue></Command>
<IntReg Name="TriggerReg"><Address>0x30</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Integer Name="Width"><Value>2048</Value><Min>16</Min><Max>2048</Max><Inc>16</Inc></Integer>
<Integer Name="Height"><Value>1536</Value><Min>8</Min><Max>1536</Max><Inc>8</Inc></Integer>
<Boolean Name="ReverseX"><Value>0</Value></Boolean>
<Enumeration Name="PixelFormat"><EnumEntry Name="Mono8"><Value>17301505</Value></EnumEntry>
  <EnumEntry Name="Mono12"><Value>17825797</Value></EnumEntry><Value>17301505</Value></Enumeration>
)";

struct Screens : ::testing::Test {
    // The kind and m_is2DCamera must be set before initUI, which builds the page from them. The
    // fixed size keeps the pictures comparable from run to run.
    Screens()
        : camera(kCamera)
    {
        ToolPageWidgetItem::s_pause = [](int) {};
        service.maps["cam"] = camera.map;
        service.cameraInfo["cam"] = { { 6, "0" } };
        page.m_is2DCamera = true;
        page.initUI("cam");
        page.retranslate(0);
        page.resize(460, 760);
    }
    Camera camera;
    FakeService service;
    ParamterWidget page;
};

TEST_F(Screens, CommonTab)
{
    // An empty result from saveScreenshot counts as a failure to save.
    EXPECT_FALSE(lyx::guitest::saveScreenshot(page, "paramwnd_common").isEmpty());
}

TEST_F(Screens, FeatureTreeInChinese)
{
    // Must be in place before retranslate(1), which fetches the texts anew, and must live until
    // the checks at the end of the test.
    lyx::guitest::ChineseTranslation zh;
    ASSERT_TRUE(zh.loaded());
    page.retranslate(1);
    page.ui->tabMainWidget->setCurrentWidget(page.ui->tabAttribute);
    page.ui->edit_search->setText("e");
    EXPECT_FALSE(lyx::guitest::saveScreenshot(page, "paramwnd_tree").isEmpty());
    // Feature names and their entries are the camera's own words; the tree shows commands as "{Execute}".
    const QStringList features { "AcquisitionControl", "ImageFormatControl", "ExposureAuto", "ExposureTime", "Gain",
        "TriggerMode", "TriggerSoftware", "Width", "Height", "ReverseX", "PixelFormat", "Off", "Continuous", "On",
        "Mono8", "Mono12", "Device", "DeviceUserID", "True", "False", "{Execute}" };
    EXPECT_TRUE(lyx::guitest::englishTexts(page, features).isEmpty())
        << lyx::guitest::asLines(lyx::guitest::englishTexts(page, features));
    EXPECT_TRUE(lyx::guitest::clippedTexts(page).isEmpty()) << lyx::guitest::asLines(lyx::guitest::clippedTexts(page));
}

// Refusals where the user looks: a Common page row keeps the device's value and says why; the tree keeps the
// refused number open in its editor with the reason on the line under the rows; the value column in sight.
TEST_F(Screens, RefusalsAreShownOnTheRowAndInTheTree)
{
    // Typing into the focused widget needs an active window, so the test stops at once where there
    // is no real display.
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    page.move(100, 100);
    page.show();
    QApplication::setActiveWindow(&page);
    QCoreApplication::processEvents();
    ToolPageWidgetItem* gain = nullptr;
    // Rows without a feature have no node, hence the null check before the name is compared.
    for (ToolPageWidgetItem* row : page.findChildren<ToolPageWidgetItem*>())
        if (row->node() && row->node()->GetName() == "Gain")
            gain = row;
    ASSERT_NE(gain, nullptr);
    auto* line = gain->editor()->findChild<QLineEdit*>();
    line->setFocus();
    // Selects the old value so that the typed digits replace it and are not added to it.
    line->selectAll();
    // The keys go to whichever widget holds the focus, as they would for a user, so a focus that
    // went elsewhere makes the test fail.
    QTest::keyClicks(QApplication::focusWidget(), "30");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(gain->writeError(), "out of range: 0..24");
    EXPECT_DOUBLE_EQ(GenApi::CFloatPtr(camera.node("Gain"))->GetValue(), 1.5);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(page, "paramwnd_common_refused").isEmpty());

    page.ui->tabMainWidget->setCurrentWidget(page.ui->tabAttribute);
    QCoreApplication::processEvents();
    auto* tree = page.findChild<FeatureTreeView*>();
    ASSERT_NE(tree, nullptr);
    tree->expandAll();
    QCoreApplication::processEvents();
    // findRow gives the name column; the value to edit is its neighbour in column 1. The cast
    // holds only while the view shows the TreeModel directly, with no proxy model between them.
    const QModelIndex width = findRow(*static_cast<TreeModel*>(tree->model()), "Width").siblingAtColumn(1);
    EXPECT_GE(tree->columnWidth(1), 100);
    // The right edge of the value column has to lie inside the viewport without any scrolling.
    EXPECT_LE(tree->columnViewportPosition(1) + tree->columnWidth(1), tree->viewport()->width());
    EXPECT_EQ(tree->horizontalScrollBar()->value(), 0);
    tree->setCurrentIndex(width);
    tree->edit(width);
    QWidget* editor = tree->indexWidget(width);
    ASSERT_NE(editor, nullptr);
    editor->findChild<QLineEdit*>()->selectAll();
    // 1000 is within 16 to 2048 but off the step: (1000 - 16) / 16 = 61.5. The nearest widths
    // allowed are 992 and 1008, so the refusal comes from the increment and not from the range.
    QTest::keyClicks(QApplication::focusWidget(), "1000");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Compares the pointer, so closing the editor and opening a new one would not pass: the
    // refused text must stay where it was typed.
    EXPECT_EQ(tree->indexWidget(width), editor);
    EXPECT_TRUE(tree->messageLine()->isVisible());
    EXPECT_EQ(tree->messageLine()->text(), "not a step of 16 from 16");
    EXPECT_EQ(GenApi::CIntegerPtr(camera.node("Width"))->GetValue(), 2048);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(page, "paramwnd_tree_refused").isEmpty());
}

// A text longer than the camera holds stays in its editor with the reason under the rows.
TEST_F(Screens, ATooLongTextIsRefusedInTheTree)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    page.move(100, 100);
    page.show();
    QApplication::setActiveWindow(&page);
    page.ui->tabMainWidget->setCurrentWidget(page.ui->tabAttribute);
    QCoreApplication::processEvents();
    auto* tree = page.findChild<FeatureTreeView*>();
    ASSERT_NE(tree, nullptr);
    tree->expandAll();
    QCoreApplication::processEvents();
    const QModelIndex name = findRow(*static_cast<TreeModel*>(tree->model()), "DeviceUserID").siblingAtColumn(1);
    tree->scrollTo(name);
    tree->setCurrentIndex(name);
    // Making the cell current may already have opened its editor; edit() is called only when it
    // has not.
    if (!tree->indexWidget(name))
        tree->edit(name);
    // The text editor is the line edit itself, unlike the number editor in the test above, which
    // holds one as a child.
    auto* edit = qobject_cast<QLineEdit*>(tree->indexWidget(name));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    // Key clicks take Latin-1 keys only: the umlaut comes as typed text.
    edit->insert(QString::fromUtf8("Linie Süd, Kamera 1"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->indexWidget(name), edit);
    EXPECT_EQ(tree->messageLine()->text(), "longer than 16 bytes");
    EXPECT_FALSE(lyx::guitest::saveScreenshot(page, "paramwnd_tree_string_refused").isEmpty());
}

// The words a real camera's description brings: feature names, display names and entry names.
QStringList describedWords(GenApi::CNodeMapRef& map)
{
    QStringList words { "True", "False", "{Execute}" };
    GenApi::NodeList_t nodes;
    map._GetNodes(nodes);
    for (GenApi::INode* node : nodes)
        words << node->GetName().c_str() << node->GetDisplayName().c_str();
    return words;
}

// A real camera's pages and feature tree at the page's default width, English then Chinese: nothing cut off,
// nothing of the viewer's own left in English.
TEST(RealCamera, PagesAndTreeShowWholeTextsInBothLanguages)
{
    const QString file = QString(GENICAM_CORPUS_DIR) + "/Basler-acA1920-25gm.xml";
    // A missing description skips the test and does not fail it.
    if (!QFile::exists(file))
        GTEST_SKIP() << "no " << file.toStdString();
    ToolPageWidgetItem::s_pause = [](int) {};
    GenApi::CNodeMapRef map;
    SparsePort port;
    map._LoadXMLFromFile(file.toUtf8().constData());
    map._Connect(&port, "Device");
    FakeService service;
    service.maps["cam"] = map;
    service.cameraInfo["cam"] = { { 6, "0" } };
    ParamterWidget page;
    page.m_is2DCamera = true;
    page.m_pause = [](int) {};
    page.initUI("cam");
    // The main window gives the page its least width at its default size.
    page.resize(350, 760);
    // The words depend only on the camera, so one list serves both languages.
    const QStringList words = describedWords(map);
    for (int language : { 0, 1 }) {
        // Lives for one pass of the loop, so the translation stays loaded through all checks of
        // that pass. It is made before retranslate, which needs it; in the English pass it stays
        // null.
        std::unique_ptr<lyx::guitest::ChineseTranslation> zh;
        if (language == 1) {
            zh = std::make_unique<lyx::guitest::ChineseTranslation>();
            ASSERT_TRUE(zh->loaded());
        }
        page.retranslate(language);
        const QString suffix = language ? "zh" : "en";
        // Saves a picture of what is showing now and looks for cut-off texts. The search for
        // English texts runs in the Chinese pass alone, since in the other one every text would
        // count.
        const auto check = [&](const QString& name) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_FALSE(lyx::guitest::saveScreenshot(page, name).isEmpty());
            EXPECT_TRUE(lyx::guitest::clippedTexts(page).isEmpty())
                << lyx::guitest::asLines(lyx::guitest::clippedTexts(page));
            if (language == 1) {
                EXPECT_TRUE(lyx::guitest::englishTexts(page, words).isEmpty())
                    << lyx::guitest::asLines(lyx::guitest::englishTexts(page, words));
            }
        };
        page.ui->tabMainWidget->setCurrentWidget(page.ui->tabPannel);
        for (int i = 0; i < page.ui->tabWidget->count(); ++i) {
            // Hidden tabs are left out, as a user cannot reach them. The index stays in the
            // picture's name, so the numbers may have gaps: "paramwnd_real_zh_page2" is always the
            // tab at index 2.
            if (!page.ui->tabWidget->isTabVisible(i))
                continue;
            page.ui->tabWidget->setCurrentIndex(i);
            check(QString("paramwnd_real_%1_page%2").arg(suffix).arg(i));
        }
        page.ui->tabMainWidget->setCurrentWidget(page.ui->tabAttribute);
        check(QString("paramwnd_real_%1_tree").arg(suffix));
    }
}

TEST(OtherScreens, LineProfileAndStructuredLightPages)
{
    ToolPageWidgetItem::s_pause = [](int) {};
    Camera camera(kCamera);
    FakeService service;
    service.maps["cam"] = camera.map;
    // The tab index counts within the tab set of its kind: 1 is "Image" for kind "1", and 0 is
    // "Shoot" for kind "5".
    for (const auto& [kind, name, tab] :
        { std::tuple { "1", "paramwnd_profile_image", 1 }, std::tuple { "5", "paramwnd_structured_light", 0 } }) {
        service.cameraInfo["cam"] = { { 6, kind } };
        // A new page for each kind, because the tabs are chosen in initUI. The camera is the
        // area-scan one, so these pictures show the layout and not a matching set of features.
        ParamterWidget page;
        page.m_pause = [](int) {};
        page.initUI("cam");
        page.retranslate(0);
        page.ui->tabWidget->setCurrentIndex(tab);
        page.resize(460, 760);
        EXPECT_FALSE(lyx::guitest::saveScreenshot(page, name).isEmpty());
    }
}

} // namespace
