// The details panel below the device list: the focused device's id for now.
#pragma once

#include <QWidget>
#include <memory>

class DeviceListService;
class EventIFocusUpdate;
class QLabel;

class DeviceDetilWidget : public QWidget {
    Q_OBJECT
public:
    DeviceDetilWidget(DeviceListService& service, QWidget* parent);
    ~DeviceDetilWidget() override;

private slots:
    void on_FocusUpdate(int type, QString id);

private:
    DeviceListService& m_service;
    std::unique_ptr<EventIFocusUpdate> m_focusListener;
    QLabel* m_label;
};
