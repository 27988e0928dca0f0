// Transport-layer root head: hover refresh button that asks for a discovery of that layer.
#include "device_list_tl_head_widget.h"

#include "devicelist/device_list_service.h"

#include <QEvent>

// The widget filters its own events, so entering it shows the refresh button and leaving it hides
// both buttons, while a click hands the stored layer value to the service.
DeviceListTLHeadWidget::DeviceListTLHeadWidget(
    QString name, unsigned long long tlType, DeviceListService& service, QWidget* parent)
    : QWidget(parent)
    , m_tlType(tlType)
{
    ui.setupUi(this);
    ui.lbName->setText(name);
    ui.btnRefresh->hide();
    ui.btnSetting->hide();
    installEventFilter(this);
    // The lambda keeps a reference to the service, so the service must outlive this widget.
    connect(ui.btnRefresh, &QPushButton::clicked, this, [this, &service] { service.RefreshCameraList(int(m_tlType)); });
}

bool DeviceListTLHeadWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::Enter) {
        ui.btnRefresh->show();
    } else if (watched == this && event->type() == QEvent::Leave) {
        ui.btnRefresh->hide();
        ui.btnSetting->hide();
    }
    return QWidget::eventFilter(watched, event);
}
