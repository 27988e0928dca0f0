// Widgets polished as the first of their kind end as they would polished whole by the style sheet.
#include "device_list_item_widget.h"
#include "device_list_widget.h"
#include "device_name_label.h"
#include "fake_device_list_service.h"
#include "sheet_polish_reuse.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What a polish may leave different on a label, and how it draws.
void expectSameLabel(DeviceNameLabel& reused, DeviceNameLabel& whole, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(reused.palette(), whole.palette());
    EXPECT_EQ(reused.palette().resolve(), whole.palette().resolve());
    EXPECT_EQ(reused.font(), whole.font());
    EXPECT_EQ(reused.indent(), whole.indent());
    EXPECT_EQ(reused.contentsRect(), whole.contentsRect());
    EXPECT_EQ(reused.sizeHint(), whole.sizeHint());
    for (const Qt::WidgetAttribute attribute :
        { Qt::WA_Hover, Qt::WA_StyledBackground, Qt::WA_StyleSheetTarget, Qt::WA_SetPalette, Qt::WA_SetFont })
        EXPECT_EQ(reused.testAttribute(attribute), whole.testAttribute(attribute)) << attribute;
    reused.resize(160, 30);
    whole.resize(160, 30);
    EXPECT_EQ(reused.grab().toImage(), whole.grab().toImage());
}

struct SheetCase {
    const char* what;
    const char* sheet;
    bool reused; // the second label of the kind is polished as the first
};

// Sheets that style the label, in each way a sheet can, and one whose rules all name other widgets.
const SheetCase kSheets[] = {
    { "rules for other widgets only",
        "#label_state{background: transparent;} QTreeWidget::item{min-height: 30px;}"
        "#pushButton_ip[shown=\"true\"]{border: none;}",
        true },
    { "a colour by id", "#label_name{color: rgb(200, 0, 0);}", false },
    { "a font by class", "QLabel{font: bold 20px;}", false },
    { "a colour on hover", "#label_name:hover{color: red;}", false },
    { "a border", "#label_name{border: 2px solid black;}", false },
    { "a background", "DeviceNameLabel{background: rgb(0, 0, 200);}", false },
    { "a descendant of a named parent", "#rows #label_name{color: green;}", false },
    { "a property set", "#label_name{qproperty-indent: 7;}", false },
    { "a selector on a property of the label", "QLabel[text=\"Cam1(SN1)\"]{color: blue;}", false },
};

TEST(SheetPolishReuse, LabelsPolishedAsTheirKindMatchOnesPolishedWhole)
{
    for (const SheetCase& c : kSheets) {
        sheetpolish::forgetKinds();
        QWidget window;
        auto* rows = new QWidget(&window);
        rows->setObjectName("rows");
        rows->setStyleSheet(c.sheet);
        const auto make = [rows]() {
            auto* label = new DeviceNameLabel(rows);
            label->setObjectName("label_name");
            label->setText("Cam1(SN1)");
            label->ensurePolished();
            return label;
        };
        make();
        DeviceNameLabel* second = make();
        EXPECT_EQ(sheetpolish::knowsKindOf(*second), c.reused) << c.what;
        sheetpolish::setReuse(false);
        DeviceNameLabel* whole = make();
        sheetpolish::setReuse(true);
        expectSameLabel(*second, *whole, c.what);
    }
    sheetpolish::forgetKinds();
}

TEST(SheetPolishReuse, KindsAreTheClassNameAndSheetsOfTheWidgetAndItsAncestors)
{
    sheetpolish::forgetKinds();
    QWidget window;
    window.setStyleSheet("#other{color: red;}");
    QWidget left(&window), right(&window);
    left.setObjectName("left");
    right.setObjectName("right");
    DeviceNameLabel first(&left);
    first.setObjectName("label_name");
    first.ensurePolished();
    DeviceNameLabel sameKind(&left), otherName(&left), otherParent(&right);
    sameKind.setObjectName("label_name");
    otherName.setObjectName("label_other");
    otherParent.setObjectName("label_name");
    EXPECT_TRUE(sheetpolish::knowsKindOf(sameKind));
    EXPECT_FALSE(sheetpolish::knowsKindOf(otherName));
    EXPECT_FALSE(sheetpolish::knowsKindOf(otherParent));
    // A new sheet, even with the same rules, is a new kind; so is a widget with a dynamic property a selector
    // of the sheet names, and no sheet at all polishes nothing to reuse.
    window.setStyleSheet("#other{color: red;}[shown=\"true\"]{color: blue;}");
    EXPECT_FALSE(sheetpolish::knowsKindOf(sameKind));
    DeviceNameLabel withProperty(&left);
    withProperty.setObjectName("label_name");
    withProperty.ensurePolished();
    EXPECT_TRUE(sheetpolish::knowsKindOf(sameKind));
    withProperty.setProperty("shown", true);
    EXPECT_FALSE(sheetpolish::knowsKindOf(withProperty));
    window.setStyleSheet(QString());
    EXPECT_FALSE(sheetpolish::knowsKindOf(sameKind));
    sheetpolish::forgetKinds();
}

// The rows of a filled list: every row is of a kind already polished (the first was watched), and ends as a row
// polished whole, the label inside it too.
TEST(SheetPolishReuse, CameraRowsOfAListMatchARowPolishedWhole)
{
    sheetpolish::forgetKinds();
    FakeDeviceListService service;
    service.card("en0[192.168.1.10]", "1");
    std::vector<std::string> cams;
    for (int i = 0; i < 4; ++i) {
        cams.push_back("Cam" + std::to_string(i) + "(SN" + std::to_string(i) + ")");
        service.camera(cams.back(), "en0[192.168.1.10]");
    }
    DeviceListWidget list(service, nullptr);
    list.resize(320, 600);
    list.show();
    service.deviceList(0, { "en0[192.168.1.10]" }, { cams.begin(), cams.end() - 1 });
    QCoreApplication::processEvents();
    QList<DeviceListItemWidget*> rows = list.findChildren<DeviceListItemWidget*>();
    ASSERT_EQ(rows.size(), 3);
    for (DeviceListItemWidget* row : rows) {
        EXPECT_TRUE(sheetpolish::knowsKindOf(*row));
        EXPECT_TRUE(sheetpolish::knowsKindOf(*row->nameLabel()));
    }
    // The last camera's row is polished whole.
    sheetpolish::setReuse(false);
    service.deviceList(0, { "en0[192.168.1.10]" }, cams);
    QCoreApplication::processEvents();
    sheetpolish::setReuse(true);
    DeviceListItemWidget* whole = nullptr;
    for (DeviceListItemWidget* row : list.findChildren<DeviceListItemWidget*>())
        whole = rows.contains(row) ? whole : row;
    ASSERT_NE(whole, nullptr);
    for (DeviceListItemWidget* row : rows) {
        EXPECT_EQ(row->palette(), whole->palette());
        EXPECT_EQ(row->palette().resolve(), whole->palette().resolve());
        EXPECT_EQ(row->font(), whole->font());
        EXPECT_EQ(row->testAttribute(Qt::WA_StyleSheet), whole->testAttribute(Qt::WA_StyleSheet));
        EXPECT_EQ(row->nameLabel()->palette(), whole->nameLabel()->palette());
        EXPECT_EQ(row->nameLabel()->font(), whole->nameLabel()->font());
        EXPECT_EQ(row->nameLabel()->geometry().size(), whole->nameLabel()->geometry().size());
    }
    sheetpolish::forgetKinds();
}

} // namespace
