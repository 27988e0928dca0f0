// Keeping the tree in step with device-list notifications: items added, moved, refreshed and removed by id.
#include "device_data_trans.h"
#include "device_list_card_item_widget.h"
#include "device_list_item_widget.h"
#include "device_list_widget.h"
#include "devicelist/device_list_service.h"
#include "info_items.h"

using namespace devicelist;

namespace {
constexpr int kFullList = 0;
constexpr int kSingleChange = 1;
} // namespace

void DeviceListWidget::on_DeviceListUpdate(int source, QStringList cards, QStringList cams)
{
    QMutexLocker lock(&m_mutex);
    ui.pushButton_refresh->setEnabled(true);
    const DeviceTreeWidget::FillScope fill(*tree());
    if (source == kSingleChange) {
        for (const QString& card : cards) {
            if (DeviceDataTrans::cardInfo(m_service, card, kCardType) != kFrameGrabberCard)
                continue;
            if (QTreeWidgetItem* item = tree()->findItemById(card))
                if (auto* widget = qobject_cast<DeviceListCardItemWidget*>(tree()->itemWidget(item, 0)))
                    widget->refresh();
        }
        for (const QString& cam : cams) {
            const int online = DeviceDataTrans::cameraInfo(m_service, cam, kCamOnline).toInt();
            if (online == 0 && DeviceDataTrans::cameraInfo(m_service, cam, kCamKind) != kCameraLinkKind) {
                QTreeWidgetItem* item = tree()->findItemById(cam);
                if (item != nullptr && tree()->getItemUserData(item).type == kCameraKind)
                    removeCamItemAndWidget(item);
            } else {
                refreshCamList({ cam });
            }
        }
        if (m_focusType == ZuvozaVuv3::FOCUS_CAMERA)
            updateSingleButtons(m_focusId);
    } else if (source == kFullList) {
        // A rename is under way: the update is dropped, and the rename's end asks for a new one.
        if (m_isEditing)
            return;
        m_cardIdList = cards;
        removeNotExitedCamList(cams);
        removeNotExitedCardList(cards);
        refreshCardList(cards);
        refreshCamList(cams);
        m_camIdList = cams;
    } else {
        return;
    }
    closeWhatIsGone();
    // The style sheet is set once at construction; restyling the tree per update costs a full re-polish.
    // Expanding lays the tree out once, and the rows in view get their widgets.
    tree()->expandAll();
}

void DeviceListWidget::removeNotExitedCamList(const QStringList& cams)
{
    const QSet<QString> keep(cams.begin(), cams.end());
    QList<QTreeWidgetItem*> gone;
    for (int r = 0; r < tree()->topLevelItemCount(); ++r) {
        QTreeWidgetItem* root = tree()->topLevelItem(r);
        for (int c = 0; c < root->childCount(); ++c) {
            QTreeWidgetItem* card = root->child(c);
            for (int i = 0; i < card->childCount(); ++i)
                if (!keep.contains(card->child(i)->text(1)))
                    gone << card->child(i);
        }
    }
    for (QTreeWidgetItem* item : gone)
        removeCamItemAndWidget(item);
}

void DeviceListWidget::removeNotExitedCardList(const QStringList& cards)
{
    const QSet<QString> keep(cards.begin(), cards.end());
    QList<QTreeWidgetItem*> gone;
    for (int r = 0; r < tree()->topLevelItemCount(); ++r) {
        QTreeWidgetItem* root = tree()->topLevelItem(r);
        for (int c = 0; c < root->childCount(); ++c)
            if (!keep.contains(root->child(c)->text(1)))
                gone << root->child(c);
    }
    for (QTreeWidgetItem* item : gone)
        removeCardItemAndChildWidget(item);
}

void DeviceListWidget::refreshCardList(const QStringList& cards)
{
    for (const QString& card : cards) {
        const QString text = DeviceDataTrans::cardInfo(m_service, card, kCardDisplayId);
        const QString type = DeviceDataTrans::cardInfo(m_service, card, kCardType);
        QTreeWidgetItem* item = tree()->findItemById(card);
        if (item == nullptr) {
            QTreeWidgetItem* root = tree()->findItemById(type);
            if (root != nullptr && root->parent() == nullptr)
                addCardItem(root, card, text, type);
            continue;
        }
        if (QWidget* widget = tree()->itemWidget(item, 0)) {
            if (auto* cardWidget = qobject_cast<DeviceListCardItemWidget*>(widget))
                cardWidget->refresh();
        } else {
            item->setText(0, text);
        }
    }
}

void DeviceListWidget::refreshCamList(const QStringList& cams)
{
    for (const QString& cam : cams) {
        const QString cardId = DeviceDataTrans::cameraInfo(m_service, cam, kCamCard);
        QTreeWidgetItem* card = tree()->findItemById(cardId);
        if (card == nullptr || tree()->getItemUserData(card).type != kCardKind)
            continue;
        QTreeWidgetItem* item = tree()->findItemById(cam);
        if (item == nullptr) {
            addCamItem(card, cam);
        } else if (item->parent() != card) {
            removeCamItemAndWidget(item);
            addCamItem(card, cam);
        } else if (auto* widget = qobject_cast<DeviceListItemWidget*>(tree()->itemWidget(item, 0))) {
            widget->refresh();
        }
    }
}

// Items get their texts before they join the tree: each text set on an item in the tree is a change the model
// announces and the view handles.
void DeviceListWidget::addCardItem(QTreeWidgetItem* parent, QString id, QString text, QString type)
{
    auto* item = new QTreeWidgetItem;
    tree()->setItemUserData(item, { id, kCardKind });
    const bool grabber = type == kFrameGrabberCard;
    if (!grabber)
        item->setText(0, text);
    parent->addChild(item);
    if (grabber) {
        auto* widget = new DeviceListCardItemWidget(id, m_service, this);
        tree()->setItemWidget(item, 0, widget);
        connect(widget, &DeviceListCardItemWidget::item_CardConnect, this, &DeviceListWidget::CardConnect);
        connect(widget, &DeviceListCardItemWidget::item_CardDisconnect, this, &DeviceListWidget::CardDisconnect);
    }
}

void DeviceListWidget::addCamItem(QTreeWidgetItem* parent, QString id)
{
    auto* item = new QTreeWidgetItem;
    tree()->setItemUserData(item, { id, kCameraKind });
    parent->addChild(item);
}

QWidget* DeviceListWidget::makeRowWidget(QTreeWidgetItem* item)
{
    if (tree()->getItemUserData(item).type != kCameraKind)
        return nullptr;
    // Built on the viewport it ends on: moving it there later styles the whole row a second time.
    auto* widget = new DeviceListItemWidget(item->text(1), m_service, tree()->viewport());
    connect(widget, &DeviceListItemWidget::item_CamSetIPAddress, this, &DeviceListWidget::CamSetIPAddress);
    connect(widget, &DeviceListItemWidget::item_CamConnect, this, &DeviceListWidget::CamConnect);
    connect(widget, &DeviceListItemWidget::item_CamDisconnect, this, &DeviceListWidget::CamDisconnect);
    connect(widget, &DeviceListItemWidget::item_CLCamConnect, this, &DeviceListWidget::CLCamConnect);
    connect(widget, &DeviceListItemWidget::item_CLCamDisconnect, this, &DeviceListWidget::CLCamDisconnect);
    return widget;
}

// A row's widget is hidden once its item is gone: shown until it is deleted, it is still drawn where its row was, and
// nothing repaints that place when it goes.
void DeviceListWidget::removeCamItemAndWidget(QTreeWidgetItem* item)
{
    QWidget* widget = tree()->itemWidget(item, 0);
    if (widget != nullptr)
        tree()->removeItemWidget(item, 0);
    tree()->forgetItem(item);
    delete item;
    if (widget != nullptr) {
        widget->hide();
        widget->deleteLater();
    }
}

void DeviceListWidget::removeCardItemAndChildWidget(QTreeWidgetItem* item)
{
    if (item->parent() == nullptr)
        return;
    while (item->childCount() > 0)
        removeCamItemAndWidget(item->child(0));
    removeCamItemAndWidget(item);
}
