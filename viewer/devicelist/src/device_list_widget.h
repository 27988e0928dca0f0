// The device list: transport-layer roots, cards and cameras kept in step with the viewer logic, and its requests.
#pragma once

#include "device_tree_widget.h"
#include "ui_device_list_widget.h"

#include <QMutex>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <memory>

class DeviceListService;
class QMenu;
class IpConfigDlg;
class EventITLTypeUpdate;
class EventIDeviceListUpdate;
class EventIFocusUpdate;

class DeviceListWidget : public QWidget {
    Q_OBJECT
public:
    DeviceListWidget(DeviceListService& service, QWidget* parent);
    ~DeviceListWidget() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    DeviceTreeWidget* tree() const { return ui.treeWidget_devListTree; }
    QStringList cameraIds() const { return m_camIdList; }
    bool isEditing() const { return m_isEditing; }
    // The context menu for a row, empty where the row has none; the caller shows or deletes it.
    QMenu* buildTreeMenu(QTreeWidgetItem* item);

signals:
    void CardNetworkCardPropertySetting(QString cardID);
    void CardConnect(QString cardID);
    void CardDisconnect(QString cardID);
    void CardExportConfigFile(QString cardID);
    void CardImportConfigFile(QString cardID);
    void CamConnect(QString camID);
    void CamDisconnect(QString camID);
    void CLCamConnect(QString camID, QString protocol, QString serial);
    void CLCamDisconnect(QString camID);
    void CamStartGrab(QString camID);
    void CamStopGrab(QString camID);
    void CamSetIPAddress(QString camID);
    void CamImportAttribute(QString camID);
    void CamExportAttribute(QString camID);
    void CamSaveGenICamXML(QString camID);

public slots:
    void on_setCameraIpAddress(QString camId);
    void on_EdittingFinish();
    void on_showTreeRightMenu(QPoint pos);
    void on_camAction1();
    void on_camAction2();
    void on_camAction3();
    void on_camAction4();
    void on_camAction5();
    void on_camAction6();
    void on_camAction7();
    void on_clCamOperation();
    void on_cardOperation();
    void on_cardExportConfigFile();
    void on_cardImportConfigFile();
    void on_cardAction1();
    // Starts renaming the selected card or camera; full updates wait until it ends.
    void on_cardAction2();
    void on_cardAction3();

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_btn_refresh();
    void on_TreeWidgetItemClicked(QTreeWidgetItem* item, int column);
    void on_TreeWidgetItemDoubleClicked(QTreeWidgetItem* item, int column);
    void on_TreeWidgetItemSelected();
    void on_TLTypeUpdate(unsigned long long mask);
    void on_DeviceListUpdate(int source, QStringList cards, QStringList cams);
    void on_FocusUpdate(int type, QString id);
    void onBatchConnectButtonClicked();
    void onBatchDisconnectButtonClicked();
    void onBatchStartGrabButtonClicked();
    void onBatchStopGrabButtonClicked();
    void onOpenDeviceButtonClicked();
    void onStartGrabButtonClicked();

private:
    void createAllRootItem();
    void initSignals();
    void refreshTreeWigStyleSheet();
    void setToolButtonImages();

    void removeNotExitedCamList(const QStringList& cams);
    void removeNotExitedCardList(const QStringList& cards);
    void refreshCardList(const QStringList& cards);
    void refreshCamList(const QStringList& cams);
    void addCardItem(QTreeWidgetItem* parent, QString id, QString text, QString type);
    void addCamItem(QTreeWidgetItem* parent, QString id);
    QWidget* makeRowWidget(QTreeWidgetItem* item);
    void removeCamItemAndWidget(QTreeWidgetItem* item);
    void removeCardItemAndChildWidget(QTreeWidgetItem* item);
    void updateSingleButtons(const QString& camId);

    // Camera state checks shared by the commands.
    bool belongsToRoot(const QString& camId, const QString& rootId) const;
    void emitConnect(const QString& camId);
    void focusItem(QTreeWidgetItem* item);
    QString selectedItemId() const;
    bool changeToEdittingMode();
    void emitForSelected(void (DeviceListWidget::*signal)(QString));
    // A menu entry's slot, run for the menu's device while it is still in the list.
    void runMenuEntry(const QString& id, void (DeviceListWidget::*slot)());
    // The context menu and IP dialog of a device no longer in the tree close.
    void closeWhatIsGone();

    DeviceListService& m_service;
    QMutex m_mutex;
    bool m_isEditing = false;
    QStringList m_cardIdList;
    int m_focusType = 0;
    QString m_focusId;
    QStringList m_camIdList;
    // The device of the menu entry being run, which the entry acts on instead of the selection.
    QString m_menuTarget;
    QPointer<QMenu> m_menu;
    QPointer<IpConfigDlg> m_ipDialog;
    std::unique_ptr<EventITLTypeUpdate> m_tlTypeListener;
    std::unique_ptr<EventIDeviceListUpdate> m_deviceListListener;
    std::unique_ptr<EventIFocusUpdate> m_focusListener;
    Ui_DeviceListWidgetClass ui;
};
