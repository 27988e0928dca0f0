// Numbers typed with real keys into the Common page's rows and the feature tree, above, below and at every
// bound: what reaches the camera is the number typed, or nothing with the reason at the editor.
#include "feature_edit_delegate.h"
#include "feature_map.h"
#include "feature_tree_model.h"
#include "feature_tree_view.h"
#include "tool_page_widget_item.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTranslator>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>

using namespace paramwnd;
using namespace paramwnd_test;

namespace {

// Each feature passes its value on to a register of its own, so a test can read from the port's
// memory what really arrived. The bounds belong to the features and not to the registers: WidthReg
// itself could hold 5000. The addresses and lengths must agree with BoundsFixture::reached().
const char* kBoundFeatures = R"(
<Category Name="Root"><pFeature>Gain</pFeature><pFeature>ExposureTime</pFeature><pFeature>Width</pFeature>
  <pFeature>Offset</pFeature><pFeature>Mask</pFeature></Category>
<Float Name="Gain"><pValue>GainReg</pValue><Min>0</Min><Max>24</Max></Float>
<FloatReg Name="GainReg"><Address>0x0</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></FloatReg>
<Float Name="ExposureTime"><pValue>ExposureReg</pValue><Min>20</Min><Max>1000000</Max></Float>
<FloatReg Name="ExposureReg"><Address>0x8</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></FloatReg>
<Integer Name="Width"><pValue>WidthReg</pValue><Min>16</Min><Max>4096</Max></Integer>
<IntReg Name="WidthReg"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Integer Name="Offset"><pValue>OffsetReg</pValue><Min>-100</Min><Max>100</Max></Integer>
<IntReg Name="OffsetReg"><Address>0x18</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Sign>Signed</Sign><Endianess>LittleEndian</Endianess></IntReg>
<Integer Name="Mask"><pValue>MaskReg</pValue><Min>0</Min><Max>0xFFFF</Max><Representation>HexNumber</Representation>
</Integer>
<IntReg Name="MaskReg"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
)";

// One typed text and its outcome. The feature must be one that reached() knows by name, and
// written and refusal go together: a number with an empty refusal, or nullopt with a reason.
struct Case {
    const char* feature;
    const char* typed;
    std::optional<double> written; // nullopt: refused, the camera keeps its value
    const char* refusal; // the text at the editor, empty when written
};

// Integer, float and hexadecimal features; every bound from above, below and on it.
const Case kCases[] = {
    { "Gain", "30", std::nullopt, "out of range: 0..24" },
    { "Gain", "24", 24, "" },
    { "Gain", "24.0001", std::nullopt, "out of range: 0..24" },
    { "Gain", "0", 0, "" },
    { "Gain", "-0.5", std::nullopt, "out of range: 0..24" },
    { "Gain", "3", 3, "" },
    { "Gain", "12.34567", 12.34567, "" }, // finer than the box shows
    { "ExposureTime", "5", std::nullopt, "out of range: 20..1000000" },
    { "ExposureTime", "19.99", std::nullopt, "out of range: 20..1000000" },
    { "ExposureTime", "20", 20, "" },
    { "ExposureTime", "1000000", 1000000, "" },
    { "ExposureTime", "1000001", std::nullopt, "out of range: 20..1000000" },
    { "ExposureTime", "25000", 25000, "" },
    { "Width", "5000", std::nullopt, "out of range: 16..4096" },
    { "Width", "4097", std::nullopt, "out of range: 16..4096" },
    { "Width", "4096", 4096, "" },
    { "Width", "16", 16, "" },
    { "Width", "15", std::nullopt, "out of range: 16..4096" },
    { "Width", "1", std::nullopt, "out of range: 16..4096" },
    { "Width", "100.5", std::nullopt, "not a whole number: 100.5" },
    { "Offset", "-101", std::nullopt, "out of range: -100..100" },
    { "Offset", "-100", -100, "" },
    { "Offset", "100", 100, "" },
    { "Offset", "101", std::nullopt, "out of range: -100..100" },
    { "Offset", "-", std::nullopt, "not a number" },
};

// The hexadecimal editor exists only in the tree: the page's rows show integers in decimal.
const Case kHexCases[] = {
    { "Mask", "FFFF", 0xFFFF, "" },
    { "Mask", "10000", std::nullopt, "out of range: 0x0..0xFFFF" },
    { "Mask", "0", 0, "" },
    { "Mask", "abc", 0xABC, "" },
};

struct BoundsFixture : ::testing::Test {
    BoundsFixture()
        : camera(kBoundFeatures)
    {
        ToolPageWidgetItem::s_pause = [](int) {};
        service.maps["cam"] = camera.map;
    }
    // The camera's register of a feature, as the device holds it.
    double reached(const char* feature) const
    {
        const auto& m = camera.port.memory;
        // The second argument only sets the type and with it the number of bytes; its value is
        // overwritten. A double reads eight bytes, the integers four, and both integer types fit
        // into a double exactly.
        auto at = [&](size_t address, auto value) {
            std::memcpy(&value, m.data() + address, sizeof value);
            return double(value);
        };
        const std::string name = feature;
        if (name == "Gain")
            return at(0x0, double());
        if (name == "ExposureTime")
            return at(0x8, double());
        if (name == "Width")
            return at(0x10, uint32_t());
        // Read as signed: -100 is stored as the bytes of 4294967196 and would come back as that
        // number if read unsigned.
        if (name == "Offset")
            return at(0x18, int32_t());
        // Every other name ends here, at Mask's register.
        return at(0x20, uint32_t());
    }
    // Known values on the camera before each case, none of them a bound.
    void reset()
    {
        GenApi::CFloatPtr(camera.node("Gain"))->SetValue(1.5);
        GenApi::CFloatPtr(camera.node("ExposureTime"))->SetValue(1000);
        GenApi::CIntegerPtr(camera.node("Width"))->SetValue(640);
        GenApi::CIntegerPtr(camera.node("Offset"))->SetValue(7);
        GenApi::CIntegerPtr(camera.node("Mask"))->SetValue(0x12);
    }
    // Select all, type, press Enter: the keys a user presses.
    static void typeInto(QWidget* editor, const char* text)
    {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QString::fromLatin1(text));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // Compares the register and the reason together. A refused number must leave the register as
    // it was, and an accepted one must leave the reason empty, so a message left over from an
    // earlier entry fails as well.
    void check(const Case& c, double before, const QString& shown)
    {
        if (c.written) {
            EXPECT_DOUBLE_EQ(reached(c.feature), *c.written);
        } else {
            EXPECT_DOUBLE_EQ(reached(c.feature), before);
        }
        EXPECT_EQ(shown.toStdString(), c.refusal);
    }
    Camera camera;
    FakeService service;
};

TEST_F(BoundsFixture, CommonPageRowsWriteTheTypedNumberOrRefuseIt)
{
    QWidget page;
    page.resize(500, 60);
    page.show();
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.feature) + " <- " + c.typed);
        // Done before the row is made, so the editor opens on the known value.
        reset();
        // A fresh row for each case keeps one refusal from reaching the next. The page is its
        // parent and would delete it if the test ended early.
        auto* item = new ToolPageWidgetItem(&page);
        QStringList labels { c.feature, c.feature };
        QStringList descriptions { "", "" };
        item->setItemInfo(labels, descriptions, camera.node(c.feature), true);
        item->show();
        const double before = reached(c.feature);
        typeInto(item->editor(), c.typed);
        check(c, before, item->writeError());
        // The reason is also the editor's tooltip, so an accepted number must leave the tooltip
        // empty.
        EXPECT_EQ(item->editor()->toolTip(), item->writeError());
        delete item;
    }
}

TEST_F(BoundsFixture, FeatureTreeWritesTheTypedNumberOrRefusesIt)
{
    // Declared before the view, so the view is destroyed first and never outlives its model.
    TreeModel model({ "Feature", "Value" }, {});
    model.setPause([](int) {});
    GenApi::NodeList_t nodes;
    camera.map._GetNodes(nodes);
    model.AddModelData(nodes);
    FeatureTreeView view;
    view.m_pause = [](int) {};
    view.setModel(&model);
    view.resize(500, 300);
    view.show();
    view.expandAll();
    // Looks only at the direct children of the first row, the Root category, which is where
    // kBoundFeatures puts all its features. An unknown name gives an invalid index, which the
    // assertion in the loop catches.
    auto valueOf = [&](const char* name) {
        const QModelIndex root = model.index(0, 0);
        for (int r = 0; r < model.rowCount(root); ++r)
            if (model.getItem(model.index(r, 0, root))->featureName() == name)
                return model.index(r, 1, root);
        return QModelIndex();
    };
    // The tree runs the page's cases and the hexadecimal ones as well. For Mask the typed "10000"
    // is 65536, one above the bound 0xFFFF.
    std::vector<Case> cases(std::begin(kCases), std::end(kCases));
    cases.insert(cases.end(), std::begin(kHexCases), std::end(kHexCases));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + " <- " + c.typed);
        reset();
        const QModelIndex index = valueOf(c.feature);
        ASSERT_TRUE(index.isValid());
        view.setCurrentIndex(index);
        // Making the cell current opens its editor already, as a click does.
        if (!view.indexWidget(index))
            view.edit(index);
        QWidget* editor = view.indexWidget(index);
        ASSERT_NE(editor, nullptr);
        const double before = reached(c.feature);
        typeInto(editor, c.typed);
        // Lets waiting events run, so the result is read after the entry has been dealt with.
        QCoreApplication::processEvents();
        check(c, before, view.delegate()->refusal());
        // The editor is closed either way; the next case opens a fresh one.
        if (view.indexWidget(index))
            view.closePersistentEditor(index);
        QCoreApplication::processEvents();
    }
}

// The refusal is said in the viewer's language.
TEST_F(BoundsFixture, RefusalsAreTranslated)
{
    QTranslator zh;
    // Without the translation file every text would stay English, so the test stops here with the
    // real cause.
    ASSERT_TRUE(zh.load(QCoreApplication::applicationDirPath() + "/ZUBCameraViewer_zh.qm"));
    // Holds for the whole application. It has to be removed again at the end, because other tests
    // compare the English reasons word for word.
    QCoreApplication::installTranslator(&zh);
    reset();
    QWidget page;
    auto* item = new ToolPageWidgetItem(&page);
    QStringList labels { "Gain", "Gain" };
    QStringList descriptions { "", "" };
    item->setItemInfo(labels, descriptions, camera.node("Gain"), true);
    page.show();
    // One text for each kind of refusal: above the maximum of 24, below the minimum of 0, and a
    // lone minus sign that is no number.
    for (const char* typed : { "30", "-1", "-" }) {
        typeInto(item->editor(), typed);
        EXPECT_FALSE(item->writeError().isEmpty()) << typed;
        // The English reasons read "out of range" and "not a number", so finding either word shows
        // a text that was not translated.
        EXPECT_FALSE(item->writeError().contains("range")) << item->writeError().toStdString();
        EXPECT_FALSE(item->writeError().contains("number")) << item->writeError().toStdString();
    }
    // Checked once after all three entries: the register still holds the 1.5 from reset(), so none
    // of them was written.
    EXPECT_DOUBLE_EQ(reached("Gain"), 1.5);
    QCoreApplication::removeTranslator(&zh);
}

} // namespace
