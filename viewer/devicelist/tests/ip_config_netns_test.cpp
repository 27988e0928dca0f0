// End to end in a network namespace: the device list over the real logic lists the simulated camera, the
// IP dialog refuses a typed address without a word to the camera, then moves the camera to the address typed
// next through the logic, and the list shows it there; the DHCP choice then reaches the camera as 0.0.0.0.
#include "device_detil_widget.h"
#include "device_list_widget.h"
#include "devicelist/device_list_service.h"
#include "devicelist/scan_camera_widget.h"
#include "dialogkit/cmessagebox.h"
#include "gev/address.h"
#include "gev/gvcp.h"
#include "gevsim/family_description.h"
#include "gevsim/namespace_camera.h"
#include "guitest/screenshot.h"
#include "ip_config_dlg.h"
#include "ip_input.h"
#include "viewerlogic/viewer_facade.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

namespace {

constexpr char kCameraId[] = "bench(E2E-IPDIALOG)"; // the simulator's model name and serial
constexpr char kNewIp[] = "10.213.0.50";
constexpr char kNewGateway[] = "10.213.0.1";

// Moves the calling (GUI) thread into a network namespace, so the threads it starts live there too; puts it
// back where it was when it goes.
class InNamespace {
public:
    explicit InNamespace(const std::string& ns)
        : m_home(::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC))
    {
        const int fd = ::open(("/var/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
        m_ok = m_home >= 0 && fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    ~InNamespace()
    {
        if (m_ok)
            ::setns(m_home, CLONE_NEWNET);
        if (m_home >= 0)
            ::close(m_home);
    }
    bool ok() const { return m_ok; }

private:
    int m_home;
    bool m_ok = false;
};

// The camera's rows in the details panel as "label=value".
QStringList detailRows(DeviceDetilWidget* panel)
{
    QStringList out;
    QTreeWidget* tree = panel->detailTree();
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
        for (int r = 0; r < tree->topLevelItem(g)->childCount(); ++r)
            out << tree->topLevelItem(g)->child(r)->text(0) + "=" + tree->topLevelItem(g)->child(r)->text(1);
    return out;
}

TEST(IpConfigEndToEnd, TheDialogMovesTheSimulatedCameraAndTheListShowsItAtItsNewAddress)
{
    gev::test::NetnsPair ns;
    if (!ns.ok())
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    auto sim = GenTL::test::StartCameraIn(ns, "E2E-IPDIALOG", GenTL::test::kFamilyDescription);
    ASSERT_NE(sim, nullptr);
    // The simulated camera moves its link to the forced address, as a real one would.
    const std::string deviceNs = ns.device_ns(), deviceIf = ns.device_if();
    // 0.0.0.0 (the DHCP choice) makes a real camera look for an address itself: the link stays as it is.
    std::vector<std::string> forced;
    sim->on_force_ip([&](gev::AddressWord ip, gev::AddressWord, gev::AddressWord) {
        forced.push_back(gev::i4tos(ip));
        if (forced.back() == "0.0.0.0")
            return;
        gev::test::NetnsPair::ip({ "-n", deviceNs, "addr", "flush", "dev", deviceIf });
        gev::test::NetnsPair::ip({ "-n", deviceNs, "addr", "add", gev::i4tos(ip) + "/24", "dev", deviceIf });
    });
    InNamespace inHost(ns.host_ns());
    ASSERT_TRUE(inHost.ok());

    DeviceListService& service = facadeDeviceListService();
    ASSERT_EQ(ZuvozaVuv3::Init(), 0);
    {
        ScanCameraWidget scan(service, nullptr);
        scan.resize(400, 700);
        scan.show();
        auto* list = scan.findChild<DeviceListWidget*>();
        auto* panel = scan.findChild<DeviceDetilWidget*>();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(panel, nullptr);
        const auto listedAt = [&](const char* ip) {
            return list->tree()->findItemById(kCameraId) != nullptr
                && service.GetCameraInfo(kCameraId, ZuvozaVuv3::CAM_INFO { 32 }) == ip;
        };
        ASSERT_EQ(service.RefreshCameraList(7), 0);
        ASSERT_TRUE(lyx::guitest::waitUntil([&] { return listedAt("10.213.0.2"); }, 15000))
            << "listed: " << list->cameraIds().join(", ").toStdString();

        // The list's own IP request runs the dialog modally. The user first types an address the dialog refuses
        // and presses Enter, then the new address, mask and gateway, and Enter again; all with real keys.
        const uint32_t persistentBefore = sim->reg(gev::reg::PersistentIp);
        QStringList boxes, others;
        bool filled = false;
        int forcesAfterRefusal = -1, writesAfterRefusal = -1;
        const auto typeInto = [](IpConfigDlg* dialog, const char* name, const QString& text) {
            auto* input = dialog->findChild<IPInput*>(name);
            QTest::mouseClick(input->field(3), Qt::LeftButton);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            for (int i = 0; i < 16; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
                QCoreApplication::processEvents();
            }
            for (QChar c : text) {
                QTest::keyClicks(QApplication::focusWidget(), QString(c));
                QCoreApplication::processEvents();
            }
        };
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<IpConfigDlg*>(modal);
            if (dialog != nullptr && !filled) {
                filled = true;
                // Queued, so this timer keeps answering the boxes that Enter opens.
                QMetaObject::invokeMethod(
                    dialog,
                    [&, dialog] {
                        QApplication::setActiveWindow(dialog);
                        typeInto(dialog, "lineEdit_ip", "10.213.0.256");
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                        forcesAfterRefusal = sim->count(gev::Gvcp::ForceIp);
                        writesAfterRefusal = sim->count(gev::Gvcp::WriteReg);
                        QApplication::setActiveWindow(dialog);
                        typeInto(dialog, "lineEdit_ip", kNewIp);
                        typeInto(dialog, "lineEdit_mask", "255.255.255.0");
                        typeInto(dialog, "lineEdit_gateway", kNewGateway);
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                    },
                    Qt::QueuedConnection);
            } else if (dialog != nullptr && boxes.size() + others.size() > 1) {
                dialog->close(); // a refused change leaves the dialog up: end it so the test fails, not hangs
            } else if (auto* box = qobject_cast<CMessageBox*>(modal)) {
                QStringList texts;
                for (QLabel* label : box->findChildren<QLabel*>())
                    texts << label->text();
                boxes << texts.join(" | ");
                box->close();
            } else if (modal != nullptr && dialog == nullptr
                && modal->metaObject()->className() != QString("COperationTipWidget")) {
                others << modal->metaObject()->className();
                modal->close();
            }
        });
        driver.start(10);
        emit list->CamSetIPAddress(kCameraId);
        driver.stop();
        EXPECT_TRUE(filled);
        EXPECT_TRUE(others.isEmpty()) << others.join(", ").toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The refusal named the number and nothing reached the camera before the accepted entry.
        ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
        EXPECT_TRUE(boxes[0].contains("256 is above 255")) << boxes[0].toStdString();
        EXPECT_EQ(forcesAfterRefusal, 0);
        EXPECT_EQ(writesAfterRefusal, 0);
        EXPECT_NE(persistentBefore, gev::address_number(gev::stoi4(kNewIp)));

        // The camera took the address now and keeps it when restarted.
        EXPECT_EQ(gev::i4tos(sim->ip()), kNewIp);
        EXPECT_EQ(sim->reg(gev::reg::PersistentIp), gev::address_number(gev::stoi4(kNewIp)));
        EXPECT_EQ(sim->reg(gev::reg::PersistentMask), 0xFFFFFF00u);
        EXPECT_EQ(sim->reg(gev::reg::PersistentGateway), gev::address_number(gev::stoi4(kNewGateway)));
        EXPECT_EQ(sim->count(gev::Gvcp::ForceIp), 1);

        ASSERT_TRUE(lyx::guitest::waitUntil([&] { return listedAt(kNewIp); }, 15000))
            << "at " << service.GetCameraInfo(kCameraId, ZuvozaVuv3::CAM_INFO { 32 });
        EXPECT_EQ(list->cameraIds(), QStringList { kCameraId });
        ASSERT_EQ(service.SetFocus(ZuvozaVuv3::FOCUS_CAMERA, kCameraId), 0);
        EXPECT_TRUE(lyx::guitest::waitUntil([&] { return detailRows(panel).contains(QString("IP=") + kNewIp); }, 5000))
            << detailRows(panel).join(", ").toStdString();

        // DHCP sends no address: the camera is told 0.0.0.0 now and nothing persistent changes.
        QStringList dhcpBoxes;
        bool chosen = false;
        QTimer dhcp;
        QObject::connect(&dhcp, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<IpConfigDlg*>(modal);
            if (dialog != nullptr && !chosen) {
                chosen = true;
                QMetaObject::invokeMethod(
                    dialog,
                    [dialog] {
                        QApplication::setActiveWindow(dialog);
                        QTest::mouseClick(dialog->findChild<QRadioButton*>("radioButton_dhcp"), Qt::LeftButton);
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                    },
                    Qt::QueuedConnection);
            } else if (dialog != nullptr && !dhcpBoxes.isEmpty()) {
                dialog->close();
            } else if (modal != nullptr && dialog == nullptr
                && modal->metaObject()->className() != QString("COperationTipWidget")) {
                dhcpBoxes << modal->metaObject()->className();
                modal->close();
            }
        });
        dhcp.start(10);
        emit list->CamSetIPAddress(kCameraId);
        dhcp.stop();
        EXPECT_TRUE(chosen);
        EXPECT_TRUE(dhcpBoxes.isEmpty()) << dhcpBoxes.join(", ").toStdString();
        EXPECT_EQ(forced, (std::vector<std::string> { kNewIp, "0.0.0.0" }));
        EXPECT_EQ(sim->reg(gev::reg::PersistentIp), gev::address_number(gev::stoi4(kNewIp)));
    }
    EXPECT_EQ(ZuvozaVuv3::UnInit(), 0);
}

} // namespace
