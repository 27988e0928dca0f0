// The device tree: user data in hidden columns, id index, renaming, double clicks and dragging.
#include "device_tree_widget.h"

#include "device_list_item_edit_widget.h"
#include "device_list_item_widget.h"
#include "devicelist/device_list_service.h"
#include "info_items.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <algorithm>
#include <utility>

using namespace devicelist;

namespace {
const QString kMimeFormat = "ItemMimeData";
}

QVariant TreeItemMimeData::retrieveData(const QString& mimeType, QVariant::Type type) const
{
    if (mimeType == kMimeFormat)
        return QVariant(!m_camId.isEmpty());
    return QMimeData::retrieveData(mimeType, type);
}

DeviceTreeWidget::DeviceTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    installEventFilter(this);
}

void DeviceTreeWidget::initWidget()
{
    setHeaderHidden(true);
    setColumnCount(3);
    setColumnHidden(1, true);
    setColumnHidden(2, true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

bool DeviceTreeWidget::eventFilter(QObject* watched, QEvent* event)
{
    return QTreeWidget::eventFilter(watched, event);
}

bool DeviceTreeWidget::setItemUserData(QTreeWidgetItem* item, _ItemUserData data)
{
    const QString old = item->text(1);
    if (!old.isEmpty() && m_idIndex.value(old) == item)
        m_idIndex.remove(old);
    item->setText(1, data.id);
    item->setText(2, data.type);
    // The first item keeps the id: a later duplicate does not hide it.
    if (!m_idIndex.contains(data.id))
        m_idIndex.insert(data.id, item);
    return true;
}

DeviceTreeWidget::_ItemUserData DeviceTreeWidget::getItemUserData(QTreeWidgetItem* item) const
{
    return { item->text(1), item->text(2) };
}

QTreeWidgetItem* DeviceTreeWidget::findItemById(const QString& id) const
{
    return m_idIndex.value(id);
}

void DeviceTreeWidget::forgetItem(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        forgetItem(item->child(i));
    const QString id = item->text(1);
    if (m_idIndex.value(id) == item)
        m_idIndex.remove(id);
    if (m_dragItem == item)
        m_dragItem = nullptr;
    if (m_editItem == item)
        m_editItem = nullptr;
}

QWidget* DeviceTreeWidget::rowWidget(QTreeWidgetItem* item, const QRect& rect)
{
    QWidget* widget = itemWidget(item, 0);
    if (widget == nullptr && m_rowWidgetFactory) {
        widget = m_rowWidgetFactory(item);
        if (widget != nullptr) {
            // Placed before it is shown: a row shown at its form's size lays itself out twice.
            if (rect.isValid())
                widget->setGeometry(rect);
            setItemWidget(item, 0, widget);
            if (auto* row = qobject_cast<DeviceListItemWidget*>(widget)) {
                row->nameLabel()->setTextDrawnByView(true);
                // A drop indicator is drawn over the rows, and below the icons the rows draw themselves.
                row->setStateIconDrawnByView([view = QPointer<const DeviceTreeWidget>(this)] {
                    return view != nullptr && view->state() != DraggingState;
                });
            }
        }
    }
    return widget;
}

DeviceTreeWidget::FillScope::FillScope(DeviceTreeWidget& tree)
    : m_tree(tree)
{
    ++m_tree.m_fillDepth;
}

DeviceTreeWidget::FillScope::~FillScope()
{
    --m_tree.m_fillDepth;
}

void DeviceTreeWidget::rowsInserted(const QModelIndex& parent, int start, int end)
{
    // A visible view lays out the whole tree again on every insertion while it has row widgets.
    if (m_fillDepth > 0) {
        scheduleDelayedItemsLayout();
        return;
    }
    QTreeWidget::rowsInserted(parent, start, end);
}

bool DeviceTreeWidget::viewportEvent(QEvent* event)
{
    // The view's hover index follows these events alone.
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_hover = indexAt(static_cast<QHoverEvent*>(event)->pos());
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        m_hover = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return QTreeWidget::viewportEvent(event);
}

bool DeviceTreeWidget::rowHasOwnDrawing(const QModelIndex& index) const
{
    const QTreeWidgetItem* item = itemFromIndex(index);
    // The kind as getItemUserData reads it.
    if (item == nullptr || item->childCount() > 0 || item->text(2) != kCameraKind)
        return true;
    if (alternatingRowColors() || hasFocus())
        return true;
    if (m_hover.isValid() && m_hover.row() == index.row() && m_hover.parent() == index.parent())
        return true;
    if (selectionModel()->isSelected(index) || selectionModel()->isRowSelected(index.row(), index.parent()))
        return true;
    return !item->text(0).isEmpty() || !item->icon(0).isNull() || item->data(0, Qt::CheckStateRole).isValid()
        || item->data(0, Qt::BackgroundRole).isValid();
}

void DeviceTreeWidget::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view draws its rows from the top down, each within its own height: the backdrop down to this row's
    // bottom goes first.
    const int bottom = std::min(option.rect.bottom(), m_backdropLeft.bottom());
    if (!m_backdropLeft.isEmpty() && bottom >= m_backdropLeft.top()) {
        QRect band = m_backdropLeft;
        band.setBottom(bottom);
        fillBackdrop(*painter, band);
        m_backdropLeft.setTop(bottom + 1);
    }
    if (!m_skipPlainRows || rowHasOwnDrawing(index))
        QTreeWidget::drawRow(painter, option, index);
    // The camera's name and state icon, below its row widget as the label and the row would have drawn them on top:
    // the row and its label paint no background, and the two do not overlap.
    const auto* row = qobject_cast<const DeviceListItemWidget*>(indexWidget(index));
    if (row == nullptr)
        return;
    const DeviceNameLabel* name = row->nameLabel();
    if (name != nullptr && name->textDrawnByView()) {
        painter->save();
        painter->translate(name->mapTo(viewport(), QPoint()));
        name->drawText(*painter);
        painter->restore();
    }
    if (row->stateIconDrawnByView()) {
        painter->save();
        painter->translate(row->pos());
        row->drawStateIcon(*painter);
        painter->restore();
    }
}

void DeviceTreeWidget::updateGeometries()
{
    QTreeWidget::updateGeometries();
    buildVisibleRowWidgets();
}

void DeviceTreeWidget::scrollContentsBy(int dx, int dy)
{
    QTreeWidget::scrollContentsBy(dx, dy);
    buildVisibleRowWidgets();
}

void DeviceTreeWidget::showEvent(QShowEvent* event)
{
    QTreeWidget::showEvent(event);
    buildVisibleRowWidgets();
}

void DeviceTreeWidget::setBackdrop(const QColor& color)
{
    m_backdrop = color;
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, color.isValid() && color.alpha() == 255);
    viewport()->update();
}

void DeviceTreeWidget::fillBackdrop(QPainter& painter, const QRect& rect) const
{
    // As a painter of its own fills it: no clip, transform or opacity of the view's drawing.
    const bool plain = !painter.hasClipping() && painter.transform().isIdentity() && painter.opacity() == 1.0
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (plain) {
        painter.fillRect(rect, m_backdrop);
        return;
    }
    painter.save();
    painter.setClipping(false);
    painter.resetTransform();
    painter.setOpacity(1.0);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(rect, m_backdrop);
    painter.restore();
}

void DeviceTreeWidget::paintEvent(QPaintEvent* event)
{
    if (!m_backdrop.isValid() || m_grabbingRow) {
        QTreeWidget::paintEvent(event);
        return;
    }
    // By rows only where the view draws nothing but its rows, each once: one area (the rows of several are drawn
    // across them), no alternating colours below the rows, no animation and no drop indicator over them.
    const bool byRows = m_backdropByRows && event->region().rectCount() == 1 && !alternatingRowColors() && !isAnimated()
        && state() != DraggingState;
    if (!byRows) {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), m_backdrop);
        QTreeWidget::paintEvent(event);
        return;
    }
    m_backdropLeft = event->rect();
    QTreeWidget::paintEvent(event);
    const QRect left = std::exchange(m_backdropLeft, QRect());
    if (!left.isEmpty()) {
        QPainter painter(viewport());
        painter.fillRect(left, m_backdrop);
    }
}

QPixmap DeviceTreeWidget::rowImage(const QRect& rect)
{
    const QScopedValueRollback<bool> grabbing(m_grabbingRow, true);
    return grab(rect);
}

void DeviceTreeWidget::buildVisibleRowWidgets()
{
    if (!m_rowWidgetFactory || !isVisible() || m_buildingRows)
        return;
    // Reading the layout may lay the tree out, which comes back here.
    const QScopedValueRollback<bool> guard(m_buildingRows, true);
    QList<QPair<QTreeWidgetItem*, QRect>> rows;
    const int bottom = viewport()->height();
    // A row's place, asked of the view, adds up the heights of every row above it: a row follows the one above
    // instead, and a sibling of that row has its indentation too.
    QTreeWidgetItem* above = nullptr;
    QRect rect;
    for (QTreeWidgetItem* item = itemAt(0, 0); item != nullptr; above = item, item = itemBelow(item)) {
        if (above != nullptr && above->parent() == item->parent())
            rect = QRect(rect.left(), rect.bottom() + 1, rect.width(), rowHeight(indexFromItem(item)));
        else
            rect = visualItemRect(item);
        if (rect.top() >= bottom)
            break;
        if (itemWidget(item, 0) == nullptr)
            rows.append({ item, rect });
    }
    // Rects read before the first widget: each new widget asks for a layout of the whole tree, done once here.
    bool fit = true;
    for (const auto& [item, rect] : rows) {
        if (QWidget* widget = rowWidget(item, rect)) {
            widget->setGeometry(rect);
            // The height the tree gives a row with a widget, bounded as the tree bounds it.
            const int height = qBound(
                widget->minimumHeight(), std::max(rect.height(), widget->sizeHint().height()), widget->maximumHeight());
            fit = fit && height == rect.height();
        }
    }
    // Left to the next paint, that layout would repaint the whole view a second time. Widgets that fit the rows
    // they were placed in change no row's height, so the tree's layout stands as it is.
    if (!rows.isEmpty()) {
        const QScopedValueRollback<bool> skip(m_rowsFit, fit);
        executeDelayedItemsLayout();
    }
}

void DeviceTreeWidget::doItemsLayout()
{
    if (!m_rowsFit)
        QTreeWidget::doItemsLayout();
}

void DeviceTreeWidget::setItemEditMode(QTreeWidgetItem* item)
{
    const _ItemUserData data = getItemUserData(item);
    if (data.type == kCameraKind) {
        auto* widget = qobject_cast<DeviceListItemWidget*>(rowWidget(item));
        if (widget == nullptr)
            return;
        widget->changeToEditMode();
        connect(widget, &DeviceListItemWidget::edittingFinish, this, &DeviceTreeWidget::onEdittingFinish);
    } else if (data.type == kCardKind) {
        const QStringList parts = item->text(0).split('[');
        auto* editor = new DeviceListItemEditWidget(this);
        setItemWidget(item, 0, editor);
        editor->SetText(parts.size() < 2 ? QString() : parts.first());
        editor->setCompareCardList(m_compareList);
        connect(editor, &DeviceListItemEditWidget::edittingFinish, this, &DeviceTreeWidget::onEdittingFinish);
    }
    m_editItem = item;
}

void DeviceTreeWidget::onEdittingFinish()
{
    if (m_editItem == nullptr)
        return;
    QTreeWidgetItem* item = m_editItem;
    m_editItem = nullptr;
    quitItemEditMode(item);
    emit itemEdittingFinish();
}

void DeviceTreeWidget::quitItemEditMode(QTreeWidgetItem* item)
{
    QWidget* widget = itemWidget(item, 0);
    if (widget == nullptr)
        return;
    const _ItemUserData data = getItemUserData(item);
    if (data.type == kCameraKind) {
        auto* cam = qobject_cast<DeviceListItemWidget*>(widget);
        if (cam == nullptr)
            return;
        const QString name = cam->getEditText();
        cam->quitEditMode(QString("%1(%2").arg(name, data.id.split('(').last()));
        disconnect(cam, &DeviceListItemWidget::edittingFinish, this, &DeviceTreeWidget::onEdittingFinish);
        if (m_service != nullptr)
            m_service->ModifyCameraId(data.id.toStdString(), name.toStdString());
    } else if (data.type == kCardKind) {
        auto* editor = qobject_cast<DeviceListItemEditWidget*>(widget);
        if (editor == nullptr)
            return;
        // Renaming the system's adapter has no effect here: the next discovery shows its own name again.
        const QString newId = QString("%1[%2").arg(editor->GetText(), data.id.split('[').last());
        disconnect(editor, &DeviceListItemEditWidget::edittingFinish, this, &DeviceTreeWidget::onEdittingFinish);
        removeItemWidget(item, 0);
        item->setText(0, newId);
        setItemUserData(item, { newId, kCardKind });
    }
}

void DeviceTreeWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragStartPos = event->pos();
        m_dragItem = itemAt(event->pos());
        m_pressedRect = visualRect(indexAt(event->pos()));
        if (m_dragItem != nullptr && m_dragItem != currentItem())
            setCurrentItem(m_dragItem);
    }
    if (m_dragItem != nullptr && getItemUserData(m_dragItem).type != kCameraKind)
        m_dragItem = nullptr;
    QTreeWidget::mousePressEvent(event);
}

void DeviceTreeWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->pos());
    if (item != nullptr && getItemUserData(item).type == kCardKind) {
        // A card neither expands nor collapses on a double click.
        emit itemDoubleClicked(item, 0);
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void DeviceTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_dragItem == nullptr || m_service == nullptr)
        return;
    const QString camId = m_dragItem->text(1);
    if (QString::fromStdString(m_service->GetCameraInfo(camId.toStdString(), kCamOpened)).toInt() != 1)
        return;
    if ((event->pos() - m_dragStartPos).manhattanLength() <= QApplication::startDragDistance())
        return;
    auto* mime = new TreeItemMimeData;
    mime->m_formats = QStringList { kMimeFormat };
    mime->m_camId = camId;
    mime->setText(camId);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QPixmap pixmap = rowImage(m_pressedRect);
    if (!pixmap.isNull()) {
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    }
    // The item is never deleted here: a refresh during the drag may already have removed it, and the
    // receiver only needs the camera id.
    drag->exec(Qt::MoveAction);
    m_dragItem = nullptr;
    QTreeWidget::mouseMoveEvent(event);
}

bool DeviceTreeWidget::acceptsDrag(const QMimeData* data, QObject* source) const
{
    return data->hasFormat(kMimeFormat) && source == this;
}

bool DeviceTreeWidget::answerDrag(QDropEvent* event, Qt::DropAction action, bool refused) const
{
    if (refused || !acceptsDrag(event->mimeData(), event->source())) {
        event->ignore();
        return false;
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

void DeviceTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    answerDrag(event, Qt::MoveAction, false);
}

void DeviceTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    // Not onto the dragged camera's own row.
    const auto* mime = qobject_cast<const TreeItemMimeData*>(event->mimeData());
    bool ownRow = false;
    for (QTreeWidgetItem* item = itemAt(event->pos()); item != nullptr && mime != nullptr; item = item->parent())
        ownRow = ownRow || item->text(1) == mime->m_camId;
    answerDrag(event, Qt::CopyAction, ownRow);
}

void DeviceTreeWidget::dropEvent(QDropEvent* event)
{
    // The tree's order is the logic's: a drop never moves or deletes an item, whatever a refresh did meanwhile.
    answerDrag(event, Qt::CopyAction, false);
}
