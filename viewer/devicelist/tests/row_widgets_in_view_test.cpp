// Camera rows get their widgets when they come into view: scrolled to, root shown, card expanded, or asked for.
#include "device_list_item_widget.h"
#include "list_fixture.h"

#include <QHoverEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <functional>

namespace {

constexpr int kCams = 30;
const QString kLan = "en0[192.168.1.10]";
const QString kUsb = "usb0";

QString cam(int i)
{
    return QString("Cam%1(SN%1)").arg(i);
}

// A short list: thirty cameras on one adapter, more than its height shows, and one USB camera.
class RowsInView : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        service.card(kLan.toStdString(), "1"), service.card(kUsb.toStdString(), "2");
        for (int i = 0; i < kCams; ++i)
            service.camera(cam(i).toStdString(), kLan.toStdString());
        service.camera("UsbCam(SN9)", kUsb.toStdString(), "3");
        list->resize(320, 300);
        list->show();
    }
    void fill()
    {
        std::vector<std::string> cams { "UsbCam(SN9)" };
        for (int i = 0; i < kCams; ++i)
            cams.push_back(cam(i).toStdString());
        service.deviceList(0, { kLan.toStdString(), kUsb.toStdString() }, cams);
    }
    // A list of its own in place of the fixture's, shown at this height.
    void showNewList(int height)
    {
        list = std::make_unique<DeviceListWidget>(service, nullptr);
        list->resize(320, height);
        list->show();
    }
    static void hover(QWidget* row)
    {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(row, &enter);
    }
    void mask(unsigned long long bits) { service.tlListeners.front()->OnUpdate(bits); }
    DeviceListItemWidget* built(const QString& id) const
    {
        return qobject_cast<DeviceListItemWidget*>(list->tree()->itemWidget(item(id), 0));
    }
    // The row's widget is there, in the row's place, with the camera's current name and state.
    void expectShown(const QString& id, const QString& name, int status) const
    {
        DeviceListItemWidget* widget = built(id);
        ASSERT_NE(widget, nullptr) << id.toStdString();
        EXPECT_EQ(widget->findChild<QLabel*>("label_name")->text(), name);
        EXPECT_EQ(widget->storedStatus(), status);
        EXPECT_TRUE(widget->isVisible());
        EXPECT_EQ(widget->geometry(), list->tree()->visualItemRect(item(id)));
    }
};

TEST_F(RowsInView, OnlyRowsInViewAreBuiltAndScrolledRowsFollow)
{
    fill();
    expectShown(cam(0), cam(0), DeviceDataTrans::Normal);
    EXPECT_EQ(built(cam(kCams - 1)), nullptr) << "the last row is out of view";
    list->tree()->verticalScrollBar()->setValue(list->tree()->verticalScrollBar()->maximum());
    expectShown(cam(kCams - 1), cam(kCams - 1), DeviceDataTrans::Normal);
}

TEST_F(RowsInView, ChangesBeforeTheRowWasBuiltShowWhenItComesIntoView)
{
    fill();
    const QString last = cam(kCams - 1);
    ASSERT_EQ(built(last), nullptr);
    // Renamed and opened while out of view: the single change finds no widget to refresh.
    service.camera(last.toStdString(), kLan.toStdString(), "0", "11011");
    service.cameraInfo[{ last.toStdString(), 0 }] = "Left(SN29)";
    service.deviceList(1, {}, { last.toStdString() });
    ASSERT_EQ(built(last), nullptr);
    list->tree()->scrollToItem(item(last));
    expectShown(last, "Left(SN29)", DeviceDataTrans::Opened);
    hover(built(last));
    EXPECT_EQ(built(last)->findChild<QPushButton*>("pushButton_connect")->property("face").toString(), "disconnect");
}

TEST_F(RowsInView, RowsOfAHiddenRootOrCollapsedCardAreBuiltWhenShown)
{
    mask(0x1);
    fill();
    EXPECT_EQ(built("UsbCam(SN9)"), nullptr) << "the USB root is hidden";
    list->tree()->collapseItem(item(kUsb));
    mask(0x2);
    QCoreApplication::processEvents();
    EXPECT_EQ(built("UsbCam(SN9)"), nullptr) << "its card is collapsed";
    list->tree()->expandItem(item(kUsb));
    QCoreApplication::processEvents();
    expectShown("UsbCam(SN9)", "UsbCam(SN9)", DeviceDataTrans::Normal);
}

TEST_F(RowsInView, RowsOutOfViewAreBuiltOnDemandAndRenamed)
{
    list->hide();
    fill();
    const QString id = cam(kCams - 1);
    ASSERT_EQ(built(id), nullptr) << "a hidden list builds no rows";
    auto* widget = qobject_cast<DeviceListItemWidget*>(list->tree()->rowWidget(item(id)));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->findChild<QLabel*>("label_name")->text(), id);
    EXPECT_EQ(list->tree()->rowWidget(item(id)), widget) << "built once";
    EXPECT_EQ(list->tree()->rowWidget(item(kLan)), nullptr) << "an adapter row has no widget";

    // A rename of a row that was never in view builds it for the editor.
    const QString other = cam(kCams - 2);
    list->tree()->setCurrentItem(item(other));
    list->on_cardAction2();
    ASSERT_TRUE(list->isEditing());
    ASSERT_NE(built(other), nullptr);
    EXPECT_EQ(built(other)->getEditText(), QString("Cam%1").arg(kCams - 2));
}

TEST_F(RowsInView, RowWidgetsStillRelayTheirRequests)
{
    fill();
    list->tree()->scrollToItem(item(cam(kCams - 1)));
    DeviceListItemWidget* widget = built(cam(kCams - 1));
    ASSERT_NE(widget, nullptr);
    hover(widget);
    widget->findChild<QPushButton*>("pushButton_connect")->click();
    EXPECT_EQ(requests, QStringList { "CamConnect(" + cam(kCams - 1) + ")" });
}

// Counts the paints of one widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Rows that come into view are laid out before the view is painted: a layout left to the paint repaints the
// whole view once more. The list is high enough for every row, as a scroll bar that comes or goes repaints the
// view of its own accord.
TEST_F(RowsInView, RowsComingIntoViewCostOnePaintOfTheView)
{
    const auto emptied = [this] {
        fill();
        QCoreApplication::processEvents();
        service.deviceList(0, { kLan.toStdString(), kUsb.toStdString() }, {});
    };
    const auto expand = [this] { list->tree()->expandItem(item(kLan)); };
    const auto collapse = [this] {
        fill();
        QCoreApplication::processEvents();
        list->tree()->collapseItem(item(kLan));
    };
    const struct {
        const char* name;
        std::function<void()> before, act;
    } cases[] = {
        { "first fill", [] {}, [this] { fill(); } },
        { "refill after every camera went", emptied, [this] { fill(); } },
        { "card expanded", collapse, expand },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showNewList(1600);
        c.before();
        QCoreApplication::processEvents();
        PaintCount view(list->tree()->viewport());
        c.act();
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(view.paints, 1);
        ASSERT_NE(built(cam(0)), nullptr);
        EXPECT_EQ(built(cam(0))->geometry(), list->tree()->visualItemRect(item(cam(0))));
    }
}

// A row's widget that needs more height than the tree gave its row makes the tree lay the rows out again.
TEST_F(RowsInView, RowWidgetsTallerThanTheirRowGetTheHeightTheyNeed)
{
    for (const int pixels : { 0, 48 }) {
        SCOPED_TRACE(pixels);
        showNewList(300);
        // The rows' font only: the tree's own rows keep their height.
        if (pixels > 0) {
            QFont font = list->tree()->viewport()->font();
            font.setPixelSize(pixels);
            list->tree()->viewport()->setFont(font);
        }
        fill();
        QCoreApplication::processEvents();
        for (int i = 0; i < 3; ++i) {
            DeviceListItemWidget* widget = built(cam(i));
            ASSERT_NE(widget, nullptr) << i;
            const QRect rect = list->tree()->visualItemRect(item(cam(i)));
            EXPECT_EQ(widget->geometry(), rect) << i;
            EXPECT_GE(rect.height(), widget->sizeHint().height()) << i;
            if (pixels == 0) {
                EXPECT_EQ(rect.height(), 30) << "the tree's own row height " << i;
            }
        }
        EXPECT_EQ(
            list->tree()->visualItemRect(item(cam(1))).top(), list->tree()->visualItemRect(item(cam(0))).bottom() + 1);
    }
}

// The view paints the pane's white itself; the image a dragged row carries keeps the tree's transparency.
TEST_F(RowsInView, TheViewPaintsItsBackdropButADraggedRowsImageLeavesItOut)
{
    fill();
    QCoreApplication::processEvents();
    DeviceTreeWidget* tree = list->tree();
    EXPECT_TRUE(tree->viewport()->testAttribute(Qt::WA_OpaquePaintEvent));
    const QRect row = tree->visualItemRect(item(cam(0)));
    // Past the end of the name, where only the backdrop is.
    const QPoint empty(row.right() - 4, row.center().y());
    EXPECT_EQ(tree->viewport()->grab().toImage().pixelColor(empty), QColor(Qt::white));
    const QImage dragged = tree->rowImage(row.translated(tree->viewport()->pos())).toImage();
    ASSERT_FALSE(dragged.isNull());
    EXPECT_EQ(dragged.pixelColor(empty - row.topLeft()).alpha(), 0);
    // The rows are in it: the state icon has opaque pixels.
    bool icon = false;
    for (int x = 0; x < 40 && !icon; ++x)
        icon = dragged.pixelColor(x, row.height() / 2).alpha() == 255;
    EXPECT_TRUE(icon);
}

// Rows of cameras that went, on their own or with their adapter, leave the screen at once: their widgets are deleted
// later, and shown until then they would still be drawn where their rows were.
TEST_F(RowsInView, RowsOfCamerasThatWentAreHiddenAtOnce)
{
    showNewList(1600);
    fill();
    QCoreApplication::processEvents();
    const QPointer<DeviceListItemWidget> gone = built(cam(2));
    const QPointer<DeviceListItemWidget> stays = built(cam(1));
    const QPointer<DeviceListItemWidget> onUsb = built("UsbCam(SN9)");
    ASSERT_TRUE(gone && stays && onUsb);
    hover(gone);
    std::vector<std::string> cams;
    for (int i = 0; i < kCams; ++i)
        if (i != 2)
            cams.push_back(cam(i).toStdString());
    service.deviceList(0, { kLan.toStdString() }, cams);
    ASSERT_TRUE(gone && onUsb) << "deleted later";
    EXPECT_FALSE(gone->isVisible());
    EXPECT_FALSE(onUsb->isVisible()) << "its adapter went";
    EXPECT_TRUE(stays->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(onUsb.isNull());
}

// The backdrop filled band by band before each row looks as when filled whole first: for the whole view, for parts
// of it starting within a row or reaching below the last one, for two parts at once, and with the view's own drawing
// of a hovered and a selected row, scrolled by part of a row.
TEST_F(RowsInView, TheBackdropFilledRowByRowLooksAsFilledWhole)
{
    fill();
    QCoreApplication::processEvents();
    const auto check = [](DeviceTreeWidget* tree, const char* what) {
        SCOPED_TRACE(what);
        QWidget* view = tree->viewport();
        const auto paint = [&](bool byRows, const QRegion& area) {
            tree->setBackdropByRows(byRows);
            QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::magenta);
            view->render(&image, QPoint(), area, QWidget::DrawChildren);
            tree->setBackdropByRows(true);
            return image;
        };
        const QRect all = view->rect();
        const int row = tree->visualItemRect(tree->topLevelItem(0)).height();
        const struct {
            const char* name;
            QRegion area;
        } areas[] = {
            { "whole view", all },
            { "from within a row", QRect(0, row + 7, all.width(), 3 * row) },
            { "the lower half", QRect(0, all.height() / 2, all.width(), all.height() - all.height() / 2) },
            { "two parts", QRegion(0, 3, all.width(), row) + QRegion(0, 5 * row + 2, all.width(), 2 * row) },
        };
        for (const auto& [name, area] : areas) {
            const QImage byRows = paint(true, area);
            EXPECT_EQ(byRows, paint(false, area)) << name;
            // Filled to its corners, which the image has from its own corner on.
            const QRect inside(QPoint(), area.boundingRect().size());
            EXPECT_NE(byRows.pixelColor(inside.topRight()), QColor(Qt::magenta)) << name;
            EXPECT_NE(byRows.pixelColor(inside.bottomRight()), QColor(Qt::magenta)) << name;
        }
    };
    DeviceTreeWidget* tree = list->tree();
    check(tree, "plain");
    tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree->verticalScrollBar()->setValue(11);
    tree->setCurrentItem(item(cam(2)));
    const QPoint at = tree->visualItemRect(item(cam(4))).center();
    QHoverEvent hovered(QEvent::HoverEnter, at, at);
    QCoreApplication::sendEvent(tree->viewport(), &hovered);
    QCoreApplication::processEvents();
    check(tree, "scrolled, hovered and selected");
    // Taller than its rows: the empty part below them is filled too.
    showNewList(1600);
    fill();
    QCoreApplication::processEvents();
    check(list->tree(), "taller than its rows");
}

// The view draws the names and state icons of its rows in its own paint; the list looks as when each label and row
// drew its own, with a row hovered (its buttons narrow the name), one being renamed (its name hidden) and one
// disabled (its icon paled), and in the image a dragged row carries.
TEST_F(RowsInView, TheViewDrawsTheNamesAsTheRowsOwnLabelsWould)
{
    fill();
    QCoreApplication::processEvents();
    DeviceTreeWidget* tree = list->tree();
    hover(built(cam(1)));
    tree->setItemEditMode(item(cam(2)));
    built(cam(3))->setEnabled(false);
    QCoreApplication::processEvents();
    const QRect row = tree->visualItemRect(item(cam(0))).translated(tree->viewport()->pos());
    const auto shots = [&] { return std::pair { tree->grab().toImage(), tree->rowImage(row).toImage() }; };
    const auto byView = shots();
    int names = 0, icons = 0;
    for (auto* widget : tree->findChildren<DeviceListItemWidget*>()) {
        names += widget->nameLabel()->textDrawnByView();
        icons += widget->stateIconDrawnByView();
        widget->nameLabel()->setTextDrawnByView(false);
        widget->setStateIconDrawnByView({});
    }
    EXPECT_GE(names, 3);
    EXPECT_GE(icons, 4);
    EXPECT_FALSE(built(cam(2))->nameLabel()->isVisible());
    const auto byLabels = shots();
    EXPECT_EQ(byView.first, byLabels.first);
    EXPECT_EQ(byView.second, byLabels.second);
}

// Camera rows with nothing of the view's own to draw skip its row drawing; a row hovered in the view, selected,
// alternating or with text of its item is drawn by the view, and the list looks the same either way.
TEST_F(RowsInView, PlainRowsSkipTheViewsDrawingAndLookTheSame)
{
    fill();
    QCoreApplication::processEvents();
    DeviceTreeWidget* tree = list->tree();
    const auto index = [&](int i) { return item(cam(i)); };
    const auto hoverView = [&](QEvent::Type type, int i) {
        const QPoint at = tree->visualItemRect(item(cam(i))).center();
        QHoverEvent event(type, at, at);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    };
    const auto shot = [&](bool skipped) {
        tree->setPlainRowsSkipped(skipped);
        const QImage image = tree->grab().toImage();
        tree->setPlainRowsSkipped(true);
        return image;
    };
    const QImage plain = shot(true);
    EXPECT_EQ(plain, shot(false));
    EXPECT_FALSE(tree->rowHasOwnDrawing(index(0)));

    struct Case {
        const char* name;
        std::function<void()> apply, undo;
        bool everyRow = false;
    };
    const Case cases[] = {
        { "hovered in the view", [&] { hoverView(QEvent::HoverEnter, 1); }, [&] { hoverView(QEvent::HoverLeave, 1); } },
        { "moved to from another row",
            [&] {
                hoverView(QEvent::HoverEnter, 0);
                hoverView(QEvent::HoverMove, 1);
            },
            [&] { hoverView(QEvent::HoverLeave, 1); } },
        { "selected", [&] { tree->setCurrentItem(item(cam(1))); }, [&] { tree->clearSelection(); } },
        { "alternating", [&] { tree->setAlternatingRowColors(true); }, [&] { tree->setAlternatingRowColors(false); },
            true },
        { "with text of its item", [&] { item(cam(1))->setText(0, "x"); }, [&] { item(cam(1))->setText(0, ""); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.apply();
        EXPECT_TRUE(tree->rowHasOwnDrawing(index(1)));
        EXPECT_EQ(tree->rowHasOwnDrawing(index(3)), c.everyRow) << "only the row concerned";
        const QImage skipped = shot(true);
        EXPECT_NE(skipped, plain) << "the view draws something of its own for the row";
        EXPECT_EQ(skipped, shot(false));
        c.undo();
        EXPECT_FALSE(tree->rowHasOwnDrawing(index(1)));
    }
    EXPECT_EQ(shot(true), plain);
}

} // namespace
