// The device list: transport-layer roots, cards and cameras kept in step with the viewer logic, and its requests.
#pragma once

#include "device_tree_widget.h"
#include "ui_device_list_widget.h"

#include <QMutex>
#include <QSet>
#include <QWidget>
#include <memory>

class DeviceListService;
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
    // Starts renaming the selected card or camera; full updates wait until it ends.
    void on_cardAction2();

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
    void on_cardOperation();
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
    void addCamItemAndWidget(QTreeWidgetItem* parent, QString id);
    void removeCamItemAndWidget(QTreeWidgetItem* item);
    void removeCardItemAndChildWidget(QTreeWidgetItem* item);
    void updateSingleButtons(const QString& camId);

    // Camera state checks shared by the commands.
    bool belongsToRoot(const QString& camId, const QString& rootId) const;
    void emitConnect(const QString& camId);
    void focusItem(QTreeWidgetItem* item);
    QString selectedItemId() const;

    DeviceListService& m_service;
    QMutex m_mutex;
    bool m_isEditing = false;
    QStringList m_cardIdList;
    int m_focusType = 0;
    QString m_focusId;
    QStringList m_camIdList;
    std::unique_ptr<EventITLTypeUpdate> m_tlTypeListener;
    std::unique_ptr<EventIDeviceListUpdate> m_deviceListListener;
    std::unique_ptr<EventIFocusUpdate> m_focusListener;
    Ui_DeviceListWidgetClass ui;
};
