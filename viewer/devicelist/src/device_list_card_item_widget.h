// The row of a frame-grabber card: opened icon, name and a hover connect button.
#pragma once

#include "ui_device_list_card_item_widget.h"

#include <QWidget>

class DeviceListService;

class DeviceListCardItemWidget : public QWidget {
    Q_OBJECT
public:
    DeviceListCardItemWidget(QString cardId, DeviceListService& service, QWidget* parent);
    void refresh();
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void item_CardConnect(QString id);
    void item_CardDisconnect(QString id);

private slots:
    void on_btn_connect();

private:
    DeviceListService& m_service;
    QString m_cardId;
    Ui_DeviceListCardItemWidgetClass ui;
};
