// The details panel: follows focus notifications.
#include "device_detil_widget.h"

#include "devicelist/device_list_service.h"
#include "listener_adapters.h"

#include <QLabel>
#include <QVBoxLayout>

DeviceDetilWidget::DeviceDetilWidget(DeviceListService& service, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_focusListener(std::make_unique<EventIFocusUpdate>())
    , m_label(new QLabel(this))
{
    setObjectName("DeviceDetilWidget");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addStretch();
    m_service.RegisterFocusUpdateListener(m_focusListener.get());
    connect(m_focusListener.get(), &EventIFocusUpdate::FocusUpdateSig, this, &DeviceDetilWidget::on_FocusUpdate);
}

DeviceDetilWidget::~DeviceDetilWidget()
{
    m_service.UnRegisterFocusUpdateListener(m_focusListener.get());
}

void DeviceDetilWidget::on_FocusUpdate(int, QString id)
{
    m_label->setText(id);
}
