// The IP dialog and the batch dialog over the fake logic: proposal, advice icons, OK paths and batch runs.
#include "batch_ip_config_dlg.h"
#include "busy_tip.h"
#include "fake_device_list_service.h"
#include "guitest/interface_checks.h"
#include "ip_config_dlg.h"
#include "ip_config_widget.h"
#include "ip_input.h"
#include "lyx/clock.h"
#include "modal_answerer.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Time passes only by what is slept, so the tip's minimum time is kept without waiting.
class SleepRecorder : public lyx::Clock {
public:
    // Starts at zero and reads the atomic without the lock, so another thread may ask for the time
    // while a sleep is being recorded.
    time_point now() const override { return time_point(duration(now_.load())); }
    bool sleep_for(duration d, std::stop_token = {}) override
    {
        // The time moves on before the sleep is listed, and the call returns at once. The stop
        // token is not looked at, so a sleep counts as complete.
        now_ += d.count();
        std::lock_guard lock(mutex_);
        slept.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(d));
        return true;
    }
    std::vector<std::chrono::milliseconds> sleeps()
    {
        // Hands out a copy made under the lock, so the test can compare it while another thread
        // might still add a sleep.
        std::lock_guard lock(mutex_);
        return slept;
    }

private:
    std::atomic<duration::rep> now_ { 0 };
    std::mutex mutex_;
    std::vector<std::chrono::milliseconds> slept;
};

class IpDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before a test can open a dialog, so the tip measures its time with the recorder and
        // not with real waiting.
        devicelist::setBusyTipClock(&clock);
        adapter("en0[192.168.1.10]", "192.168.1.10");
        // Flags "00001" mean online but outside the adapter's subnet, which makes the dialog open
        // with a proposal instead of the camera's own address.
        service.camera("cam", "en0[192.168.1.10]", "0", "00001");
    }
    // The clock is a member of the fixture, so the pointer held outside has to be dropped before
    // the fixture is destroyed.
    void TearDown() override { devicelist::setBusyTipClock(nullptr); }
    void adapter(const std::string& id, const std::string& ip)
    {
        service.card(id, "1");
        // Items 8, 9 and 10 are the address, mask and gateway of the adapter. The proposal test
        // expects the mask and gateway back unchanged and the address one higher.
        service.cardInfo[{ id, 8 }] = ip, service.cardInfo[{ id, 9 }] = "255.255.255.0";
        service.cardInfo[{ id, 10 }] = "0.0.0.0";
    }
    // A dialog for the camera, shown but not run, so the test drives its buttons.
    IpConfigDlg* dialog()
    {
        // The parent owns the dialog, so one that a failed test leaves behind is deleted with the
        // parent. Tests hold the result in a QPointer because a successful OK makes the dialog
        // delete itself.
        auto* d = new IpConfigDlg(service, "cam", &parent);
        d->show();
        return d;
    }
    static IPInput* field(QWidget* w, const char* name) { return w->findChild<IPInput*>(name); }
    static QString statusTip(QWidget* w, const char* name)
    {
        auto* label = w->findChild<QLabel*>(name);
        // The tip counts only while the label has an icon, so an empty result means that no advice
        // is shown, even if an old tooltip text is still set.
        return label->pixmap(Qt::ReturnByValue).isNull() ? QString() : label->toolTip();
    }

    SleepRecorder clock;
    FakeDeviceListService service;
    // Declared last and so destroyed first: dialogs it still owns go while the service and the
    // clock they refer to are alive.
    QWidget parent;
};

TEST_F(IpDialogs, OpensWithTheCamerasOwnAddressOrAProposal)
{
    IPConfigWidget outside(service, "cam", nullptr);
    EXPECT_EQ(outside.GetIp(), "192.168.1.11");
    EXPECT_EQ(outside.GetMask(), "255.255.255.0");
    EXPECT_EQ(outside.GetGateway(), "0.0.0.0");
    EXPECT_TRUE(statusTip(&outside, "label_ipStatus").isEmpty());

    service.camera("inside", "en0[192.168.1.10]", "0", "00011");
    service.cameraInfo[{ "inside", 32 }] = "192.168.1.50", service.cameraInfo[{ "inside", 33 }] = "255.255.0.0";
    service.cameraInfo[{ "inside", 34 }] = "192.168.1.1";
    IPConfigWidget own(service, "inside", nullptr);
    EXPECT_EQ(own.GetIp() + " " + own.GetMask() + " " + own.GetGateway(), "192.168.1.50 255.255.0.0 192.168.1.1");

    // An adapter without a usable address leaves the fields empty.
    service.camera("lost", "gone", "0", "00001");
    // No card row exists for "gone", so its address reads as empty. Four empty octets joined by
    // dots give "...".
    EXPECT_EQ(IPConfigWidget(service, "lost", nullptr).GetIp(), "...");
}

TEST_F(IpDialogs, StatusIconsWhileTyping)
{
    IPConfigWidget form(service, "cam", nullptr);
    const struct {
        const char* ip;
        const char* mask;
        const char* ipTip;
        const char* maskTip;
    } cases[] = {
        { "192.168.1.20", "255.255.255.0", "", "" },
        { "0.0.0.0", "255.255.255.0", "The entered camera IP address is incorrect", "" },
        { "192.168.1.10", "255.255.255.0", "conflicts with the addresses", "" },
        { "10.0.0.5", "255.255.255.0", "not in the same network segment", "" },
        // The entered mask counts for the camera's side of the comparison.
        { "192.168.1.20", "255.255.0.0", "not in the same network segment",
            "The entered gateway is not in the same network segment" },
        { "192.168.1.20", "0.255.0.255", "not in the same network segment",
            "The entered mask is not a valid subnet mask" },
    };
    // One form serves all rows. Each row sets both address and mask before it checks, so nothing
    // is left over from the row before.
    for (const auto& c : cases) {
        field(&form, "lineEdit_ip")->setText(QString(c.ip));
        field(&form, "lineEdit_mask")->setText(QString(c.mask));
        EXPECT_TRUE(statusTip(&form, "label_ipStatus").contains(c.ipTip)) << c.ip;
        // Needed beside the contains check, since every string contains the empty one: without
        // this line a row that expects no icon would pass with any icon.
        EXPECT_EQ(statusTip(&form, "label_ipStatus").isEmpty(), QString(c.ipTip).isEmpty()) << c.ip;
        EXPECT_TRUE(statusTip(&form, "label_maskStatus").contains(c.maskTip)) << c.mask;
        EXPECT_EQ(statusTip(&form, "label_maskStatus").isEmpty(), QString(c.maskTip).isEmpty()) << c.mask;
    }
    // A number above 255 stays in the field as typed and is marked at once.
    field(&form, "lineEdit_ip")->setText(QStringList { "192", "168", "1", "256" });
    EXPECT_TRUE(statusTip(&form, "label_ipStatus").contains("The entered camera IP address is incorrect"));
}

TEST_F(IpDialogs, OkSendsAndClosesOnSuccess)
{
    // Becomes null when the dialog is deleted, which is what the last check of this test looks at;
    // a plain pointer would dangle.
    QPointer<IpConfigDlg> d = dialog();
    field(d, "lineEdit_ip")->setText(QString("192.168.1.77"));
    d->on_okBtnClicked();
    // Comparing the whole log also proves that the address was sent once and that no other call
    // was made. The mask and gateway come from the proposal, and the closing 1 is the persistent
    // flag.
    EXPECT_EQ(service.calls, std::vector<std::string> { "ModifyCameraIp(cam,192.168.1.77,255.255.255.0,0.0.0.0,1)" });
    // The tip stays up 200 ms even though the logic answered at once.
    EXPECT_EQ(clock.sleeps(), std::vector<std::chrono::milliseconds> { std::chrono::milliseconds(200) });
    // deleteLater only posts an event, and no event loop runs here to carry it out, so the test
    // delivers the deferred deletions itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
}

TEST_F(IpDialogs, OkPathsThatKeepTheDialogOpenOrWarn)
{
    // An empty call means that the service must hear nothing, and an empty message that no box or
    // tip may appear. The result is what the service returns, so it matters only in rows that
    // reach it. The message is compared from its start, which lets several rows give just the
    // first words.
    const struct {
        const char* name;
        bool dhcp;
        const char* ip;
        const char* mask;
        int result;
        const char* call;
        const char* message;
        bool staysOpen;
    } cases[] = {
        { "another segment is still sent", false, "10.0.0.5", "255.255.255.0", 0,
            "ModifyCameraIp(cam,10.0.0.5,255.255.255.0,0.0.0.0,1)", "", false },
        { "DHCP sends empty texts", true, "10.0.0.5", "255.255.255.0", 0, "ModifyCameraIp(cam,,,,0)", "", false },
        { "the adapter's own address only shows the conflict tip", false, "192.168.1.10", "255.255.255.0", 0, "",
            "COperationTipWidget: IP conflict.", true },
        { "a mask with gaps is refused", false, "192.168.1.20", "0.255.0.255", 0, "",
            "CMessageBox: Error | The subnet mask is not valid.", true },
        { "an all-zero mask is refused", false, "192.168.1.20", "0.0.0.0", 0, "",
            "CMessageBox: Error | The subnet mask is not valid.", true },
        { "this network is refused", false, "0.213.0.50", "255.255.255.0", 0, "",
            "CMessageBox: Error | No camera can use the IP address 0.213.0.50.", true },
        { "loopback is refused", false, "127.0.0.9", "255.0.0.0", 0, "", "CMessageBox: Error | No camera", true },
        { "multicast is refused", false, "239.1.1.1", "255.255.255.0", 0, "", "CMessageBox: Error | No camera", true },
        { "reserved is refused", false, "240.1.1.1", "255.255.255.0", 0, "", "CMessageBox: Error | No camera", true },
        { "the limited broadcast is refused", false, "255.255.255.255", "255.255.255.0", 0, "",
            "CMessageBox: Error | No camera", true },
        { "the subnet's network address is refused", false, "192.168.1.0", "255.255.255.0", 0, "",
            "CMessageBox: Error | No camera", true },
        { "the subnet's broadcast address is refused", false, "10.0.0.255", "255.255.255.0", 0, "",
            "CMessageBox: Error | No camera", true },
        { "the same address is a host under a wider mask", false, "192.168.1.0", "255.255.0.0", 0,
            "ModifyCameraIp(cam,192.168.1.0,255.255.0.0,0.0.0.0,1)", "", false },
        { "a failure keeps the entries", false, "192.168.1.20", "255.255.255.0", -1,
            "ModifyCameraIp(cam,192.168.1.20,255.255.255.0,0.0.0.0,1)", "CMessageBox: Error | Modify camera IP failed.",
            true },
        { "an address that is not kept warns", false, "192.168.1.20", "255.255.255.0", -4,
            "ModifyCameraIp(cam,192.168.1.20,255.255.255.0,0.0.0.0,1)",
            "CMessageBox: Warning | The camera uses the new", false },
    };
    for (const auto& c : cases) {
        // The service outlives the cases, so its log is emptied for each one; otherwise a call
        // from an earlier row would count again.
        service.calls.clear();
        service.ipResult = c.result;
        // Stands before the first click that can open a box, and is new for each case, so the
        // number of texts seen belongs to this case alone.
        ModalAnswerer answerer(true);
        QPointer<IpConfigDlg> d = dialog();
        field(d, "lineEdit_ip")->setText(QString(c.ip));
        field(d, "lineEdit_mask")->setText(QString(c.mask));
        if (c.dhcp)
            d->findChild<QRadioButton*>("radioButton_dhcp")->click();
        d->on_okBtnClicked();
        EXPECT_EQ(service.calls,
            QString(c.call).isEmpty() ? std::vector<std::string> {} : std::vector<std::string> { c.call })
            << c.name;
        EXPECT_EQ(answerer.seen.size(), QString(c.message).isEmpty() ? 0 : 1) << c.name;
        // value(0) gives an empty string when nothing was seen, so a missing box fails the check
        // instead of indexing past the end of the list.
        EXPECT_TRUE(QString(c.message).isEmpty() || answerer.seen.value(0).startsWith(c.message))
            << c.name << ": " << answerer.seen.value(0).toStdString();
        // Carries out a deletion the dialog has asked for, so that the QPointer tells the truth in
        // the next lines.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A closed dialog may be gone or merely hidden, and both count as closed.
        EXPECT_EQ(!d.isNull() && d->isVisible(), c.staysOpen) << c.name;
        if (!d.isNull()) {
            // A refusal or a failed call must leave the text as entered, so the user can correct
            // it.
            EXPECT_EQ(field(d, "lineEdit_ip")->text(), c.ip) << c.name;
        }
        // Removes a dialog that stayed open before the next case builds its own; for one already
        // gone this deletes null, which does nothing.
        delete d.data();
    }
}

// How the entry leaves the field: a key, a click, or the dialog's end.
enum class Leave { Enter, Ok, Tab, ClickElsewhere, Cancel, TitleClose, Escape };
const char* nameOf(Leave l)
{
    // Indexed by the enum's value, so the names have to stand in the order of Leave, and a new
    // value needs its name in the same place.
    const char* names[] = { "Enter", "OK", "Tab", "click elsewhere", "Cancel", "title close", "Escape" };
    return names[int(l)];
}

// The text in written holds just the address, mask and gateway; run() puts the camera id before it
// and the persistent flag after it. In a refusal written is null and reason names words that must
// appear.
struct Outcome {
    const char* written; // the address, mask and gateway the camera gets; nullptr: refused
    const char* reason; // words of the refusal the user sees
};
struct PathCase {
    const char* field;
    const char* text;
    Outcome typed;
    Outcome pasted; // { nullptr, nullptr }: as typed
};
// How the entry comes in: typed into the emptied field, pasted into it, or typed over the proposal.
enum class Entry { Typed, Pasted, TypedOver };

// Works the dialog through key and mouse events on the widget that has the focus, so the tests
// also cover focus moves, default buttons and shortcuts. A test sets m_dialog before it sends the
// first key, because focused() falls back on it.
class IpDialogPaths : public IpDialogs {
protected:
    void SetUp() override
    {
        IpDialogs::SetUp();
        service.cameraInfo[{ "cam", 32 }] = "192.168.1.30"; // where the camera is now
    }
    static void settle() { QCoreApplication::processEvents(); }
    // Keys go to the focused widget; a closed box gives the activation back to the dialog, as the window
    // manager does.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The target is looked up anew for each key, since the key before may have moved the focus
        // to another octet or opened and closed a box.
        QTest::keyClick(focused(), key, modifiers);
        settle();
    }
    QWidget* focused()
    {
        // Without an active window there is no focus widget and the keys would go nowhere, so the
        // dialog is activated first.
        if (QApplication::focusWidget() == nullptr && !m_dialog.isNull())
            QApplication::setActiveWindow(m_dialog);
        QWidget* w = QApplication::focusWidget();
        // If activation gives no child the focus, the dialog itself takes the key.
        return w != nullptr ? w : static_cast<QWidget*>(m_dialog.data());
    }
    static void click(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    // Empties the field with Backspace from its end, as a user would, and leaves the focus in its first octet.
    void emptyByKeys(IPInput* input)
    {
        // Starts in the last octet, because Backspace works from the end towards the first.
        click(input->field(3));
        press(Qt::Key_End);
        // Four octets hold at most twelve digits and have three borders between them, so sixteen
        // presses are enough even if each border costs a press of its own.
        for (int i = 0; i < 16; ++i)
            press(Qt::Key_Backspace);
    }
    void typeKeys(const QString& text)
    {
        for (QChar c : text) {
            // One character at a time, with the focus asked again for each: after a dot or a full
            // octet the next digit may belong to another line edit.
            QTest::keyClicks(focused(), QString(c));
            settle();
        }
    }
    int writes() const
    {
        // rfind with position 0 is a test for the prefix, so calls of other kinds in the log are
        // not counted.
        return int(std::count_if(service.calls.begin(), service.calls.end(),
            [](const std::string& c) { return c.rfind("ModifyCameraIp", 0) == 0; }));
    }
    // The last call of any kind, so a comparison with a ModifyCameraIp text also fails if
    // something else was called after it.
    std::string lastWrite() const { return service.calls.empty() ? std::string() : service.calls.back(); }
    // What a user does next after a refusal: Tab, a click on another field, Enter, the button, back and Enter.
    void goOnAfterARefusal(QDialog* d, IPInput* input, IPInput* other)
    {
        // Three of these steps confirm: Enter in the other field, the button, and Enter back in
        // the first field. The single dialog answers each with a box, which run() counts; the
        // batch dialog must stay silent because its button is off.
        press(Qt::Key_Tab);
        click(other->field(2));
        press(Qt::Key_Return);
        click(d->findChild<QPushButton*>("pushButton_OK"));
        click(input->field(0));
        press(Qt::Key_Return);
    }
    void run(const PathCase& c, Entry entry, Leave how);
    // A QPointer, so that focused() sees null instead of a dead dialog once a confirmation has
    // closed it.
    QPointer<QDialog> m_dialog;
    void leave(QDialog* d, Leave how, IPInput* other)
    {
        // Enter and OK confirm, Cancel and the title button close, and the others only take the
        // focus away or, with Escape, leave the dialog open.
        switch (how) {
        case Leave::Enter:
            press(Qt::Key_Return);
            break;
        case Leave::Ok:
            click(d->findChild<QPushButton*>("pushButton_OK"));
            break;
        case Leave::Tab:
            press(Qt::Key_Tab);
            break;
        case Leave::ClickElsewhere:
            // Any octet of another field will do; the click has to take the focus out of the field
            // under test.
            click(other->field(1));
            break;
        case Leave::Cancel:
            click(d->findChild<QPushButton*>("pushButton_Cancel"));
            break;
        case Leave::TitleClose:
            click(d->findChild<QPushButton*>("btnClose"));
            break;
        case Leave::Escape:
            press(Qt::Key_Escape);
            break;
        }
        // Done after each path, so that callers can ask the QPointer whether the dialog has gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

const Leave kEveryPath[]
    = { Leave::Enter, Leave::Ok, Leave::Tab, Leave::ClickElsewhere, Leave::Cancel, Leave::TitleClose, Leave::Escape };

// Every entry below, typed key by key into an emptied field (or pasted with Ctrl+V), then left by every path;
// after it the user goes on with Tab, a click on another field, Enter and OK. The camera gets exactly what was
// typed, once, or nothing ever, with the reason shown in the box and under the fields.
const PathCase kPathCases[] = {
    { "lineEdit_ip", "192.168.1.20", { "192.168.1.20,255.255.255.0,0.0.0.0", "" }, {} },
    { "lineEdit_ip", "192.168.1.1", { "192.168.1.1,255.255.255.0,0.0.0.0", "" }, {} },
    { "lineEdit_ip", "192.168.1.254", { "192.168.1.254,255.255.255.0,0.0.0.0", "" }, {} },
    { "lineEdit_ip", "192.168.1.30", { "192.168.1.30,255.255.255.0,0.0.0.0", "" }, {} }, // its own address
    { "lineEdit_ip", "10.0.0.5", { "10.0.0.5,255.255.255.0,0.0.0.0", "" }, {} }, // another segment only advises
    { "lineEdit_ip", "192.168.001.020", { "192.168.1.20,255.255.255.0,0.0.0.0", "" }, {} },
    { "lineEdit_ip", "192.168.1.0", { nullptr, "network address of its subnet" }, {} },
    { "lineEdit_ip", "192.168.1.255", { nullptr, "broadcast address of its subnet" }, {} },
    { "lineEdit_ip", "192.168.1.256", { nullptr, "256 is above 255" }, {} },
    { "lineEdit_ip", "256.1.1.1", { nullptr, "256 is above 255" }, {} },
    { "lineEdit_ip", "999.999.999.999", { nullptr, "999 is above 255" }, {} },
    { "lineEdit_ip", "192.168.1.-1", { nullptr, "\"-\" was not taken" }, { nullptr, "nothing was pasted" } },
    { "lineEdit_ip", "0.0.0.0", { nullptr, "0.x.x.x" }, {} },
    { "lineEdit_ip", "255.255.255.255", { nullptr, "255.255.255.255 is the broadcast address" }, {} },
    { "lineEdit_ip", "224.0.0.1", { nullptr, "multicast" }, {} },
    { "lineEdit_ip", "127.0.0.1", { nullptr, "loopback" }, {} },
    { "lineEdit_ip", "240.0.0.1", { nullptr, "reserved" }, {} },
    { "lineEdit_ip", "", { nullptr, "not complete" }, { nullptr, "nothing was pasted" } },
    { "lineEdit_ip", "192.168.1", { nullptr, "not complete" }, { nullptr, "nothing was pasted" } },
    { "lineEdit_ip", "192.168..20", { nullptr, "not complete" }, { nullptr, "nothing was pasted" } },
    { "lineEdit_ip", "192.168.1.20.5", { nullptr, "four numbers" }, { nullptr, "nothing was pasted" } },
    { "lineEdit_ip", "192.168.1.2000", { nullptr, "at most three digits" }, { nullptr, "nothing was pasted" } },
    { "lineEdit_ip", "1000.0.0.1", { nullptr, "four numbers" }, { nullptr, "nothing was pasted" } },
    { "lineEdit_ip", " 192.168.1.20", { nullptr, "\" \" was not taken" },
        { "192.168.1.20,255.255.255.0,0.0.0.0", "" } },
    { "lineEdit_ip", "192.168.1.2a", { nullptr, "\"a\" was not taken" }, { nullptr, "nothing was pasted" } },
    { "lineEdit_ip", "192.168.1.10", { nullptr, "IP conflict." }, {} }, // the adapter's own address
    { "lineEdit_mask", "255.255.0.0", { "192.168.1.11,255.255.0.0,0.0.0.0", "" }, {} },
    { "lineEdit_mask", "255.255.255.248", { "192.168.1.11,255.255.255.248,0.0.0.0", "" }, {} },
    { "lineEdit_mask", "255.255.255.255", { "192.168.1.11,255.255.255.255,0.0.0.0", "" }, {} },
    { "lineEdit_mask", "255.0.255.0", { nullptr, "do not all stand left" }, {} },
    { "lineEdit_mask", "255.255.255.1", { nullptr, "do not all stand left" }, {} },
    { "lineEdit_mask", "0.0.0.0", { nullptr, "mask of zeros" }, {} },
    { "lineEdit_mask", "255.255.256.0", { nullptr, "256 is above 255" }, {} },
    { "lineEdit_mask", "255.255.255", { nullptr, "mask is missing" }, { nullptr, "nothing was pasted" } },
    { "lineEdit_mask", "255.255.255.252", { nullptr, "broadcast address of its subnet" }, {} }, // .11 in .8/30
    { "lineEdit_gateway", "192.168.1.1", { "192.168.1.11,255.255.255.0,192.168.1.1", "" }, {} },
    { "lineEdit_gateway", "192.168.1.254", { "192.168.1.11,255.255.255.0,192.168.1.254", "" }, {} },
    { "lineEdit_gateway", "10.0.0.1", { nullptr, "not in the subnet" }, {} },
    { "lineEdit_gateway", "224.0.0.1", { nullptr, "not in the subnet" }, {} },
    { "lineEdit_gateway", "127.0.0.1", { nullptr, "not in the subnet" }, {} },
    { "lineEdit_gateway", "192.168.1.0", { nullptr, "network address of the subnet" }, {} },
    { "lineEdit_gateway", "192.168.1.255", { nullptr, "broadcast address of the subnet" }, {} },
    { "lineEdit_gateway", "255.255.255.255", { nullptr, "not in the subnet" }, {} },
    { "lineEdit_gateway", "192.168.1.256", { nullptr, "256 is above 255" }, {} },
    { "lineEdit_gateway", "192.168.1", { nullptr, "gateway is missing" }, { nullptr, "nothing was pasted" } },
    { "lineEdit_gateway", "192.168.1.11", { nullptr, "camera's own IP address" }, {} }, // the proposal's
};

// Plays one entry from an open dialog to its end. The three outcomes part after leave(): a closing
// path must send nothing, an accepted entry must be sent once, and a refused one must stay refused
// through all that follows.
void IpDialogPaths::run(const PathCase& c, Entry entry, Leave how)
{
    const Outcome expected = entry == Entry::Pasted && (c.pasted.written || c.pasted.reason) ? c.pasted : c.typed;
    const char* entries[] = { "typed, ", "pasted, ", "typed over the proposal, " };
    SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\" " + entries[int(entry)] + nameOf(how));
    service.calls.clear();
    ModalAnswerer answerer(true);
    QPointer<IpConfigDlg> d = dialog();
    // Set before any key is sent, since press() and typeKeys() find their target through it.
    m_dialog = d;
    QApplication::setActiveWindow(d);
    IPInput* input = field(d, c.field);
    // Must differ from the field under test, or the click elsewhere would not leave it.
    IPInput* other = field(d, QString(c.field) == "lineEdit_gateway" ? "lineEdit_ip" : "lineEdit_gateway");
    if (entry == Entry::TypedOver) {
        click(input->field(0));
        press(Qt::Key_A, Qt::ControlModifier);
    } else {
        emptyByKeys(input);
    }
    if (entry == Entry::Pasted) {
        QGuiApplication::clipboard()->setText(c.text);
        // The paste goes through the shortcut, so the field's handling of the keys is part of what
        // is tested.
        press(Qt::Key_V, Qt::ControlModifier);
    } else {
        typeKeys(c.text);
    }
    // For these two the confirmation has already happened when leave() returns; for the others it
    // is still to come.
    const bool ends = how == Leave::Enter || how == Leave::Ok;
    leave(d, how, other);
    // A good entry is dropped here just like a bad one. Escape is not in this branch: after it the
    // dialog must still be open and take the Enter below.
    if (how == Leave::Cancel || how == Leave::TitleClose) {
        EXPECT_TRUE(d.isNull() || !d->isVisible());
        EXPECT_EQ(writes(), 0);
        delete d.data();
        return;
    }
    if (expected.written != nullptr) {
        // After Tab the count is 0 and becomes 1 with the Enter; after Enter or OK it is 1 already
        // and the check at 1 further down shows that it was not sent twice.
        EXPECT_EQ(writes(), ends ? 1 : 0);
        // Leaving the field sends nothing; the user's Enter then does.
        if (!ends)
            press(Qt::Key_Return);
        EXPECT_EQ(writes(), 1);
        EXPECT_EQ(lastWrite(), std::string("ModifyCameraIp(cam,") + expected.written + ",1)");
        // Repeated because the Enter for the paths that do not confirm came after the deletions
        // that leave() delivered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(d.isNull());
        EXPECT_TRUE(answerer.seen.isEmpty()) << answerer.seen.join("\n").toStdString();
        delete d.data();
        return;
    }
    // Refused: whatever comes later sends nothing, and each confirmation shows the reason again.
    ASSERT_FALSE(d.isNull());
    // Leaving a field with a bad entry may not interrupt the user with a box; that is kept for a
    // confirmation.
    if (!ends) {
        EXPECT_TRUE(answerer.seen.isEmpty()) << answerer.seen.join("\n").toStdString();
    }
    goOnAfterARefusal(d, input, other);
    EXPECT_EQ(writes(), 0) << lastWrite();
    // A failed ASSERT returns from this run only, so the caller's loops go on with the next entry.
    ASSERT_FALSE(d.isNull());
    EXPECT_TRUE(d->isVisible());
    // Three confirmations come from goOnAfterARefusal(); Enter and OK add one before it, hence a
    // lower limit and not an exact count.
    EXPECT_GE(answerer.seen.size(), 3);
    // All boxes must name the same reason, so the steps in between may not have changed or cleared
    // the entry.
    for (const QString& seen : answerer.seen)
        EXPECT_TRUE(seen.contains(expected.reason)) << seen.toStdString();
    // The conflict with the adapter's address is reported by a passing tip, so the text under the
    // fields is not checked for it.
    if (QString(expected.reason) != "IP conflict.") {
        EXPECT_TRUE(d->form()->shownRefusal().contains(expected.reason)) << d->form()->shownRefusal().toStdString();
    }
    delete d.data();
}

TEST_F(IpDialogPaths, TypedEntriesReachTheCameraAsTypedOrAreRefusedByEveryPath)
{
    for (const PathCase& c : kPathCases) {
        // Each pair of entry and path gets its own dialog, so no run depends on what another one
        // left in the fields.
        for (const Leave how : kEveryPath)
            run(c, Entry::Typed, how);
    }
}

TEST_F(IpDialogPaths, PastedEntriesAreTakenWholeOrRefused)
{
    for (const PathCase& c : kPathCases) {
        // The two confirming paths and the two that move the focus; Cancel, title close and Escape
        // are covered with typed entries.
        for (const Leave how : { Leave::Enter, Leave::Ok, Leave::Tab, Leave::ClickElsewhere })
            run(c, Entry::Pasted, how);
    }
}

TEST_F(IpDialogPaths, TypingOverTheProposalReplacesIt)
{
    // Separate from the big table because here the proposal is still in the field when the typing
    // starts. The last member of each row stays empty, since these runs never paste.
    const PathCase cases[] = {
        { "lineEdit_ip", "10.0.0.5", { "10.0.0.5,255.255.255.0,0.0.0.0", "" }, {} },
        { "lineEdit_ip", "192.168.1.20", { "192.168.1.20,255.255.255.0,0.0.0.0", "" }, {} },
        { "lineEdit_ip", "10.0.300.5", { nullptr, "300 is above 255" }, {} },
        { "lineEdit_ip", "192.168.1.2000", { nullptr, "at most three digits" }, {} },
        { "lineEdit_ip", "192.168.1.20.5", { nullptr, "four numbers" }, {} },
        { "lineEdit_mask", "255.255.0.0", { "192.168.1.11,255.255.0.0,0.0.0.0", "" }, {} },
        { "lineEdit_gateway", "192.168.1.1", { "192.168.1.11,255.255.255.0,192.168.1.1", "" }, {} },
    };
    for (const PathCase& c : cases) {
        for (const Leave how : { Leave::Enter, Leave::Ok, Leave::Tab, Leave::ClickElsewhere })
            run(c, Entry::TypedOver, how);
    }
}

TEST_F(IpDialogPaths, RefusalsReadInChinese)
{
    // Loaded before the first dialog is built, so texts set during construction are translated as
    // well.
    lyx::guitest::ChineseTranslation zh;
    ASSERT_TRUE(zh.loaded());
    // Three Latin letters in a row count as a word left in English. The form 0.x.x.x has single
    // letters and passes.
    const QRegularExpression english("[A-Za-z]{3,}");
    for (const PathCase& c : kPathCases) {
        // Rows that are accepted show no reason, so there is nothing to read in them.
        if (c.typed.written != nullptr)
            continue;
        SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\"");
        service.calls.clear();
        ModalAnswerer answerer(true);
        QPointer<IpConfigDlg> d = dialog();
        m_dialog = d;
        QApplication::setActiveWindow(d);
        emptyByKeys(field(d, c.field));
        typeKeys(c.text);
        press(Qt::Key_Return);
        EXPECT_EQ(writes(), 0);
        // One Enter must give one box. ASSERT stops the test here, because the next line reads the
        // first entry.
        ASSERT_EQ(answerer.seen.size(), 1);
        // Drops the class name in front, which is English in any language. section() keeps
        // everything after the first ": ", so a colon inside the message cuts nothing off.
        const QString box = answerer.seen[0].section(": ", 1);
        // "IP" stays as it is in Chinese and is taken out first, so that its letters cannot join
        // others into a run of three.
        EXPECT_FALSE(QString(box).remove("IP").contains(english)) << box.toStdString();
        // Passes on an empty text, which lets through the conflict row whose reason appears as a
        // tip.
        EXPECT_FALSE(QString(d->form()->shownRefusal()).remove("IP").contains(english))
            << d->form()->shownRefusal().toStdString();
        delete d.data();
    }
}

// DHCP sends no address, so what the fields hold, refused or not, plays no part.
TEST_F(IpDialogPaths, DhcpSendsNoAddressWhateverTheFieldsHold)
{
    ModalAnswerer answerer(true);
    QPointer<IpConfigDlg> d = dialog();
    m_dialog = d;
    QApplication::setActiveWindow(d);
    emptyByKeys(field(d, "lineEdit_ip"));
    typeKeys("192.168.1.-1");
    // The refused entry is confirmed once with a fixed address, which opens the one box counted at
    // the end.
    press(Qt::Key_Return);
    EXPECT_EQ(writes(), 0);
    click(d->findChild<QRadioButton*>("radioButton_dhcp"));
    press(Qt::Key_Return);
    // The bad text is still in the field, yet the call has empty texts and 0 for persistent.
    EXPECT_EQ(service.calls, std::vector<std::string> { "ModifyCameraIp(cam,,,,0)" });
    // Still the one box from before the switch: the confirmation with DHCP opened none.
    EXPECT_EQ(answerer.seen.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
    delete d.data();
}

// Adds a second adapter and seven cameras to the base fixture: three on en0, two on en1, and two
// of other kinds whose cards have no adapter row.
class BatchDialog : public IpDialogs {
protected:
    void SetUp() override
    {
        IpDialogs::SetUp();
        adapter("en1[192.168.5.10]", "192.168.5.10");
        for (const char* cam : { "a1", "a2", "a3" })
            service.camera(cam, "en0[192.168.1.10]");
        service.camera("b1", "en1[192.168.5.10]"), service.camera("b2", "en1[192.168.5.10]");
        // Kinds "3" and "4" may get neither a table row nor an address, which the row count and
        // the call lists below confirm.
        service.camera("usb", "u", "3"), service.camera("cl", "c", "4");
        // Deliberately mixed, so the expected calls show that cameras are grouped by adapter and
        // keep their order within the group.
        ids = QStringList { "a1", "b1", "a2", "usb", "b2", "a3", "cl" };
    }
    QStringList ipCalls() const
    {
        QStringList out;
        // Takes over the whole log, including RefreshCameraList, so the expected lists also fix
        // where the refresh comes.
        for (const std::string& c : service.calls)
            out << QString::fromStdString(c);
        return out;
    }
    QStringList ids;
};

TEST_F(BatchDialog, AdaptersTickedGetConsecutiveBlocks)
{
    BatchIPConfigDlg dlg(service, ids, &parent);
    BatchIPConfigWidget* form = dlg.form();
    ASSERT_EQ(form->table()->rowCount(), 2);
    EXPECT_EQ(form->table()->item(0, 1)->text(), "en0[192.168.1.10]");
    form->setAdapterTicked(0, true), form->setAdapterTicked(1, true);
    // The spy counts signals from its creation on, so it is set up before Apply.
    QSignalSpy quit(form, &BatchIPConfigWidget::widgetQuit);
    form->onApplyButtonClicked();
    EXPECT_EQ(ipCalls(),
        QStringList({ "ModifyCameraIp(a1,192.168.1.2,255.255.255.0,192.168.1.1,1)",
            "ModifyCameraIp(a2,192.168.1.3,255.255.255.0,192.168.1.1,1)",
            "ModifyCameraIp(a3,192.168.1.4,255.255.255.0,192.168.1.1,1)",
            "ModifyCameraIp(b1,192.168.2.2,255.255.255.0,192.168.1.1,1)",
            "ModifyCameraIp(b2,192.168.2.3,255.255.255.0,192.168.1.1,1)", "RefreshCameraList(1)" }));
    EXPECT_EQ(quit.size(), 1);
    EXPECT_TRUE(form->lastFailures().isEmpty());
}

TEST_F(BatchDialog, UntickedAdaptersKeepTheirCamerasAndFailuresAreReported)
{
    BatchIPConfigDlg dlg(service, ids, &parent);
    BatchIPConfigWidget* form = dlg.form();
    form->setAdapterTicked(1, true);
    // .252 leaves exactly two hosts, .253 and .254, for the two cameras of en1.
    field(form, "lineEdit_ip")->setText(QString("192.168.1.252"));
    // Every camera refuses. The first failure must not stop the run: b2 is still tried and the
    // list still refreshed.
    service.ipResult = -1;
    ModalAnswerer answerer;
    form->onApplyButtonClicked();
    // The unticked first adapter does not move the block.
    EXPECT_EQ(ipCalls(),
        QStringList({ "ModifyCameraIp(b1,192.168.1.253,255.255.255.0,192.168.1.1,1)",
            "ModifyCameraIp(b2,192.168.1.254,255.255.255.0,192.168.1.1,1)", "RefreshCameraList(1)" }));
    ASSERT_EQ(form->lastFailures().size(), 2);
    EXPECT_TRUE(form->lastFailures()[0].startsWith("b1: the camera refused 192.168.1.253"));
    EXPECT_TRUE(form->lastFailures()[1].startsWith("b2: the camera refused 192.168.1.254"));
    // The failures are gathered into one box instead of one for each camera.
    ASSERT_EQ(answerer.seen.size(), 1);
    EXPECT_TRUE(answerer.seen[0].contains("b2: the camera refused"));
}

TEST_F(BatchDialog, ApplyFollowsTheFields)
{
    // Neither camera has an adapter row, so the table is empty and the state of Apply depends on
    // the fields alone.
    QStringList none { "usb", "cl" };
    BatchIPConfigDlg dlg(service, none, &parent);
    BatchIPConfigWidget* form = dlg.form();
    EXPECT_EQ(form->table()->rowCount(), 0);
    auto* apply = form->findChild<QPushButton*>("pushButton_OK");
    EXPECT_TRUE(apply->isEnabled());
    const struct {
        const char* field;
        const char* text;
        bool enabled;
    } cases[] = {
        { "lineEdit_ip", "192.168.1.255", false },
        { "lineEdit_ip", "192.168.1.1", true },
        { "lineEdit_mask", "255.255.255.1", false },
        { "lineEdit_mask", "0.255.0.255", false },
        { "lineEdit_mask", "255.255.0.0", true },
        { "lineEdit_gateway", "192.168.255.255", false },
        { "lineEdit_gateway", "10.0.0.1", false },
        // Under the wider mask .255 is a host like any other.
        { "lineEdit_gateway", "192.168.0.255", true },
    };
    for (const auto& c : cases) {
        field(form, c.field)->setText(QString(c.text));
        EXPECT_EQ(apply->isEnabled(), c.enabled) << c.field << " " << c.text;
    }
    // One empty octet makes the address incomplete and must switch Apply off at once; filling it
    // again must bring it back without any other action.
    field(form, "lineEdit_ip")->field(3)->clear();
    EXPECT_FALSE(apply->isEnabled());
    field(form, "lineEdit_ip")->field(3)->setText("1");
    EXPECT_TRUE(apply->isEnabled());
    // An empty table still runs: the tip comes and goes, the list is refreshed, the dialog ends.
    QSignalSpy quit(form, &BatchIPConfigWidget::widgetQuit);
    form->onApplyButtonClicked();
    EXPECT_EQ(ipCalls(), QStringList { "RefreshCameraList(1)" });
    EXPECT_EQ(quit.size(), 1);
}

// The batch form uses the same fields: a key they do not take is shown and keeps Apply off until the user
// deletes it; leading zeros of the mask and gateway go out as decimal.
TEST_F(BatchDialog, RefusedKeysKeepApplyOffAndLeadingZerosAreSentAsDecimal)
{
    BatchIPConfigDlg dlg(service, ids, &parent);
    dlg.show();
    // focusWidget() is null while no window is active, and the keys below are sent to it.
    QApplication::setActiveWindow(&dlg);
    BatchIPConfigWidget* form = dlg.form();
    form->setAdapterTicked(0, true);
    auto* apply = form->findChild<QPushButton*>("pushButton_OK");
    auto* reason = form->findChild<QLabel*>("label_refusal");
    IPInput* start = field(form, "lineEdit_ip");
    const auto typeKeys = [](QLineEdit* into, const QString& keys) {
        into->setFocus();
        into->selectAll();
        for (QChar c : keys) {
            // Goes to whichever widget has the focus now, not to the one passed in, as a key may
            // move the focus on.
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
            QCoreApplication::processEvents();
        }
    };
    // The digits on both sides of the dash are taken and the dash is not, which gives 56. The
    // entry counts as refused all the same, although the address it shows would be valid.
    typeKeys(start->field(3), "5-6");
    EXPECT_EQ(start->text(), "192.168.1.56");
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(reason->text().contains("\"-\" was not taken")) << reason->text().toStdString();
    // One Backspace removes the 6 and the mark together. The octet then holds 5, as the first
    // planned address .6 shows at the end.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_TRUE(reason->text().isEmpty());
    EXPECT_TRUE(apply->isEnabled());
    // "000" in the last octet of the mask and "001" in the third of the gateway must be sent as 0
    // and 1.
    typeKeys(field(form, "lineEdit_mask")->field(3), "000");
    typeKeys(field(form, "lineEdit_gateway")->field(2), "001");
    ASSERT_TRUE(apply->isEnabled());
    form->onApplyButtonClicked();
    ASSERT_FALSE(ipCalls().isEmpty());
    EXPECT_EQ(ipCalls()[0], "ModifyCameraIp(a1,192.168.1.6,255.255.255.0,192.168.1.1,1)");
}

// The batch form through the same paths. An entry is typed into an emptied field or pasted; the dialog plans
// for the ticked adapters (en0 with a1..a3, en1 with b1, b2; b1 now at 192.168.1.200). The cameras get the plan
// as typed, in decimal, once, or nothing by any later path while the reason stays under the fields.
struct BatchCase {
    const char* field;
    const char* text;
    int ticked; // 1: en0, 2: en1, 3: both
    const char* sent; // every camera's address, then the mask and gateway; nullptr: refused
    const char* reason;
    const char* pastedReason; // nullptr: as typed
    const char* gateway = nullptr; // put into the gateway field first
};
// Each camera takes the next free host after the start. From .09, read as 9, en0 would begin at
// .10, but that is the adapter's own address, so a1 gets .11. The block for en1 starts again from
// 9 in 192.168.2, where .10 is free, so b1 gets 192.168.2.10. When a block runs out of hosts, the
// whole plan is refused and no camera is changed.
const BatchCase kBatchCases[] = {
    { "lineEdit_ip", "192.168.1.1", 3,
        "a1=192.168.1.2 a2=192.168.1.3 a3=192.168.1.4 b1=192.168.2.2 b2=192.168.2.3 | 255.255.255.0 192.168.1.1", "",
        nullptr },
    { "lineEdit_ip", "192.168.001.001", 3,
        "a1=192.168.1.2 a2=192.168.1.3 a3=192.168.1.4 b1=192.168.2.2 b2=192.168.2.3 | 255.255.255.0 192.168.1.1", "",
        nullptr },
    // Decimal: not octal 8, and 09 is nine.
    { "lineEdit_ip", "192.168.1.010", 1, "a1=192.168.1.11 a2=192.168.1.12 a3=192.168.1.13 | 255.255.255.0 192.168.1.1",
        "", nullptr },
    // The ticked adapter's own .10 is skipped.
    { "lineEdit_ip", "192.168.1.09", 3,
        "a1=192.168.1.11 a2=192.168.1.12 a3=192.168.1.13 b1=192.168.2.10 b2=192.168.2.11 | 255.255.255.0 192.168.1.1",
        "", nullptr },
    { "lineEdit_ip", "192.168.1.0", 1, "a1=192.168.1.1 a2=192.168.1.2 a3=192.168.1.3 | 255.255.255.0 0.0.0.0", "",
        nullptr, "0.0.0.0" },
    { "lineEdit_ip", "192.168.1.0", 1, nullptr, "The gateway 192.168.1.1 is the address planned for the camera a1",
        nullptr },
    // The last camera at .254, one below and one past the last host.
    { "lineEdit_ip", "192.168.1.251", 1,
        "a1=192.168.1.252 a2=192.168.1.253 a3=192.168.1.254 | 255.255.255.0 192.168.1.1", "", nullptr },
    { "lineEdit_ip", "192.168.1.250", 2, "b1=192.168.1.251 b2=192.168.1.252 | 255.255.255.0 192.168.1.1", "", nullptr },
    { "lineEdit_ip", "192.168.1.252", 1, nullptr, "No address is left for the camera a3", nullptr },
    { "lineEdit_ip", "192.168.1.254", 2, nullptr, "No address is left for the camera b1", nullptr },
    { "lineEdit_ip", "192.168.1.255", 1, nullptr, "It ends in 255", nullptr },
    // The second adapter's block is the third octet plus one: 254 still has one, 255 has none.
    { "lineEdit_ip", "192.168.254.1", 3,
        "a1=192.168.254.2 a2=192.168.254.3 a3=192.168.254.4 b1=192.168.255.2 b2=192.168.255.3 | 255.255.255.0 0.0.0.0",
        "", nullptr, "0.0.0.0" },
    { "lineEdit_ip", "192.168.255.1", 3, nullptr, "No address is left for the camera b1", nullptr, "0.0.0.0" },
    { "lineEdit_ip", "192.168.254.1", 3, nullptr, "not in the subnet of the IP address 192.168.254.1", nullptr },
    // Addresses that stay in use: an unticked adapter's own, a camera's that keeps its address.
    { "lineEdit_ip", "192.168.5.8", 1, nullptr,
        "192.168.5.10 planned for the camera a2 is already used by the network adapter en1[192.168.5.10]", nullptr,
        "0.0.0.0" },
    { "lineEdit_ip", "192.168.1.198", 1, nullptr,
        "192.168.1.200 planned for the camera a2 is already used by the camera b1", nullptr },
    { "lineEdit_ip", "192.168.1.256", 3, nullptr, "256 is above 255", nullptr },
    { "lineEdit_ip", "192.168.1.-1", 3, nullptr, "\"-\" was not taken", "nothing was pasted" },
    { "lineEdit_ip", "192.168.1.2a", 3, nullptr, "\"a\" was not taken", "nothing was pasted" },
    { "lineEdit_ip", "192.168.1", 3, nullptr, "not complete", "nothing was pasted" },
    { "lineEdit_ip", "192.168.1.1.5", 3, nullptr, "four numbers", "nothing was pasted" },
    { "lineEdit_ip", "192.168.1.1000", 3, nullptr, "at most three digits", "nothing was pasted" },
    { "lineEdit_mask", "255.255.0.0", 3,
        "a1=192.168.1.2 a2=192.168.1.3 a3=192.168.1.4 b1=192.168.2.2 b2=192.168.2.3 | 255.255.0.0 192.168.1.1", "",
        nullptr },
    { "lineEdit_mask", "255.255.255.000", 1, "a1=192.168.1.2 a2=192.168.1.3 a3=192.168.1.4 | 255.255.255.0 192.168.1.1",
        "", nullptr },
    { "lineEdit_mask", "255.255.255.248", 1,
        "a1=192.168.1.2 a2=192.168.1.3 a3=192.168.1.4 | 255.255.255.248 192.168.1.1", "", nullptr },
    // .3 is the broadcast address of 192.168.1.0/30; a /32 has no host beside the start.
    { "lineEdit_mask", "255.255.255.252", 1, nullptr, "No address is left for the camera a2", nullptr },
    { "lineEdit_mask", "255.255.255.255", 1, nullptr, "No address is left for the camera a1", nullptr },
    { "lineEdit_mask", "255.0.255.0", 3, nullptr, "do not all stand left", nullptr },
    { "lineEdit_mask", "0.0.0.0", 3, nullptr, "mask of zeros", nullptr },
    { "lineEdit_mask", "255.255.256.0", 3, nullptr, "256 is above 255", nullptr },
    { "lineEdit_mask", "255.255.255", 3, nullptr, "mask is missing", "nothing was pasted" },
    { "lineEdit_gateway", "192.168.1.254", 1,
        "a1=192.168.1.2 a2=192.168.1.3 a3=192.168.1.4 | 255.255.255.0 192.168.1.254", "", nullptr },
    { "lineEdit_gateway", "0.0.0.0", 1, "a1=192.168.1.2 a2=192.168.1.3 a3=192.168.1.4 | 255.255.255.0 0.0.0.0", "",
        nullptr },
    { "lineEdit_gateway", "192.168.001.001", 1,
        "a1=192.168.1.2 a2=192.168.1.3 a3=192.168.1.4 | 255.255.255.0 192.168.1.1", "", nullptr },
    { "lineEdit_gateway", "192.168.1.3", 3, nullptr, "The gateway 192.168.1.3 is the address planned for the camera a2",
        nullptr },
    { "lineEdit_gateway", "10.0.0.1", 3, nullptr, "not in the subnet", nullptr },
    { "lineEdit_gateway", "192.168.1.0", 3, nullptr, "network address of the subnet", nullptr },
    { "lineEdit_gateway", "192.168.1.255", 3, nullptr, "broadcast address of the subnet", nullptr },
    { "lineEdit_gateway", "192.168.1.256", 3, nullptr, "256 is above 255", nullptr },
    { "lineEdit_gateway", "192.168.1", 3, nullptr, "gateway is missing", "nothing was pasted" },
};

// Takes the key, mouse and leaving helpers from the single dialog's fixture and puts its own
// dialog(), run() and cases over them. The adapters and cameras are those of BatchDialog without
// the two other kinds.
class BatchDialogPaths : public IpDialogPaths {
protected:
    void SetUp() override
    {
        IpDialogPaths::SetUp();
        adapter("en1[192.168.5.10]", "192.168.5.10");
        for (const char* cam : { "a1", "a2", "a3" })
            service.camera(cam, "en0[192.168.1.10]");
        service.camera("b1", "en1[192.168.5.10]"), service.camera("b2", "en1[192.168.5.10]");
        // Blocks .200 as long as en1 is not ticked, because b1 then keeps this address; with en1
        // ticked b1 moves away and .200 is free.
        service.cameraInfo[{ "b1", 32 }] = "192.168.1.200";
    }
    BatchIPConfigDlg* dialog(int ticked)
    {
        auto* d = new BatchIPConfigDlg(service, ids, &parent);
        // Read as bits, 1 for the first row and 2 for the second, so 3 ticks both. Both rows are
        // set explicitly, so the form's own starting state does not matter.
        d->form()->setAdapterTicked(0, (ticked & 1) != 0), d->form()->setAdapterTicked(1, (ticked & 2) != 0);
        d->show();
        // Kept in the base fixture's member, because press() and focused() look there.
        m_dialog = d;
        QApplication::setActiveWindow(d);
        return d;
    }
    // The cameras' addresses in the order sent, then every mask and gateway that went with them.
    std::string sent() const
    {
        std::string cameras, rest;
        for (const std::string& call : service.calls) {
            if (call.rfind("ModifyCameraIp(", 0) != 0)
                continue;
            // The prefix "ModifyCameraIp(" has 15 characters, and chopped(1) drops the closing
            // bracket. What remains splits into id, address, mask, gateway and the persistent
            // flag; this needs ids without commas.
            const QStringList args = QString::fromStdString(call).mid(15).chopped(1).split(',');
            cameras += (args[0] + "=" + args[1] + " ").toStdString();
            // The note is added only for a call that is not persistent, so such a call can never
            // match an expected text.
            const std::string tail
                = (args[2] + " " + args[3] + (args[4] == "1" ? "" : " not persistent")).toStdString();
            // A mask and gateway already listed are not added again. If one camera got different
            // ones, they would show up after a comma and the comparison would fail.
            if (rest.find(tail) == std::string::npos)
                rest += (rest.empty() ? "" : ", ") + tail;
        }
        // With no address sent the result is "| ", which is what a failed check prints for an
        // empty plan.
        return cameras + "| " + rest;
    }
    void enter(IPInput* input, const char* text, Entry entry)
    {
        emptyByKeys(input);
        if (entry == Entry::Pasted) {
            QGuiApplication::clipboard()->setText(text);
            // Both shortcuts for pasting have to lead to the same check of the clipboard text.
            if (shiftInsert)
                press(Qt::Key_Insert, Qt::ShiftModifier);
            else
                press(Qt::Key_V, Qt::ControlModifier);
        } else {
            typeKeys(text);
        }
    }
    void run(const BatchCase& c, Entry entry, Leave how);
    // Mixed between the adapters, while the expected texts list en0's cameras before en1's.
    QStringList ids { "a1", "b1", "a2", "b2", "a3" };
    bool shiftInsert = false;
};

void BatchDialogPaths::run(const BatchCase& c, Entry entry, Leave how)
{
    const char* reason = entry == Entry::Pasted && c.pastedReason != nullptr ? c.pastedReason : c.reason;
    // Compares the pointers, not the words: they are the same unless the row has its own reason
    // for a paste. Such a row is always a refusal, so nothing is expected to be sent even where
    // the typed entry has a plan.
    const char* expected = reason == c.reason ? c.sent : nullptr;
    SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\" " + (entry == Entry::Pasted ? "pasted, " : "typed, ")
        + nameOf(how));
    service.calls.clear();
    ModalAnswerer answerer(true);
    QPointer<BatchIPConfigDlg> d = dialog(c.ticked);
    IPInput* input = field(d, c.field);
    IPInput* other = field(d, QString(c.field) == "lineEdit_gateway" ? "lineEdit_ip" : "lineEdit_gateway");
    auto* apply = d->findChild<QPushButton*>("pushButton_OK");
    // Comes before the entry, so that the entry is judged against this gateway and the focus stays
    // in the field under test afterwards.
    if (c.gateway != nullptr)
        field(d, "lineEdit_gateway")->setText(QString(c.gateway));
    enter(input, c.text, entry);
    const bool ends = how == Leave::Enter || how == Leave::Ok;
    leave(d, how, other);
    if (how == Leave::Cancel || how == Leave::TitleClose) {
        EXPECT_TRUE(d.isNull() || !d->isVisible());
        EXPECT_EQ(writes(), 0);
        delete d.data();
        return;
    }
    if (expected != nullptr) {
        // A plan sends one call for each camera, so this only asks whether anything was sent;
        // sent() checks the exact calls, and a plan sent twice would list its cameras twice.
        EXPECT_EQ(writes() != 0, ends);
        // Leaving the field sends nothing; the user's Enter then applies.
        if (!ends)
            press(Qt::Key_Return);
        EXPECT_EQ(sent(), expected);
        // Hidden is enough here, because deletions posted by the Enter above have not been
        // delivered yet.
        EXPECT_TRUE(d.isNull() || !d->isVisible());
        EXPECT_TRUE(answerer.seen.isEmpty()) << answerer.seen.join("\n").toStdString();
        delete d.data();
        return;
    }
    // Refused: the reason stays under the fields, Apply stays off, and nothing later sends.
    ASSERT_FALSE(d.isNull());
    // Holds for Enter and OK as well: with the button off, neither of them may have started a run.
    EXPECT_FALSE(apply->isEnabled());
    // The same steps that give boxes in the single dialog must give none here, since the disabled
    // button swallows each confirmation.
    goOnAfterARefusal(d, input, other);
    EXPECT_EQ(writes(), 0) << sent();
    ASSERT_FALSE(d.isNull());
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(answerer.seen.isEmpty()) << answerer.seen.join("\n").toStdString();
    EXPECT_TRUE(d->form()->shownRefusal().contains(reason)) << d->form()->shownRefusal().toStdString();
    // Apply reached some other way refuses in a box with the same words.
    d->form()->onApplyButtonClicked();
    EXPECT_EQ(writes(), 0) << sent();
    // The direct call is the only one that may open a box, so exactly one has been seen.
    ASSERT_EQ(answerer.seen.size(), 1);
    EXPECT_TRUE(answerer.seen[0].contains(reason)) << answerer.seen[0].toStdString();
    delete d.data();
}

TEST_F(BatchDialogPaths, TypedEntriesAreSentAsPlannedOrRefusedByEveryPath)
{
    // Each run builds a new dialog, so ticks, gateway and refusal start afresh.
    for (const BatchCase& c : kBatchCases) {
        for (const Leave how : kEveryPath)
            run(c, Entry::Typed, how);
    }
}

TEST_F(BatchDialogPaths, PastedEntriesAreTakenWholeOrRefused)
{
    for (const BatchCase& c : kBatchCases) {
        // Each row is pasted twice: by Ctrl+V and confirmed with Enter, then by Shift+Insert and
        // left with Tab. The flag must be set before each run, because enter() reads it.
        shiftInsert = false;
        run(c, Entry::Pasted, Leave::Enter);
        shiftInsert = true;
        run(c, Entry::Pasted, Leave::Tab);
    }
}

// A paste around the keys (the field's menu, a middle click, a drop) meets the field's own check.
TEST_F(BatchDialogPaths, APasteAroundTheKeysKeepsApplyOff)
{
    ModalAnswerer answerer(true);
    QPointer<BatchIPConfigDlg> d = dialog(1);
    IPInput* start = field(d, "lineEdit_ip");
    start->field(3)->selectAll();
    // insert() changes the line edit without a key event, so the handling of the shortcuts is not
    // involved. The selection would be replaced if the text were taken.
    start->field(3)->insert("2a");
    // The text is refused as a whole: not even the 2 gets in, and the selected 1 stays.
    EXPECT_EQ(start->text(), "192.168.1.1");
    EXPECT_FALSE(d->findChild<QPushButton*>("pushButton_OK")->isEnabled());
    EXPECT_TRUE(d->form()->shownRefusal().contains("The text was not taken"))
        << d->form()->shownRefusal().toStdString();
    // The address in the field is valid again to look at, so this shows that the mark outlasts
    // focus changes and still blocks Apply.
    goOnAfterARefusal(d, start, field(d, "lineEdit_gateway"));
    EXPECT_EQ(writes(), 0) << sent();
    EXPECT_TRUE(answerer.seen.isEmpty());
    delete d.data();
}

// The plan follows the ticks: a camera that keeps its address refuses the plan until its adapter is ticked too.
TEST_F(BatchDialogPaths, TheRefusalFollowsTheTickedAdapters)
{
    ModalAnswerer answerer(true);
    QPointer<BatchIPConfigDlg> d = dialog(1);
    auto* apply = d->findChild<QPushButton*>("pushButton_OK");
    // From .198 the plan gives a1 .199 and a2 .200, which b1 still has.
    enter(field(d, "lineEdit_ip"), "192.168.1.198", Entry::Typed);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(d->form()->shownRefusal().contains("camera b1")) << d->form()->shownRefusal().toStdString();
    d->form()->setAdapterTicked(1, true);
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_TRUE(d->form()->shownRefusal().isEmpty());
    press(Qt::Key_Return);
    // The same start now goes through: .199 to .201 for en0, then .199 and .200 in the next third
    // octet for en1.
    EXPECT_EQ(sent(),
        "a1=192.168.1.199 a2=192.168.1.200 a3=192.168.1.201 b1=192.168.2.199 b2=192.168.2.200 | 255.255.255.0 "
        "192.168.1.1");
    EXPECT_TRUE(answerer.seen.isEmpty());
    delete d.data();
}

TEST_F(BatchDialogPaths, RefusalsReadInChinese)
{
    lyx::guitest::ChineseTranslation zh;
    ASSERT_TRUE(zh.loaded());
    const QRegularExpression english("[A-Za-z]{3,}");
    for (const BatchCase& c : kBatchCases) {
        if (c.sent != nullptr)
            continue;
        SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\"");
        service.calls.clear();
        ModalAnswerer answerer(true);
        QPointer<BatchIPConfigDlg> d = dialog(c.ticked);
        // Some refusals appear only with this gateway; with the form's own one the plan would fail
        // for another reason.
        if (c.gateway != nullptr)
            field(d, "lineEdit_gateway")->setText(QString(c.gateway));
        enter(field(d, c.field), c.text, Entry::Typed);
        // Called directly, because a refused entry keeps the button off and Enter would open no
        // box to read.
        d->form()->onApplyButtonClicked();
        EXPECT_EQ(writes(), 0);
        ASSERT_EQ(answerer.seen.size(), 1);
        // Cuts the box's class name off, as in the single dialog's test, so that only the
        // translated words are searched.
        const QString box = answerer.seen[0].section(": ", 1);
        EXPECT_FALSE(QString(box).remove("IP").contains(english)) << box.toStdString();
        EXPECT_FALSE(QString(d->form()->shownRefusal()).remove("IP").contains(english))
            << d->form()->shownRefusal().toStdString();
        delete d.data();
    }
}

} // namespace
