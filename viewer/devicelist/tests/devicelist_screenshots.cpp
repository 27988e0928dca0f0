// The device list container as a real window with cards and cameras in every state, for review.
#include "batch_ip_config_dlg.h"
#include "device_list_item_widget.h"
#include "device_list_widget.h"
#include "devicelist/scan_camera_widget.h"
#include "dialogkit/cmessagebox.h"
#include "fake_device_list_service.h"
#include "guitest/interface_checks.h"
#include "guitest/screenshot.h"
#include "ip_config_dlg.h"
#include "ip_config_widget.h"
#include "ip_input.h"
#include "ip_rules.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(DeviceListScreenshots, ContainerWithDevices)
{
    // Declared before the container, so that it outlives the widgets that listen to it.
    FakeDeviceListService s;
    s.card("en0[192.168.1.10]", "1"), s.card("usbCard", "2"), s.card("grabber", "4", "1");
    s.camera("Left(SN1234)", "en0[192.168.1.10]", "0", "00011");
    s.camera("Right(SN1235)", "en0[192.168.1.10]", "0", "11111");
    s.camera("Profile(SN77)", "en0[192.168.1.10]", "1", "11011");
    s.camera("Far(SN9)", "en0[192.168.1.10]", "0", "00001");
    s.camera("Usb(SN5)", "usbCard", "3", "10011");
    // Built before the list is announced: the container hears of the devices through the
    // notification below.
    ScanCameraWidget container(s, nullptr);
    container.resize(380, 600);
    s.deviceList(0, { "en0[192.168.1.10]", "usbCard", "grabber" },
        { "Left(SN1234)", "Right(SN1235)", "Profile(SN77)", "Far(SN9)", "Usb(SN5)" });
    EXPECT_FALSE(lyx::guitest::saveScreenshot(container, "devicelist").isEmpty());
    // Hovered rows show their buttons: IP and connect for a camera in the subnet, disconnect for a grabbing one.
    const auto hover = [&container](QEvent::Type type) {
        for (auto* row : container.findChildren<DeviceListItemWidget*>()) {
            if (row->getCurrentCamID() == "Left(SN1234)" || row->getCurrentCamID() == "Right(SN1235)") {
                // Handed straight to the row, as no real mouse moves in the test.
                QEvent event(type);
                QCoreApplication::sendEvent(row, &event);
            }
        }
    };
    hover(QEvent::Enter);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(container, "devicelist_hover").isEmpty());
    hover(QEvent::Leave);
    // The details panel of a focused camera.
    s.cameraInfo[{ "Right(SN1235)", 32 }] = "192.168.1.20", s.cameraInfo[{ "Right(SN1235)", 36 }] = "Maker";
    s.SetFocus(ZuvozaVuv3::FOCUS_CAMERA, "Right(SN1235)");
    EXPECT_FALSE(lyx::guitest::saveScreenshot(container, "devicelist_details").isEmpty());
    // A selected camera row, and the mouse over another one: the view's own highlights of the two rows.
    auto* tree = container.findChild<DeviceTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    tree->setCurrentItem(tree->findItemById("Right(SN1235)"));
    const QPoint far = tree->visualItemRect(tree->findItemById("Far(SN9)")).center();
    // The view marks the row under a hover event's position, so the event goes to the viewport in
    // its own coordinates.
    QHoverEvent moved(QEvent::HoverEnter, far, far);
    QCoreApplication::sendEvent(tree->viewport(), &moved);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(container, "devicelist_selected_hovered").isEmpty());
}

// Many cameras in every state on four adapters, in a side pane: its first rows, and its last ones scrolled to.
TEST(DeviceListScreenshots, ManyCameras)
{
    // Four adapters share the cameras evenly, 16 or 64 on each.
    for (const int cameras : { 64, 256 }) {
        FakeDeviceListService s;
        std::vector<std::string> cards, cams;
        for (int c = 0; c < 4; ++c) {
            cards.push_back("en" + std::to_string(c) + "[192.168." + std::to_string(c) + ".1]");
            s.card(cards.back(), "1");
        }
        const char* states[] = { "00011", "00001", "10011", "01011", "11111" };
        for (int i = 0; i < cameras; ++i) {
            cams.push_back("Cam" + std::to_string(i) + "(SN" + std::to_string(1000 + i) + ")");
            // Card, type and state repeat with periods of 4, 7 and 5, which mixes them. Camera 10,
            // for example, goes to card en2 (10 % 4 is 2), gets type "1" (10 % 7 is 3) and the
            // first state (10 % 5 is 0).
            s.camera(cams.back(), cards[size_t(i % 4)], i % 7 == 3 ? "1" : "0", states[i % 5]);
        }
        DeviceListWidget list(s, nullptr);
        list.resize(320, 900);
        list.show();
        s.deviceList(0, cards, cams);
        const QString name = QString("devicelist_%1_cameras").arg(cameras);
        EXPECT_FALSE(lyx::guitest::saveScreenshot(list, name).isEmpty());
        // A name that changes while shown is painted anew where it stands.
        s.cameraInfo[{ cams[4], 0 }] = "Renamed camera(SN1004)";
        s.deviceList(1, {}, { cams[4] });
        EXPECT_FALSE(lyx::guitest::saveScreenshot(list, name + "_renamed").isEmpty());
        // The maximum is read now, with the rows in place, as it grows with them.
        list.tree()->verticalScrollBar()->setValue(list.tree()->verticalScrollBar()->maximum());
        EXPECT_FALSE(lyx::guitest::saveScreenshot(list, name + "_end").isEmpty());
    }
}

// Names as cameras give them: empty, long, Chinese, and with bytes that are no UTF-8 (written out by the logic);
// and the context menu of one row.
TEST(DeviceListScreenshots, OddNamesAndARowsMenu)
{
    FakeDeviceListService s;
    s.card("en0[192.168.1.10]", "1");
    // The doubled backslashes make plain text of the escapes, so the second name holds no raw
    // bytes, while the fourth is real UTF-8. The first has nothing before its brackets.
    const std::vector<std::string> cams { "(SN1)", "Kamera\\xFF\\xFE(SN2)", std::string(300, 'L') + "(SN3)",
        "\xE5\xB7\xA6\xE7\x9B\xB8\xE6\x9C\xBA(SN4)", "Open(SN5)" };
    for (const std::string& cam : cams)
        s.camera(cam, "en0[192.168.1.10]", "0", cam == "Open(SN5)" ? "11011" : "00011");
    DeviceListWidget list(s, nullptr);
    list.resize(320, 400);
    list.show();
    s.deviceList(0, { "en0[192.168.1.10]" }, cams);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(list, "devicelist_odd_names").isEmpty());
    QTreeWidgetItem* open = list.tree()->findItemById("Open(SN5)");
    ASSERT_NE(open, nullptr);
    list.tree()->setCurrentItem(open);
    // The test owns the menu. Declared after the list, it is destroyed first, so the list cannot
    // delete it a second time as its child.
    std::unique_ptr<QMenu> menu(list.buildTreeMenu(open));
    // popup() returns at once, where exec() would block until the menu closes and leave no chance
    // for the picture.
    menu->popup(list.mapToGlobal(list.tree()->visualItemRect(open).center()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    EXPECT_FALSE(lyx::guitest::saveScreenshot(*menu, "devicelist_row_menu").isEmpty());
}

FakeDeviceListService adapterWithCameras()
{
    // Only en0 has the address entries 8 to 10 filled in, so the dialogs have one adapter with a
    // known subnet to measure entries against.
    FakeDeviceListService s;
    s.card("en0[192.168.1.10]", "1"), s.card("en1[10.0.0.1]", "1");
    s.cardInfo[{ "en0[192.168.1.10]", 8 }] = "192.168.1.10", s.cardInfo[{ "en0[192.168.1.10]", 9 }] = "255.255.255.0";
    s.cardInfo[{ "en0[192.168.1.10]", 10 }] = "0.0.0.0";
    s.camera("Far(SN9)", "en0[192.168.1.10]", "0", "00001");
    s.camera("Near(SN8)", "en1[10.0.0.1]");
    return s;
}

TEST(DeviceListScreenshots, IpConfigDialog)
{
    FakeDeviceListService s = adapterWithCameras();
    auto* dialog = new IpConfigDlg(s, "Far(SN9)", nullptr);
    dialog->show();
    // An address of another segment shows its advice icon.
    dialog->findChild<IPInput*>("lineEdit_ip")->setText(QString("10.1.1.5"));
    EXPECT_FALSE(lyx::guitest::saveScreenshot(*dialog, "devicelist_ip_config").isEmpty());
    delete dialog;
}

TEST(DeviceListScreenshots, BatchIpConfigDialog)
{
    FakeDeviceListService s = adapterWithCameras();
    QStringList ids { "Far(SN9)", "Near(SN8)" };
    auto* dialog = new BatchIPConfigDlg(s, ids, nullptr);
    dialog->form()->setAdapterTicked(0, true);
    dialog->show();
    EXPECT_FALSE(lyx::guitest::saveScreenshot(*dialog, "devicelist_batch_ip_config").isEmpty());
    delete dialog;
}

} // namespace

namespace {

using lyx::guitest::asLines;

// Names that englishTexts has to let pass, since they stay in Latin letters in the Chinese
// interface.
const QStringList kDeviceNames { "en0[192.168.1.10]", "en1[10.0.0.1]", "usbCard", "grabber", "Left(SN1234)",
    "Right(SN1235)", "Profile(SN77)", "Far(SN9)", "Near(SN8)", "Usb(SN5)", "Maker",
    // Transport layers go by their standard names.
    "Camera Link", "CoaXPress", "GenTL" };

void expectChineseAndWhole(const QWidget& w)
{
    // The search is repeated for the failure message, which then lists the very texts that were
    // found.
    EXPECT_TRUE(lyx::guitest::englishTexts(w, kDeviceNames).isEmpty())
        << asLines(lyx::guitest::englishTexts(w, kDeviceNames));
    EXPECT_TRUE(lyx::guitest::clippedTexts(w).isEmpty()) << asLines(lyx::guitest::clippedTexts(w));
}

// The list is switched while shown; the dialogs open after the switch, as they do in the program.
TEST(DeviceListScreenshots, InChinese)
{
    FakeDeviceListService s;
    s.card("en0[192.168.1.10]", "1"), s.card("grabber", "4", "1");
    s.camera("Left(SN1234)", "en0[192.168.1.10]", "0", "00011");
    s.camera("Right(SN1235)", "en0[192.168.1.10]", "0", "11111");
    ScanCameraWidget container(s, nullptr);
    container.resize(380, 600);
    s.deviceList(0, { "en0[192.168.1.10]", "grabber" }, { "Left(SN1234)", "Right(SN1235)" });
    s.cameraInfo[{ "Right(SN1235)", 32 }] = "192.168.1.20", s.cameraInfo[{ "Right(SN1235)", 36 }] = "Maker";
    s.SetFocus(ZuvozaVuv3::FOCUS_CAMERA, "Right(SN1235)");
    container.show();
    // Checked before the switch, so that text cut off after it can be put down to the translation.
    EXPECT_TRUE(lyx::guitest::clippedTexts(container).isEmpty()) << asLines(lyx::guitest::clippedTexts(container));
    // Lives to the end of the test, so the dialogs built below come up in Chinese as well.
    lyx::guitest::ChineseTranslation zh;
    ASSERT_TRUE(zh.loaded());
    expectChineseAndWhole(container);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(container, "devicelist_zh_details").isEmpty());

    FakeDeviceListService adapters = adapterWithCameras();
    auto* dialog = new IpConfigDlg(adapters, "Far(SN9)", nullptr);
    dialog->show();
    expectChineseAndWhole(*dialog);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(*dialog, "devicelist_zh_ip_config").isEmpty());
    delete dialog;

    QStringList ids { "Far(SN9)", "Near(SN8)" };
    auto* batch = new BatchIPConfigDlg(adapters, ids, nullptr);
    batch->show();
    expectChineseAndWhole(*batch);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(*batch, "devicelist_zh_batch_ip_config").isEmpty());
    delete batch;
}

// The reasons the IP dialog gives for an address no device can live at, one of each rule.
TEST(DeviceListScreenshots, AddressRulesReadInChinese)
{
    lyx::guitest::ChineseTranslation zh;
    ASSERT_TRUE(zh.loaded());
    // Two Latin letters in a row count as an untranslated word. IP is taken out of the reason
    // first, as it stays the same in Chinese.
    const QRegularExpression english("[A-Za-z]{2,}");
    // In order: a field short, network 0, loopback, multicast, limited broadcast, the reserved
    // range from 240, and then the first and last address of a subnet, which name the network and
    // its broadcast. The first entry spells out std::pair so that the bare braces after it get
    // their type.
    for (auto [ip, mask] :
        { std::pair { "192.168.1", "255.255.255.0" }, { "0.1.2.3", "255.0.0.0" }, { "127.0.0.1", "255.0.0.0" },
            { "224.0.0.1", "255.255.255.0" }, { "255.255.255.255", "255.255.255.0" }, { "240.0.0.1", "255.255.255.0" },
            { "192.168.1.0", "255.255.255.0" }, { "192.168.1.255", "255.255.255.0" } }) {
        const QString reason = devicelist::unusableHostAddress(ip, mask);
        EXPECT_FALSE(reason.isEmpty()) << ip;
        EXPECT_FALSE(QString(reason).remove("IP").contains(english)) << ip << ": " << reason.toStdString();
    }
}

// No translation is loaded here, so these are the texts as written in the source.
TEST(DeviceListScreenshots, DialogsShowWholeTexts)
{
    FakeDeviceListService adapters = adapterWithCameras();
    auto* dialog = new IpConfigDlg(adapters, "Far(SN9)", nullptr);
    dialog->show();
    EXPECT_TRUE(lyx::guitest::clippedTexts(*dialog).isEmpty()) << asLines(lyx::guitest::clippedTexts(*dialog));
    delete dialog;
}

} // namespace

namespace {

// Runs `look` on each message box the code under test opens, then closes it.
class BoxWatch : public QObject {
public:
    // The box is modal, so the code under test waits inside it and cannot go on to check it. A
    // timer still fires in the box's own event loop; it finds the box, runs the look on it and
    // closes it, which lets the code continue. Construct the watch before the call that opens the
    // box, and keep it alive until that call returns.
    explicit BoxWatch(std::function<void(QDialog&)> look)
        : m_look(std::move(look))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<CMessageBox*>(QApplication::activeModalWidget());
            // Ticks with no message box open, or with the one already looked at, do nothing.
            if (!box || box == m_last)
                return;
            // Set before processEvents, which may let the timer fire again for the same box.
            m_last = box;
            // Lets pending layout and paint events run, so that the look sees the box at its final
            // size.
            QCoreApplication::processEvents();
            m_look(*box);
            ++seen;
            box->close();
        });
        m_timer.start(10);
    }
    // Boxes that were looked at; tests expect 1, which catches both a missing box and a second
    // one.
    int seen = 0;

private:
    std::function<void(QDialog&)> m_look;
    QTimer m_timer;
    // A QPointer turns null when the box is destroyed, so a later box at the same address still
    // counts as new.
    QPointer<QDialog> m_last;
};

// The IP dialog's refusals and warnings: each box is as large as its text needs, in both languages.
TEST(DeviceListScreenshots, IpDialogMessagesShowTheirWholeTexts)
{
    const struct {
        const char* name;
        const char* ip;
        const char* mask;
        // What the service answers to the IP change. The first three cases leave it at 0, so their
        // box has to come from the entry alone; the last two enter a usable address and get their
        // box from the answer.
        int result;
    } cases[] = {
        { "loopback", "127.0.0.9", "255.0.0.0", 0 },
        { "subnet_broadcast", "10.0.0.255", "255.255.255.0", 0 },
        { "zero_mask", "192.168.1.20", "0.0.0.0", 0 },
        { "not_stored", "192.168.1.20", "255.255.255.0", -4 },
        { "failed", "192.168.1.20", "255.255.255.0", -1 },
    };
    for (const bool chinese : { false, true }) {
        // Created inside the pass, so the English pass runs without it and it goes away with the
        // pass.
        std::unique_ptr<lyx::guitest::ChineseTranslation> zh;
        if (chinese) {
            zh = std::make_unique<lyx::guitest::ChineseTranslation>();
            ASSERT_TRUE(zh->loaded());
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (chinese ? " zh" : " en"));
            FakeDeviceListService s = adapterWithCameras();
            s.ipResult = c.result;
            // The dialog may delete itself once OK is handled; the QPointer then turns null and
            // the delete at the end does nothing.
            QPointer<IpConfigDlg> dialog = new IpConfigDlg(s, "Far(SN9)", nullptr);
            dialog->show();
            dialog->findChild<IPInput*>("lineEdit_ip")->setText(QString(c.ip));
            dialog->findChild<IPInput*>("lineEdit_mask")->setText(QString(c.mask));
            BoxWatch watch([&](QDialog& box) {
                auto* message = box.findChild<QLabel*>("lbMessage");
                // A failed ASSERT leaves just this lambda; BoxWatch still counts and closes the
                // box, so the test does not hang.
                ASSERT_NE(message, nullptr);
                // The wrapped text must need no more height than the label was given.
                EXPECT_LE(message->heightForWidth(message->width()), message->height())
                    << message->text().toStdString();
                EXPECT_TRUE(lyx::guitest::clippedTexts(box).isEmpty()) << asLines(lyx::guitest::clippedTexts(box));
                if (chinese) {
                    EXPECT_TRUE(lyx::guitest::englishTexts(box).isEmpty()) << asLines(lyx::guitest::englishTexts(box));
                }
                const QString shot = QString("devicelist_%1ip_message_%2").arg(chinese ? "zh_" : "", c.name);
                EXPECT_FALSE(lyx::guitest::saveScreenshot(box, shot).isEmpty());
            });
            dialog->on_okBtnClicked();
            EXPECT_EQ(watch.seen, 1);
            // Carries out a deletion the dialog may have posted for itself, before the pointer is
            // read.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete dialog.data();
        }
    }
}

} // namespace

namespace {

// A refused entry as the user sees it: the reason under the fields while typing, and the box on Enter.
TEST(DeviceListScreenshots, IpConfigDialogShowsARefusal)
{
    for (const bool chinese : { false, true }) {
        SCOPED_TRACE(chinese ? "zh" : "en");
        const auto zh = chinese ? std::make_unique<lyx::guitest::ChineseTranslation>() : nullptr;
        ASSERT_TRUE(!chinese || zh->loaded());
        FakeDeviceListService s = adapterWithCameras();
        QPointer<IpConfigDlg> dialog = new IpConfigDlg(s, "Far(SN9)", nullptr);
        dialog->show();
        // Key presses go to QApplication::focusWidget(), which needs an active window to give a
        // field of the dialog.
        QApplication::setActiveWindow(dialog);
        auto* ip = dialog->findChild<IPInput*>("lineEdit_ip");
        ip->field(3)->setFocus();
        ip->field(3)->selectAll();
        // One key at a time to whichever widget has the focus then, as typing may move it. The
        // hyphen is no digit and is refused, and the reason is still shown after the 5 that
        // follows.
        for (QChar c : QString("2-5")) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(dialog->form()->shownRefusal().isEmpty());
        EXPECT_TRUE(lyx::guitest::clippedTexts(*dialog).isEmpty()) << asLines(lyx::guitest::clippedTexts(*dialog));
        const QString prefix = chinese ? "devicelist_zh_ip_config_" : "devicelist_ip_config_";
        EXPECT_FALSE(lyx::guitest::saveScreenshot(*dialog, prefix + "refused_key").isEmpty());
        BoxWatch watch([&](QDialog& box) {
            EXPECT_TRUE(lyx::guitest::clippedTexts(box).isEmpty()) << asLines(lyx::guitest::clippedTexts(box));
            EXPECT_FALSE(lyx::guitest::saveScreenshot(box, prefix + "refused_box").isEmpty());
        });
        // Opens the box and waits in it until the watch closes it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(watch.seen, 1);
        // A refused entry must not reach the service.
        EXPECT_TRUE(s.calls.empty());
        delete dialog.data();
    }
}

// The batch form's refusal as the user sees it: the range that runs past the subnet's last host, under the
// fields with Apply off, and in the box when Apply is reached anyway.
TEST(DeviceListScreenshots, BatchIpConfigDialogShowsARefusal)
{
    for (const bool chinese : { false, true }) {
        SCOPED_TRACE(chinese ? "zh" : "en");
        const auto zh = chinese ? std::make_unique<lyx::guitest::ChineseTranslation>() : nullptr;
        ASSERT_TRUE(!chinese || zh->loaded());
        FakeDeviceListService s = adapterWithCameras();
        QStringList ids { "Far(SN9)", "Near(SN8)" };
        QPointer<BatchIPConfigDlg> dialog = new BatchIPConfigDlg(s, ids, nullptr);
        dialog->form()->setAdapterTicked(0, true);
        dialog->show();
        QApplication::setActiveWindow(dialog);
        auto* start = dialog->findChild<IPInput*>("lineEdit_ip");
        start->field(3)->setFocus();
        start->field(3)->selectAll();
        // Two cameras starting at 254 would take 254 and 255, and under the adapter's mask 255 is
        // the broadcast address.
        QTest::keyClicks(QApplication::focusWidget(), "254");
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialog->findChild<QWidget*>("pushButton_OK")->isEnabled());
        EXPECT_FALSE(dialog->form()->shownRefusal().isEmpty());
        EXPECT_TRUE(lyx::guitest::clippedTexts(*dialog).isEmpty()) << asLines(lyx::guitest::clippedTexts(*dialog));
        if (chinese) {
            EXPECT_TRUE(lyx::guitest::englishTexts(*dialog, kDeviceNames).isEmpty())
                << asLines(lyx::guitest::englishTexts(*dialog, kDeviceNames));
        }
        const QString prefix = chinese ? "devicelist_zh_batch_ip_config_" : "devicelist_batch_ip_config_";
        EXPECT_FALSE(lyx::guitest::saveScreenshot(*dialog, prefix + "refused_range").isEmpty());
        BoxWatch watch([&](QDialog& box) {
            EXPECT_TRUE(lyx::guitest::clippedTexts(box).isEmpty()) << asLines(lyx::guitest::clippedTexts(box));
            EXPECT_FALSE(lyx::guitest::saveScreenshot(box, prefix + "refused_box").isEmpty());
        });
        // Called directly, because the disabled button would ignore a click.
        dialog->form()->onApplyButtonClicked();
        EXPECT_EQ(watch.seen, 1);
        // The longest reason, a heading with two lines under it, fits too.
        auto* gateway = dialog->findChild<IPInput*>("lineEdit_gateway");
        gateway->field(0)->setFocus();
        gateway->field(0)->selectAll();
        // Replaces just the first field of the gateway the form has filled in, so 192 becomes 10
        // and the gateway falls outside the subnet.
        QTest::keyClicks(gateway->field(0), "10");
        // A start that leaves room for both cameras, so the gateway is what the form refuses now.
        start->setText(QString("192.168.1.1"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->form()->shownRefusal().contains("10.168.1.1"))
            << dialog->form()->shownRefusal().toStdString();
        EXPECT_TRUE(lyx::guitest::clippedTexts(*dialog).isEmpty()) << asLines(lyx::guitest::clippedTexts(*dialog));
        EXPECT_FALSE(lyx::guitest::saveScreenshot(*dialog, prefix + "refused_gateway").isEmpty());
        // Neither the direct call to Apply nor the entries may have reached the service.
        EXPECT_TRUE(s.calls.empty());
        delete dialog.data();
    }
}

} // namespace
