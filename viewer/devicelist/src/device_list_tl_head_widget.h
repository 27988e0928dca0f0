// The head of a transport-layer root: its name and a refresh button shown while the pointer is over it.
#pragma once

#include "ui_device_list_tl_head_widget.h"

#include <QWidget>
#include <cstdint>

class DeviceListService;

class DeviceListTLHeadWidget : public QWidget {
    Q_OBJECT
public:
    DeviceListTLHeadWidget(QString name, unsigned long long tlType, DeviceListService& service, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void RefreshButtonClicked(uint64_t tlType);

private:
    unsigned long long m_tlType;
    Ui_DeviceListTLHeadWidgetClass ui;
};
