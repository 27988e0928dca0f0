// Item widgets: state icons, hover buttons by state and type, connect and IP requests.
#include "device_list_card_item_widget.h"
#include "device_list_item_widget.h"
#include "fake_device_list_service.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Drives camera and card rows directly with made-up enter and leave events, clicks and refreshes,
// and judges them by their buttons, geometry, signals and rendered images. A camera row builds its
// buttons on the first enter event, so tests call hover() before they look a button up by its
// object name. The event is sent, not posted, and is handled before hover() returns. To change a
// state, a test rewrites the device in the fake service and then either clicks, which reads the
// service anew, or calls refresh(), which updates the row's look.
void hover(QWidget& w)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&w, &enter);
}

TEST(DeviceListItemWidget, HoverButtonsByStateAndType)
{
    // The IP button needs a camera that is not occupied, and kinds 3 and 4 do not get it at all.
    // Connect needs the subnet for kinds 0 and 5, as "00001" shows, but not for kind 4. Occupied
    // without opened, "10011", leaves neither button.
    const struct {
        const char* kind;
        const char* flags; // occupied, opened, grabbing, in subnet, online
        bool ip, connect;
    } cases[] = {
        { "0", "00011", true, true },
        { "0", "00001", true, false },
        { "0", "10011", false, false },
        { "0", "11011", false, true },
        { "0", "11111", false, true },
        { "3", "00011", false, true },
        { "4", "00001", false, true },
        { "5", "00001", true, false },
    };
    for (const auto& c : cases) {
        FakeDeviceListService s;
        s.camera("c", "card", c.kind, c.flags);
        // Declared before the row so that the row is destroyed first; the other way round the
        // parent would delete a child that lives on the stack.
        QWidget parent;
        DeviceListItemWidget w("c", s, &parent);
        // isVisible() is true only when the ancestors are shown too, so without this each button
        // would count as hidden.
        parent.show();
        // A button not built yet is not shown either.
        const auto shown = [&w](const char* name) {
            auto* button = w.findChild<QPushButton*>(name);
            return button != nullptr && button->isVisible();
        };
        EXPECT_FALSE(shown("pushButton_ip") || shown("pushButton_connect"));
        hover(w);
        EXPECT_EQ(shown("pushButton_ip"), c.ip) << c.kind << c.flags;
        EXPECT_EQ(shown("pushButton_connect"), c.connect) << c.kind << c.flags;
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&w, &leave);
        EXPECT_FALSE(shown("pushButton_ip") || shown("pushButton_connect"));
        hover(w);
        EXPECT_EQ(shown("pushButton_connect"), c.connect) << "hovered again " << c.kind << c.flags;
        // The second hover has to show the buttons built by the first, not add another pair.
        EXPECT_LE(w.findChildren<QPushButton*>().size(), 2) << "built once";
    }
}

// Built by the first hover, the buttons take the places the form gave them: IP, then connect, at the row's end,
// and the name gives them its room; a rename's stack keeps the name's place.
TEST(DeviceListItemWidget, HoverButtonsSitAtTheRowsEnd)
{
    for (const bool renamedFirst : { false, true }) {
        FakeDeviceListService s;
        s.camera("c", "card", "0", "00011");
        QWidget parent;
        DeviceListItemWidget w("c", s, &parent);
        w.setGeometry(0, 0, 318, 30);
        parent.show();
        if (renamedFirst) {
            // A rename begun and ended with the same name, so that the buttons are then added to a
            // row whose name already sits in the stack.
            w.changeToEditMode();
            w.quitEditMode("c");
        }
        auto* name = w.findChild<QLabel*>("label_name");
        // Mapped to the row's coordinates, since the label's own geometry is relative to its
        // parent, which may be the stack.
        const int nameRight = name->mapTo(&w, QPoint(name->width(), 0)).x();
        hover(w);
        // Layouts are redone by a posted event; until it is delivered, the geometries are those
        // from before the buttons came.
        QCoreApplication::sendPostedEvents();
        auto* ip = w.findChild<QPushButton*>("pushButton_ip");
        auto* connect = w.findChild<QPushButton*>("pushButton_connect");
        ASSERT_TRUE(ip != nullptr && connect != nullptr);
        // Counted from the right edge of 318: connect starts at 292, and IP at 260, which leaves a
        // gap of 6. Both are 26 high and centred in the 30 of the row, hence y = 2.
        EXPECT_EQ(connect->geometry(), QRect(318 - 26, 2, 26, 26)) << renamedFirst;
        EXPECT_EQ(ip->geometry(), QRect(318 - 26 - 6 - 26, 2, 26, 26)) << renamedFirst;
        // The name's right edge must have moved left and, by the next check, must not reach under
        // the IP button.
        EXPECT_LT(name->mapTo(&w, QPoint(name->width(), 0)).x(), nameRight) << renamedFirst;
        EXPECT_LE(name->mapTo(&w, QPoint(name->width(), 0)).x(), ip->x()) << renamedFirst;
    }
}

// A hover button's keyboard focus frame is drawn in the row's selection colour.
TEST(DeviceListItemWidget, HoverButtonsTakeTheRowsSelectionColour)
{
    FakeDeviceListService s;
    s.camera("c", "card", "0", "00011");
    DeviceListItemWidget w("c", s, nullptr);
    hover(w);
    for (const char* name : { "pushButton_ip", "pushButton_connect" }) {
        auto* button = w.findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        // A palette keeps one colour for each group, so a highlight set for the active one alone
        // would be lost when the window is inactive or the button disabled.
        for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            EXPECT_EQ(button->palette().color(group, QPalette::Highlight), QColor(75, 210, 149, 30)) << name;
    }
}

TEST(DeviceListItemWidget, ConnectButtonActsOnTheCurrentState)
{
    FakeDeviceListService s;
    s.camera("cl", "card", "4");
    // Items 65 and 66 go out with the connect signal as its second and third arguments.
    s.cameraInfo[{ "cl", 65 }] = "proto", s.cameraInfo[{ "cl", 66 }] = "COM1";
    DeviceListItemWidget w("cl", s, nullptr);
    QSignalSpy clConnect(&w, &DeviceListItemWidget::item_CLCamConnect);
    QSignalSpy clDisconnect(&w, &DeviceListItemWidget::item_CLCamDisconnect);
    hover(w);
    auto* button = w.findChild<QPushButton*>("pushButton_connect");
    // click() works on an enabled button even when it is not shown, so the row needs no visible
    // parent here.
    button->click();
    ASSERT_EQ(clConnect.size(), 1);
    EXPECT_EQ(clConnect[0][1].toString(), "proto");
    EXPECT_EQ(clConnect[0][2].toString(), "COM1");

    // Occupied since the last refresh: the button still shows, the click asks for nothing.
    s.camera("cl", "card", "4", "10000");
    button->click();
    EXPECT_EQ(clConnect.size(), 1);
    // Opened by now, and again with no refresh: the same button asks for a disconnect, because the
    // click goes by the service's state and not by the face it wears.
    s.camera("cl", "card", "4", "11100");
    button->click();
    EXPECT_EQ(clDisconnect.size(), 1);
}

TEST(DeviceListItemWidget, IpButtonFocusesThenAsks)
{
    FakeDeviceListService s;
    s.camera("c", "card");
    DeviceListItemWidget w("c", s, nullptr);
    QSignalSpy ip(&w, &DeviceListItemWidget::item_CamSetIPAddress);
    hover(w);
    w.findChild<QPushButton*>("pushButton_ip")->click();
    // The focus is the only call to the service. The row itself opens no dialog and starts no
    // refresh; it leaves that to whoever receives the signal.
    EXPECT_EQ(s.calls, std::vector<std::string> { "SetFocus(3,c)" });
    EXPECT_EQ(ip.size(), 1);
}

TEST(DeviceListItemWidget, GrabbingKeepsTheOpenedFaceAnd3dIcon)
{
    FakeDeviceListService s;
    s.camera("c", "card", "1", "11011");
    DeviceListItemWidget w("c", s, nullptr);
    hover(w);
    auto* connect = w.findChild<QPushButton*>("pushButton_connect");
    EXPECT_EQ(connect->property("face").toString(), "disconnect");
    s.camera("c", "card", "1", "11111");
    // Opened and grabbing share the disconnect face, so storedStatus() is what shows that the
    // refresh took in the new state.
    w.refresh();
    EXPECT_EQ(connect->property("face").toString(), "disconnect");
    EXPECT_EQ(w.storedStatus(), DeviceDataTrans::Grabbing);
}

// Line-profile and structured-light cameras have no grabbing icon: a row first seen grabbing shows the opened one,
// as a row that saw the camera open before does, instead of none.
TEST(DeviceListItemWidget, RowsFirstSeenGrabbingWithoutAGrabbingIconShowTheOpenedOne)
{
    // Each picture comes from a new service and a new row, so the row has no earlier state from
    // which an icon could be left over. grab() renders it without showing it.
    const auto drawn = [](const char* kind, const char* flags) {
        FakeDeviceListService s;
        s.camera("c", "card", kind, flags);
        DeviceListItemWidget w("c", s, nullptr);
        w.resize(200, 30);
        return w.grab().toImage();
    };
    for (const char* kind : { "1", "5" }) {
        SCOPED_TRACE(kind);
        // The picture to match. The last check, against a camera not yet opened, keeps the
        // equality from passing merely because no icon is drawn at all.
        const QImage opened = drawn(kind, "11011");
        EXPECT_EQ(drawn(kind, "11111"), opened);
        EXPECT_NE(drawn(kind, "00011"), opened) << "the opened icon is one of its own";
    }
}

// A button drawn with nothing but one image group's normal face, beside the button under test.
QImage face(QWidget& parent, const QString& group)
{
    // A child of the tested button's own parent, so the same inherited style applies to both.
    // Being a local, it leaves the parent again on return.
    QPushButton reference(&parent);
    reference.setFixedSize(26, 26);
    // The single arg() fills both %1, so "PushButton_IP" gives
    // :/PushButton_IP/resourceFile/PushButton_IP/Normal.png.
    reference.setStyleSheet(
        QString("QPushButton{background: transparent; border-image: url(:/%1/resourceFile/%1/Normal.png);}")
            .arg(group));
    reference.show();
    return reference.grab().toImage();
}

TEST(DeviceListItemWidget, HoverButtonsWearTheirFacesOnceShown)
{
    const struct {
        const char* flags; // occupied, opened, grabbing, in subnet, online
        const char* button;
        const char* group;
        const char* laterFlags; // refreshed while the button shows; empty for none
        const char* laterGroup;
    } cases[] = {
        { "00011", "pushButton_ip", "PushButton_IP", "", "" },
        { "00011", "pushButton_connect", "PushButton_Connect", "11011", "PushButton_DisConnect" },
        { "11011", "pushButton_connect", "PushButton_DisConnect", "00011", "PushButton_Connect" },
        // First seen grabbing: the disconnect face, as for an opened camera.
        { "11111", "pushButton_connect", "PushButton_DisConnect", "00011", "PushButton_Connect" },
    };
    for (const auto& c : cases) {
        FakeDeviceListService s;
        s.camera("c", "card", "0", c.flags);
        QWidget parent;
        parent.setStyleSheet(deviceRowStyleSheet());
        DeviceListItemWidget w("c", s, &parent);
        parent.show();
        hover(w);
        auto* button = w.findChild<QPushButton*>(c.button);
        ASSERT_TRUE(button->isVisible()) << c.flags << c.button;
        EXPECT_EQ(button->grab().toImage(), face(parent, c.group)) << c.flags << c.button;
        if (*c.laterFlags == 0)
            continue;
        s.camera("c", "card", "0", c.laterFlags);
        // The button stays up through the refresh, so its face has to change in place, with no new
        // enter event.
        w.refresh();
        EXPECT_EQ(button->grab().toImage(), face(parent, c.laterGroup)) << c.flags << c.button;
    }

    FakeDeviceListService s;
    s.card("fg", "4", "0");
    QWidget parent;
    parent.setStyleSheet(deviceRowStyleSheet());
    DeviceListCardItemWidget card("fg", s, &parent);
    parent.show();
    hover(card);
    auto* button = card.findChild<QPushButton*>("pushButton_connect");
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->grab().toImage(), face(parent, "PushButton_Connect"));
}

TEST(DeviceListCardItemWidget, ButtonOpensOrClosesByTheOpenedFlag)
{
    FakeDeviceListService s;
    s.card("fg", "4", "0");
    DeviceListCardItemWidget w("fg", s, nullptr);
    QSignalSpy open(&w, &DeviceListCardItemWidget::item_CardConnect);
    QSignalSpy close(&w, &DeviceListCardItemWidget::item_CardDisconnect);
    // Found with no hover before it: unlike a camera row, a card row has its button from the
    // start.
    auto* button = w.findChild<QPushButton*>("pushButton_connect");
    button->click();
    // No refresh in between, so the second click has to read the opened flag anew to choose
    // closing.
    s.card("fg", "4", "1");
    button->click();
    EXPECT_EQ(open.size(), 1);
    EXPECT_EQ(close.size(), 1);
    // Each click also focuses the card, under type 2, whether it opens or closes it.
    EXPECT_EQ(s.calls, std::vector<std::string>({ "SetFocus(2,fg)", "SetFocus(2,fg)" }));
}

} // namespace
