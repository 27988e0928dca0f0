// Context menus by kind and state, their actions, and the focus reaction of the list.
#include "device_list_item_widget.h"
#include "dialogkit/cmessagebox.h"
#include "ip_config_dlg.h"
#include "list_fixture.h"
#include "modal_answerer.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

// Covers the menus the list builds for its rows, the slots behind them, its reaction to a new
// focus, and the closing of menus and dialogs whose device goes. SetUp lists a row for each kind
// and state that changes a menu, and listWithout() repeats that update with one id left out, which
// is how a device disappears here. Most tests build a menu and read or trigger it without showing
// it. Where the tested call blocks in a menu or dialog, a timer or a ModalAnswerer has to be set
// up before the call.
class Menus : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        service.card("en0", "1"), service.card("usb", "2"), service.card("fg", "4");
        // Item 19 of the opened card names fgCam. The service knows this camera, but the update
        // below does not list it, so it gets no row of its own.
        service.card("fgOpen", "4", "1"), service.cardInfo[{ "fgOpen", 19 }] = "fgCam";
        service.camera("fgCam", "", "0", "11111");
        service.camera("normal", "en0"), service.camera("far", "en0", "0", "00001");
        service.camera("grab", "en0", "0", "11111"), service.camera("open", "en0", "1", "11011");
        service.camera("u3", "usb", "3", "11011"), service.camera("u3map", "usb", "3", "11011");
        service.camera("cl", "en0", "4", "00001"), service.camera("odd", "en0", "7", "00011");
        // The one difference between "u3map" and "u3", and what enables attribute import and
        // export in its menu.
        service.remoteNodeMaps = { "u3map" };
        service.deviceList(
            0, { "en0", "usb", "fg", "fgOpen" }, { "normal", "far", "grab", "open", "u3", "u3map", "cl", "odd" });
    }
    // Entries as "Text", greyed ones as "-Text", separators as "|".
    QString menuOf(const QString& id)
    {
        QTreeWidgetItem* row = item(id);
        // Told apart from the empty text of a row whose menu has no entries, so a row that was
        // never built cannot pass as one.
        if (row == nullptr)
            return "no row";
        // The caller owns the menu. A row with nothing to offer gets an empty menu and not a null
        // one, as the next lines rely on.
        std::unique_ptr<QMenu> menu(list->buildTreeMenu(row));
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << (a->isSeparator() ? "|" : (a->isEnabled() ? "" : "-") + a->text());
        return entries.join(',');
    }
    void select(const QString& id) { list->tree()->setCurrentItem(item(id)); }
    // The list as the logic reports it, without `gone`.
    void listWithout(const std::string& gone)
    {
        // `gone` may be a card or a camera and is taken out of both lists. An empty text matches
        // no id, so listWithout("") brings the full list back.
        std::vector<std::string> cards { "en0", "usb", "fg", "fgOpen" };
        std::vector<std::string> cams { "normal", "far", "grab", "open", "u3", "u3map", "cl", "odd" };
        std::erase(cards, gone), std::erase(cams, gone);
        service.deviceList(0, cards, cams);
    }
    static QAction* entry(QMenu& menu, const QString& text)
    {
        for (QAction* a : menu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    void recordAll()
    {
        record(&DeviceListWidget::CamImportAttribute, "CamImportAttribute");
        record(&DeviceListWidget::CamExportAttribute, "CamExportAttribute");
        record(&DeviceListWidget::CamSaveGenICamXML, "CamSaveGenICamXML");
        record(&DeviceListWidget::CardExportConfigFile, "CardExportConfigFile");
        record(&DeviceListWidget::CardImportConfigFile, "CardImportConfigFile");
    }
};

// Entries of every kind of menu, for a device still listed and for one gone while its menu was up: the selection has
// moved on to a neighbour by then, and the entry must not act on that one.
TEST_F(Menus, EntriesActOnTheirMenusDeviceAndOnNoOtherOnceItWent)
{
    recordAll();
    const struct {
        const char* id;
        const char* entry;
        const char* request; // while the device is listed
    } cases[] = {
        { "normal", "Connect", "CamConnect(normal)" },
        { "normal", "IP config", "IpConfigDlg" },
        { "open", "Disconnect", "CamDisconnect(open)" },
        { "open", "Start grabing", "CamStartGrab(open)" },
        { "grab", "Stop grabing", "CamStopGrab(grab)" },
        { "open", "Export attribute", "CamExportAttribute(open)" },
        { "open", "Import attribute", "CamImportAttribute(open)" },
        { "open", "Save GenICam XML", "CamSaveGenICamXML(open)" },
        { "open", "User-defined device name", "rename(open)" },
        { "u3map", "Import attribute", "CamImportAttribute(u3map)" },
        { "cl", "Connect", "CLCamConnect(cl,,)" },
        { "fgOpen", "Disconnect", "CardDisconnect(fgOpen)" },
        { "fgOpen", "Save GenICam XML", "CamSaveGenICamXML(fgOpen)" },
    };
    for (const auto& c : cases) {
        // Each entry runs twice: with its device still listed it must send the request, and with
        // the device gone nothing at all.
        for (const bool gone : { false, true }) {
            SCOPED_TRACE(std::string(c.id) + " " + c.entry + (gone ? ", gone" : ""));
            // The pass before may have removed a device, so the full list comes back before the
            // row is looked up.
            listWithout("");
            select(c.id);
            // Built while the device is listed and kept through the update that removes it, like a
            // menu that is open at that moment.
            std::unique_ptr<QMenu> menu(list->buildTreeMenu(item(c.id)));
            QAction* action = entry(*menu, c.entry);
            ASSERT_NE(action, nullptr);
            ASSERT_TRUE(action->isEnabled());
            if (gone) {
                listWithout(c.id);
                // Were nothing selected, an entry that wrongly went by the selection would stay
                // silent too, and the case would prove nothing.
                ASSERT_FALSE(list->tree()->selectedItems().isEmpty()) << "the selection moved on";
            } else {
                // The selection leaves the menu's device here as well, so the request can carry
                // the right id only if the entry kept it from when the menu was built.
                select(c.id == std::string("far") ? "normal" : "far");
            }
            requests.clear();
            // Has to exist before the trigger: "IP config" opens a modal dialog, which blocks
            // until it is answered. What is seen begins with the dialog's name, up to the first
            // colon.
            ModalAnswerer answerer;
            action->trigger();
            QStringList got = requests;
            for (const QString& dialog : answerer.seen)
                got << dialog.section(':', 0, 0);
            // A rename sends no request; it shows as an open editor on the row. Ending the edit
            // here keeps it from reaching into the next pass.
            if (QTreeWidgetItem* edited = list->tree()->editItem()) {
                got << "rename(" + edited->text(1) + ")";
                emit qobject_cast<DeviceListItemWidget*>(list->tree()->itemWidget(edited, 0))->edittingFinish();
            }
            EXPECT_EQ(got.join(' ').toStdString(), gone ? "" : c.request);
        }
    }
}

// A context menu or IP dialog up for a device that leaves the list closes; an IP change under way ends first.
TEST_F(Menus, AMenuOrIpDialogOfADeviceThatGoesCloses)
{
    list->resize(300, 600);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    // Fails a run that would wait for the user.
    bool stuck = false;
    // The calls under test block in an event loop of their own, in which timers still fire. After
    // five seconds this one closes whatever is still up, so the call returns and the check on
    // `stuck` fails instead of the run hanging.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activePopupWidget())
            stuck = true, w->close();
        if (QWidget* w = QApplication::activeModalWidget())
            stuck = true, w->close();
    });
    watchdog.start(5000);

    // Queued before the blocking call, so it fires inside the menu's own loop, when the menu is
    // already up.
    QTimer::singleShot(0, [&] { listWithout("normal"); });
    const QRect row = list->tree()->visualItemRect(item("normal"));
    ASSERT_TRUE(row.isValid());
    list->on_showTreeRightMenu(row.center());
    EXPECT_FALSE(stuck) << "the menu stayed up";

    listWithout("");
    // Reset before each step, so that a failure is reported for the step it belongs to.
    stuck = false;
    QTimer::singleShot(0, [&] { listWithout("far"); });
    list->on_setCameraIpAddress("far");
    EXPECT_FALSE(stuck) << "the IP dialog stayed up";

    // A camera that moves to another adapter is still there: its dialog stays up until the camera goes.
    listWithout("");
    stuck = false;
    bool upAfterMove = false;
    QTimer::singleShot(0, [&] {
        // Item 1 is the camera's adapter. The update moves its row from "en0" to "usb" and may
        // rebuild it, yet the camera is still listed.
        service.cameraInfo[{ "far", 1 }] = "usb";
        listWithout("");
        // Waits a little, so that a dialog closed by the move has had time to go before it is
        // looked for. Only then does the camera leave, which ends the blocking call.
        QTimer::singleShot(20, [&] {
            upAfterMove = qobject_cast<IpConfigDlg*>(QApplication::activeModalWidget()) != nullptr;
            listWithout("far");
        });
    });
    list->on_setCameraIpAddress("far");
    // Back to its old adapter for the steps that follow.
    service.cameraInfo[{ "far", 1 }] = "en0";
    EXPECT_TRUE(upAfterMove);
    EXPECT_FALSE(stuck) << "the IP dialog stayed up";

    // The camera goes while the failure of a change is shown: the box stays until answered, then the dialog closes.
    listWithout("");
    stuck = false;
    // Makes the address change fail, which brings up the message box over the dialog.
    service.ipResult = -1;
    // Turns null by itself when the dialog is deleted, so it can be tested after the blocking call
    // without touching a dead object.
    QPointer<IpConfigDlg> dialog;
    QStringList seen;
    QTimer driver;
    // Fires on each pass of whichever loop is running. First it finds the dialog and presses OK,
    // and later, within the box's loop, it finds the box, removes the camera and answers.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (dialog == nullptr && (dialog = qobject_cast<IpConfigDlg*>(modal)) != nullptr) {
            seen << "dialog";
            // The handler does not return until the box is answered. Queued, it starts after this
            // timeout has ended, so the timer is free to fire again in the box's loop.
            QMetaObject::invokeMethod(dialog, &IpConfigDlg::on_okBtnClicked, Qt::QueuedConnection);
        } else if (auto* box = qobject_cast<CMessageBox*>(modal)) {
            seen << "box";
            listWithout("normal");
            // Carries out deletions already asked for. A dialog deleted too early would go now,
            // while its change is still under way, and the box over it would no longer be visible.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(box->isVisible());
            box->close();
        }
    });
    driver.start(0);
    list->on_setCameraIpAddress("normal");
    driver.stop();
    // Completes a pending deletion of the dialog, so the null check below tells whether it was
    // really deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(seen, (QStringList { "dialog", "box" }));
    EXPECT_FALSE(stuck) << "the IP dialog stayed up";
}

TEST_F(Menus, EntriesByKindAndState)
{
    // "far" cannot be connected but keeps "IP config", which is greyed once a camera is opened.
    // Grabbing greys attribute import and export but not "Save GenICam XML". USB and Camera Link
    // rows have no IP entry, and "odd", of kind 7, has an empty menu like the adapters.
    const struct {
        const char* id;
        const char* menu;
    } cases[] = {
        { "1", "" },
        { "en0", "" },
        { "usb", "" },
        { "odd", "" },
        { "normal",
            "Connect,-Start grabing,|,IP config,-User-defined device name,|,-Export attribute,-Import attribute,"
            "-Save GenICam XML" },
        { "far",
            "-Connect,-Start grabing,|,IP config,-User-defined device name,|,-Export attribute,-Import attribute,"
            "-Save GenICam XML" },
        { "grab",
            "Disconnect,Stop grabing,|,-IP config,User-defined device name,|,-Export attribute,-Import attribute,"
            "Save GenICam XML" },
        { "open",
            "Disconnect,Start grabing,|,-IP config,User-defined device name,|,Export attribute,Import attribute,"
            "Save GenICam XML" },
        { "u3",
            "Disconnect,Start grabing,|,User-defined device name,-Import attribute,-Export attribute,Save GenICam "
            "XML" },
        { "u3map",
            "Disconnect,Start grabing,|,User-defined device name,Import attribute,Export attribute,Save GenICam XML" },
        { "cl", "Connect,-Start grabing,|,-Import attribute,-Export attribute,-Save GenICam XML" },
        { "fg",
            "Connect,|,-Export attribute,-Import attribute,-Save GenICam XML,-Export grabber config file,"
            "-Import grabber config file" },
        { "fgOpen",
            "Disconnect,|,-Export attribute,-Import attribute,Save GenICam XML,-Export grabber config file,"
            "-Import grabber config file" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(menuOf(c.id), c.menu) << c.id;
}

TEST_F(Menus, ActionsSendTheSelectedId)
{
    recordAll();
    record(&DeviceListWidget::CardNetworkCardPropertySetting, "CardNetworkCardPropertySetting");
    service.cameraInfo[{ "cl", 65 }] = "proto";
    // These slots are called with no menu behind them and take the selected row. One slot serves
    // both directions: on_camAction1 connects "normal" and disconnects "grab".
    const struct {
        const char* id;
        void (DeviceListWidget::*action)();
        const char* request;
    } cases[] = {
        { "normal", &DeviceListWidget::on_camAction1, "CamConnect(normal)" },
        { "grab", &DeviceListWidget::on_camAction1, "CamDisconnect(grab)" },
        { "open", &DeviceListWidget::on_camAction2, "CamStartGrab(open)" },
        { "grab", &DeviceListWidget::on_camAction2, "CamStopGrab(grab)" },
        { "open", &DeviceListWidget::on_camAction5, "CamImportAttribute(open)" },
        { "open", &DeviceListWidget::on_camAction6, "CamExportAttribute(open)" },
        { "fgOpen", &DeviceListWidget::on_camAction7, "CamSaveGenICamXML(fgOpen)" },
        { "fgOpen", &DeviceListWidget::on_cardExportConfigFile, "CardExportConfigFile(fgOpen)" },
        { "fgOpen", &DeviceListWidget::on_cardImportConfigFile, "CardImportConfigFile(fgOpen)" },
        { "en0", &DeviceListWidget::on_cardAction1, "CardNetworkCardPropertySetting(en0)" },
        // A Camera Link camera without a recorded serial port sends an empty one.
        { "cl", &DeviceListWidget::on_clCamOperation, "CLCamConnect(cl,proto,)" },
    };
    for (const auto& c : cases) {
        requests.clear();
        select(c.id);
        (list.get()->*c.action)();
        EXPECT_EQ(requests, QStringList { c.request }) << c.id << " " << c.request;
    }
    // Nothing selected: nothing sent.
    requests.clear();
    // The current item may remain after this, so the slots must go by the selection and not by the
    // current row.
    list->tree()->clearSelection();
    list->on_camAction1();
    list->on_camAction5();
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(Menus, IpConfigActionOpensTheDialogAndRefreshesAfter)
{
    ModalAnswerer answerer;
    select("normal");
    // Drops what the selection itself logged, so that the refresh after the dialog is the one call
    // left to compare.
    service.calls.clear();
    list->on_camAction3();
    EXPECT_EQ(answerer.seen.size(), 1);
    EXPECT_TRUE(answerer.seen.value(0).startsWith("IpConfigDlg")) << answerer.seen.value(0).toStdString();
    EXPECT_EQ(service.calls, std::vector<std::string> { "RefreshCameraList(1)" });
}

TEST_F(Menus, FocusSelectsOnlyAnItemOfTheSameKind)
{
    // Type 2 with the camera id "normal" finds an item of another kind and selects nothing, and
    // neither does an id not listed. Batch buttons need a root, open a camera that can be
    // connected, and start an opened one that is not yet grabbing.
    const struct {
        int type;
        const char* id;
        const char* selected;
        bool batch, open, start;
    } cases[] = {
        { 3, "normal", "normal", false, true, false },
        { 3, "open", "open", false, false, true },
        { 3, "grab", "grab", false, false, false },
        { 2, "normal", "", false, false, false },
        { 3, "gone", "", false, false, false },
        { 1, "1", "1", true, false, false },
    };
    for (const auto& c : cases) {
        // Starts from another selected row, so an empty result shows that the focus cleared the
        // old selection and did not merely leave things as they were.
        select("en0");
        service.calls.clear();
        service.SetFocus(ZuvozaVuv3::FOCUS_TYPE(c.type), c.id);
        const QList<QTreeWidgetItem*> selected = list->tree()->selectedItems();
        EXPECT_EQ(selected.isEmpty() ? QString() : selected.first()->text(1), c.selected) << c.id;
        EXPECT_EQ(button("btnBatchConnect")->isEnabled(), c.batch) << c.id;
        EXPECT_EQ(button("btnOpenDevice")->isEnabled(), c.open) << c.id;
        EXPECT_EQ(button("btnStartGrab")->isEnabled(), c.start) << c.id;
        // The selection made by the focus does not announce a focus of its own.
        EXPECT_EQ(service.calls.size(), 1u) << c.id;
    }
}

} // namespace
