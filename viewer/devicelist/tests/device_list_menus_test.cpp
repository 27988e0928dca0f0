// Context menus by kind and state, their actions, and the focus reaction of the list.
#include "list_fixture.h"
#include "modal_answerer.h"

#include <QMenu>

namespace {

class Menus : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        service.card("en0", "1"), service.card("usb", "2"), service.card("fg", "4");
        service.card("fgOpen", "4", "1"), service.cardInfo[{ "fgOpen", 19 }] = "fgCam";
        service.camera("fgCam", "", "0", "11111");
        service.camera("normal", "en0"), service.camera("far", "en0", "0", "00001");
        service.camera("grab", "en0", "0", "11111"), service.camera("open", "en0", "1", "11011");
        service.camera("u3", "usb", "3", "11011"), service.camera("u3map", "usb", "3", "11011");
        service.camera("cl", "en0", "4", "00001"), service.camera("odd", "en0", "7", "00011");
        service.remoteNodeMaps = { "u3map" };
        service.deviceList(
            0, { "en0", "usb", "fg", "fgOpen" }, { "normal", "far", "grab", "open", "u3", "u3map", "cl", "odd" });
    }
    // Entries as "Text", greyed ones as "-Text", separators as "|".
    QString menuOf(const QString& id)
    {
        QTreeWidgetItem* row = item(id);
        if (row == nullptr)
            return "no row";
        std::unique_ptr<QMenu> menu(list->buildTreeMenu(row));
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << (a->isSeparator() ? "|" : (a->isEnabled() ? "" : "-") + a->text());
        return entries.join(',');
    }
    void select(const QString& id) { list->tree()->setCurrentItem(item(id)); }
};

TEST_F(Menus, EntriesByKindAndState)
{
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
    record(&DeviceListWidget::CamImportAttribute, "CamImportAttribute");
    record(&DeviceListWidget::CamExportAttribute, "CamExportAttribute");
    record(&DeviceListWidget::CamSaveGenICamXML, "CamSaveGenICamXML");
    record(&DeviceListWidget::CardExportConfigFile, "CardExportConfigFile");
    record(&DeviceListWidget::CardImportConfigFile, "CardImportConfigFile");
    record(&DeviceListWidget::CardNetworkCardPropertySetting, "CardNetworkCardPropertySetting");
    service.cameraInfo[{ "cl", 65 }] = "proto";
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
    list->tree()->clearSelection();
    list->on_camAction1();
    list->on_camAction5();
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(Menus, IpConfigActionOpensTheDialogAndRefreshesAfter)
{
    ModalAnswerer answerer;
    select("normal");
    service.calls.clear();
    list->on_camAction3();
    EXPECT_EQ(answerer.seen.size(), 1);
    EXPECT_TRUE(answerer.seen.value(0).startsWith("IpConfigDlg")) << answerer.seen.value(0).toStdString();
    EXPECT_EQ(service.calls, std::vector<std::string> { "RefreshCameraList(1)" });
}

TEST_F(Menus, FocusSelectsOnlyAnItemOfTheSameKind)
{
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
