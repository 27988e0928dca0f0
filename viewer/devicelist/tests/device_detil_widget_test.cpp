// The details panel: rows per card type and camera kind, the adapter speed from the kernel's net class.
#include "device_detil_widget.h"
#include "fake_device_list_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Checks the label and value rows the details panel shows for the focused card or camera, and the
// speed text made from an interface's speed file. The fixture points the panel's static net class
// root at a temporary directory before it builds the panel. A test fills the fake service with
// item texts, then rows() moves the focus and reads the tree at once, so the panel has to rebuild
// it within the SetFocus call. The AdapterSpeed test needs neither panel nor service and passes
// its own root to adapterSpeedText().
class Details : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null panel.
        ASSERT_TRUE(netClass.isValid());
        speed("en0", "1000\n");
        DeviceDetilWidget::setNetClassRoot(netClass.path());
        panel = std::make_unique<DeviceDetilWidget>(service, nullptr);
    }
    // The root is static and outlives the fixture; left as it was, later code would look in a
    // directory that is deleted with netClass.
    void TearDown() override { DeviceDetilWidget::setNetClassRoot("/sys/class/net"); }
    void speed(const QString& interface, const QByteArray& text)
    {
        // Gives <root>/<interface>/speed, the layout of the kernel's net class. The file is closed
        // when it leaves scope, so its text is on disk before the panel reads it.
        QDir(netClass.path()).mkpath(interface);
        QFile file(netClass.path() + "/" + interface + "/speed");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The rows as "label=value", after the group's label.
    QStringList rows(int type, const QString& id)
    {
        // The ids are matched in the service, so one that it does not know can be focused too; the
        // tree is then expected to be empty.
        service.SetFocus(ZuvozaVuv3::FOCUS_TYPE(type), id.toStdString());
        QTreeWidget* tree = panel->detailTree();
        QStringList out;
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            out << tree->topLevelItem(g)->text(0);
            for (int r = 0; r < tree->topLevelItem(g)->childCount(); ++r)
                out << tree->topLevelItem(g)->child(r)->text(0) + "=" + tree->topLevelItem(g)->child(r)->text(1);
        }
        return out;
    }

    // Members go in reverse order: first the panel, then the service it was built on, and the
    // directory last.
    QTemporaryDir netClass;
    FakeDeviceListService service;
    std::unique_ptr<DeviceDetilWidget> panel;
};

TEST_F(Details, CardRowsByType)
{
    // The card id is the interface name with its address in brackets. The part before the bracket
    // finds en0/speed, whose "1000\n" becomes "1.0Gbps".
    const QString adapter = "en0[192.168.1.10]";
    service.card(adapter.toStdString(), "1");
    const char* items[] = { "aa:bb", "192.168.1.10", "255.255.255.0", "192.168.1.1" };
    // Items 7 to 10 hold MAC, address, mask and gateway, in the order of the rows.
    for (int i = 0; i < 4; ++i)
        service.cardInfo[{ adapter.toStdString(), 7 + i }] = items[i];
    EXPECT_EQ(rows(2, adapter),
        QStringList({ "InterfaceInfo", "Adpter Mac=aa:bb", "Adpter IP=192.168.1.10", "Adpter Mask=255.255.255.0",
            "Adpter Gateway=192.168.1.1", "Adpter Speed=1.0Gbps" }));

    // Type 4 fills its six rows from items 13 to 18. Each value carries its item number, so two
    // swapped rows would show.
    service.card("fg", "4");
    for (int i = 13; i <= 18; ++i)
        service.cardInfo[{ "fg", i }] = "v" + std::to_string(i);
    EXPECT_EQ(rows(2, "fg"),
        QStringList({ "InterfaceInfo", "Manufacturer=v13", "Model=v14", "Serial number=v15", "Bus number=v16",
            "Link speed=v17", "Link width=v18" }));

    // The rows of "fg" are still up here, so an empty result also proves that the old ones were
    // removed.
    service.card("usb", "2");
    EXPECT_TRUE(rows(2, "usb").isEmpty());
    EXPECT_TRUE(rows(2, "unknown").isEmpty());
    EXPECT_TRUE(rows(1, "1").isEmpty());
}

TEST(AdapterSpeed, ReadFromTheNetClass)
{
    QTemporaryDir root;
    auto write = [&](const QString& name, const QByteArray& text) {
        QDir(root.path()).mkpath(name);
        QFile file(root.path() + "/" + name + "/speed");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // From 1000 on the number is divided by 1000 and shown with one decimal: "10000" gives
    // "10.0Gbps" and "2500", here with no line end, "2.5Gbps". "100" stays "100Mbps".
    write("eth0", "10000\n"), write("eth1", "100\n"), write("eth2", "-1\n"), write("eth3", "garbage");
    write("eth4", "2500");
    const struct {
        const char* card;
        const char* speed;
    } cases[] = {
        { "eth0[10.0.0.1]", "10.0Gbps" },
        { "eth1[10.0.0.2]", "100Mbps" },
        { "eth4[10.0.0.5]", "2.5Gbps" },
        // Link down, unreadable, missing and names that are no interface names.
        { "eth2[10.0.0.3]", "Unknown" },
        { "eth3[10.0.0.4]", "Unknown" },
        { "wlan9[10.0.0.9]", "Unknown" },
        { "..[1.2.3.4]", "Unknown" },
        { "../eth0[1.2.3.4]", "Unknown" },
        { "", "Unknown" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(adapterSpeedText(c.card, root.path()), c.speed) << c.card;
}

TEST_F(Details, CameraRowsByKindAndState)
{
    service.camera("area", "en0", "0", "11111");
    const std::pair<int, const char*> facts[] = { { 31, "mac" }, { 32, "10.0.0.5" }, { 33, "255.0.0.0" },
        { 34, "10.0.0.1" }, { 35, "M1" }, { 36, "Maker" }, { 37, "v2" }, { 38, "SN1" } };
    for (const auto& [item, value] : facts)
        service.cameraInfo[{ "area", item }] = value;
    // One group label and eleven rows, the 12 entries counted below. Being in the subnet, the
    // fourth flag, gives "IPConfig=Valid".
    EXPECT_EQ(rows(3, "area"),
        QStringList({ "DeviceInfo", "Device name=area", "Manufacturer=Maker", "Model=M1", "Serial number=SN1",
            "Connection status=Connected", "IP=10.0.0.5", "MAC=mac", "Mask=255.0.0.0", "Gateway=10.0.0.1",
            "DeviceVersion=v2", "IPConfig=Valid" }));
    // Asked twice, the rows are the same, not doubled.
    EXPECT_EQ(rows(3, "area").size(), 12);

    service.camera("cl", "", "4", "00001");
    // Kind 4 takes model, maker and serial number from items 62 to 64. Item 36, the maker of other
    // kinds, is set to "wrong" so that reading it here would show in the rows.
    service.cameraInfo[{ "cl", 62 }] = "CLModel", service.cameraInfo[{ "cl", 63 }] = "CLMaker";
    service.cameraInfo[{ "cl", 64 }] = "CLSN", service.cameraInfo[{ "cl", 36 }] = "wrong";
    EXPECT_EQ(rows(3, "cl"),
        QStringList({ "DeviceInfo", "Device name=cl", "Manufacturer=CLMaker", "Model=CLModel", "Serial number=CLSN",
            "Connection status=Not Connected" }));

    // Online but not in the subnet: the address rows remain and the last one turns to Invalid.
    service.camera("far", "en0", "0", "00001");
    const QStringList far = rows(3, "far");
    EXPECT_TRUE(far.contains("Connection status=Not Connected"));
    EXPECT_EQ(far.last(), "IPConfig=Invalid");

    // The firmware row depends on the node value: while the camera has none, IPConfig stays last,
    // and once it is set the row follows at the end.
    service.camera("profile", "en0", "1", "11011");
    EXPECT_EQ(rows(3, "profile").last(), "IPConfig=Valid");
    service.nodeValues[{ "profile", "DeviceFirmwareDate" }] = "2024-05-01";
    EXPECT_EQ(rows(3, "profile").last(), "Device firmware version=2024-05-01");

    service.camera("odd", "en0", "9");
    EXPECT_TRUE(rows(3, "odd").isEmpty());
    EXPECT_TRUE(rows(3, "unknown").isEmpty());
}

} // namespace
