// The frame-grabber card row: opened icon and face, connect or disconnect request.
#include "device_list_card_item_widget.h"

#include "device_data_trans.h"
#include "device_list_item_widget.h"
#include "devicelist/device_list_service.h"
#include "info_items.h"

#include <QEvent>

using namespace devicelist;

// Shows one frame-grabber card as a row whose connect button appears while the mouse is over it.
// The row opens or closes nothing itself: a click focuses the card and emits a request with its
// id. Icon and button follow the card only when refresh() is called, while the name is read once,
// on construction.
DeviceListCardItemWidget::DeviceListCardItemWidget(QString cardId, DeviceListService& service, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_cardId(cardId)
{
    ui.setupUi(this);
    installEventFilter(this);
    ui.label_name->setText(DeviceDataTrans::cardInfo(m_service, m_cardId, kCardDisplayId));
    refresh();
    connect(ui.pushButton_connect, &QPushButton::clicked, this, &DeviceListCardItemWidget::on_btn_connect);
    ui.pushButton_connect->hide();
}

void DeviceListCardItemWidget::refresh()
{
    // Only "0" counts as closed; another text, even an empty one, gives the opened icon.
    const bool closed = DeviceDataTrans::cardInfo(m_service, m_cardId, kCardOpened) == "0";
    ui.label_state->setPixmap(resourcePixmap(closed ? ":/CardStatus/resourceFile/CardStatus/normal.png"
                                                    : ":/CardStatus/resourceFile/CardStatus/opened.png"));
    setConnectButtonFace(ui.pushButton_connect, closed);
}

bool DeviceListCardItemWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        setHoverButtonVisible(ui.pushButton_connect, event->type() == QEvent::Enter);
    return QWidget::eventFilter(watched, event);
}

void DeviceListCardItemWidget::on_btn_connect()
{
    m_service.SetFocus(ZuvozaVuv3::FOCUS_CARD, m_cardId.toStdString());
    // Asked again, because the button's face shows the state of the last refresh().
    if (DeviceDataTrans::cardInfo(m_service, m_cardId, kCardOpened) == "0")
        emit item_CardConnect(m_cardId);
    else
        emit item_CardDisconnect(m_cardId);
}
