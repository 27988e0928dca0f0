// The IP dialog and the batch dialog over the fake logic: proposal, advice icons, OK paths and batch runs.
#include "batch_ip_config_dlg.h"
#include "busy_tip.h"
#include "fake_device_list_service.h"
#include "ip_config_dlg.h"
#include "ip_config_widget.h"
#include "ip_input.h"
#include "lyx/clock.h"
#include "modal_answerer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Time passes only by what is slept, so the tip's minimum time is kept without waiting.
class SleepRecorder : public lyx::Clock {
public:
    time_point now() const override { return time_point(duration(now_.load())); }
    bool sleep_for(duration d, std::stop_token = {}) override
    {
        now_ += d.count();
        std::lock_guard lock(mutex_);
        slept.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(d));
        return true;
    }
    std::vector<std::chrono::milliseconds> sleeps()
    {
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
        devicelist::setBusyTipClock(&clock);
        adapter("en0[192.168.1.10]", "192.168.1.10");
        service.camera("cam", "en0[192.168.1.10]", "0", "00001");
    }
    void TearDown() override { devicelist::setBusyTipClock(nullptr); }
    void adapter(const std::string& id, const std::string& ip)
    {
        service.card(id, "1");
        service.cardInfo[{ id, 8 }] = ip, service.cardInfo[{ id, 9 }] = "255.255.255.0";
        service.cardInfo[{ id, 10 }] = "0.0.0.0";
    }
    // A dialog for the camera, shown but not run, so the test drives its buttons.
    IpConfigDlg* dialog()
    {
        auto* d = new IpConfigDlg(service, "cam", &parent);
        d->show();
        return d;
    }
    static IPInput* field(QWidget* w, const char* name) { return w->findChild<IPInput*>(name); }
    static QString statusTip(QWidget* w, const char* name)
    {
        auto* label = w->findChild<QLabel*>(name);
        return label->pixmap(Qt::ReturnByValue).isNull() ? QString() : label->toolTip();
    }

    SleepRecorder clock;
    FakeDeviceListService service;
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
    for (const auto& c : cases) {
        field(&form, "lineEdit_ip")->setText(QString(c.ip));
        field(&form, "lineEdit_mask")->setText(QString(c.mask));
        EXPECT_TRUE(statusTip(&form, "label_ipStatus").contains(c.ipTip)) << c.ip;
        EXPECT_EQ(statusTip(&form, "label_ipStatus").isEmpty(), QString(c.ipTip).isEmpty()) << c.ip;
        EXPECT_TRUE(statusTip(&form, "label_maskStatus").contains(c.maskTip)) << c.mask;
        EXPECT_EQ(statusTip(&form, "label_maskStatus").isEmpty(), QString(c.maskTip).isEmpty()) << c.mask;
    }
}

TEST_F(IpDialogs, OkSendsAndClosesOnSuccess)
{
    QPointer<IpConfigDlg> d = dialog();
    field(d, "lineEdit_ip")->setText(QString("192.168.1.77"));
    d->on_okBtnClicked();
    EXPECT_EQ(service.calls, std::vector<std::string> { "ModifyCameraIp(cam,192.168.1.77,255.255.255.0,0.0.0.0,1)" });
    // The tip stays up 200 ms even though the logic answered at once.
    EXPECT_EQ(clock.sleeps(), std::vector<std::chrono::milliseconds> { std::chrono::milliseconds(200) });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
}

TEST_F(IpDialogs, OkPathsThatKeepTheDialogOpenOrWarn)
{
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
        service.calls.clear();
        service.ipResult = c.result;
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
        EXPECT_TRUE(QString(c.message).isEmpty() || answerer.seen.value(0).startsWith(c.message))
            << c.name << ": " << answerer.seen.value(0).toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(!d.isNull() && d->isVisible(), c.staysOpen) << c.name;
        if (!d.isNull()) {
            EXPECT_EQ(field(d, "lineEdit_ip")->text(), c.ip) << c.name;
        }
        delete d.data();
    }
}

class BatchDialog : public IpDialogs {
protected:
    void SetUp() override
    {
        IpDialogs::SetUp();
        adapter("en1[192.168.5.10]", "192.168.5.10");
        for (const char* cam : { "a1", "a2", "a3" })
            service.camera(cam, "en0[192.168.1.10]");
        service.camera("b1", "en1[192.168.5.10]"), service.camera("b2", "en1[192.168.5.10]");
        service.camera("usb", "u", "3"), service.camera("cl", "c", "4");
        ids = QStringList { "a1", "b1", "a2", "usb", "b2", "a3", "cl" };
    }
    QStringList ipCalls() const
    {
        QStringList out;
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
    field(form, "lineEdit_ip")->setText(QString("192.168.1.253"));
    service.ipResult = -1;
    ModalAnswerer answerer;
    form->onApplyButtonClicked();
    // The unticked first adapter does not move the block; the broadcast address is never handed out.
    EXPECT_EQ(ipCalls(),
        QStringList({ "ModifyCameraIp(b1,192.168.1.254,255.255.255.0,192.168.1.1,1)", "RefreshCameraList(1)" }));
    ASSERT_EQ(form->lastFailures().size(), 2);
    EXPECT_TRUE(form->lastFailures()[0].startsWith("b2: no free address")) << form->lastFailures()[0].toStdString();
    EXPECT_TRUE(form->lastFailures()[1].startsWith("b1: the camera refused 192.168.1.254"));
    ASSERT_EQ(answerer.seen.size(), 1);
    EXPECT_TRUE(answerer.seen[0].contains("b2: no free address"));
}

TEST_F(BatchDialog, ApplyFollowsTheFields)
{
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
        { "lineEdit_gateway", "10.0.0.255", false },
        { "lineEdit_gateway", "10.0.0.1", true },
    };
    for (const auto& c : cases) {
        field(form, c.field)->setText(QString(c.text));
        EXPECT_EQ(apply->isEnabled(), c.enabled) << c.field << " " << c.text;
    }
    field(form, "lineEdit_ip")->field(3)->clear();
    EXPECT_FALSE(apply->isEnabled());
    // An empty table still runs: the tip comes and goes, the list is refreshed, the dialog ends.
    QSignalSpy quit(form, &BatchIPConfigWidget::widgetQuit);
    form->onApplyButtonClicked();
    EXPECT_EQ(ipCalls(), QStringList { "RefreshCameraList(1)" });
    EXPECT_EQ(quit.size(), 1);
}

} // namespace
