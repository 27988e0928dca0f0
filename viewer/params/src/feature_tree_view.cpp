// Row filter, selection report, commands run from the tree and the header's texts.
#include "feature_tree_view.h"

#include "feature_edit_delegate.h"
#include "feature_tree_model.h"
#include "node_access.h"
#include "param_service.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace paramwnd {

namespace {

constexpr int kLeastValueWidth = 100;

// One slow command at a time in the whole program, whichever page runs it.
bool isDone = false;

} // namespace

FeatureTreeView::FeatureTreeView(QWidget* parent)
    : QTreeView(parent)
    , m_pause([](int ms) { QThread::msleep(ulong(ms)); })
    , m_refreshTimer(new QTimer(this))
    , m_delegate(new FeatureEditDelegate(this))
    , m_message(new QLabel(this))
{
    m_message->setObjectName("refusalLine");
    m_message->setWordWrap(true);
    m_message->setStyleSheet("QLabel{background:#fff3f0;color:#c0392b;border-top:1px solid #e0a090;padding:4px;}");
    m_message->hide();
    connect(m_delegate, &FeatureEditDelegate::refusalChanged, this, [this](const QString& text) {
        m_message->setText(text);
        m_message->setVisible(!text.isEmpty());
        placeMessageLine();
    });
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setItemDelegateForColumn(1, m_delegate);
    // Values follow the device: the delegate reads each visible value again when painting.
    connect(m_refreshTimer, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    m_refreshTimer->start(1000);
    connect(
        m_delegate, &FeatureEditDelegate::CommandClicked, m_delegate, [this] { onCommandClicked(); },
        Qt::DirectConnection);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { onExpandedOrCollapsed(index, true); });
    connect(
        this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { onExpandedOrCollapsed(index, false); });
    header()->setSectionResizeMode(QHeaderView::Fixed);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setFocusPolicy(Qt::NoFocus);
}

FeatureTreeView::~FeatureTreeView()
{
    m_refreshTimer->stop();
}

void FeatureTreeView::setModel(QAbstractItemModel* model)
{
    if (model)
        connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft) { onModelDataChanged(topLeft); });
    QTreeView::setModel(model);
}

void FeatureTreeView::resizeEvent(QResizeEvent* event)
{
    fitColumns();
    QTreeView::resizeEvent(event);
    placeMessageLine();
}

void FeatureTreeView::placeMessageLine()
{
    const QRect area = viewport()->geometry();
    const int height = m_message->heightForWidth(area.width());
    m_message->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    m_message->raise();
}

void FeatureTreeView::fitColumns()
{
    // Half the room each, unless a shown name or value needs more: where both fit, the names take what they
    // need and the values the rest. Where they do not, the values keep their least width in sight and longer
    // names are cut (their whole text is the row's tool tip). The room is the viewport's: a vertical scroll
    // bar would otherwise push the values out of sight.
    const int room = viewport()->width();
    const int half = room / 2;
    const int names = model() ? sizeHintForColumn(0) : 0;
    const int values = model() ? sizeHintForColumn(1) : 0;
    int nameWidth = std::max(half, names);
    if (values > room - nameWidth && names + values <= room)
        nameWidth = room - values;
    nameWidth = std::min(nameWidth, std::max(half, room - kLeastValueWidth));
    setColumnWidth(0, nameWidth);
    setColumnWidth(1, nameWidth == half ? half : room - nameWidth);
}

void FeatureTreeView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        if (model()) {
            model()->setHeaderData(
                0, Qt::Horizontal, QCoreApplication::translate("ParamterWidget", "Feature"), Qt::EditRole);
            model()->setHeaderData(
                1, Qt::Horizontal, QCoreApplication::translate("ParamterWidget", "Value"), Qt::EditRole);
        }
        return;
    }
    QWidget::changeEvent(event);
}

void FeatureTreeView::setViewDataDisable()
{
    m_delegate->m_viewDataDisabled = true;
}

void FeatureTreeView::onModelDataChanged(const QModelIndex& topLeft)
{
    auto* item = static_cast<TreeItem*>(topLeft.internalPointer());
    try {
        // An enumeration (a selector) may change which siblings are available.
        if (item && item->GetFeaturePtr()
            && item->GetFeaturePtr()->GetPrincipalInterfaceType() == GenApi::intfIEnumeration)
            updateViewItemVisiable(currentIndex().parent());
    } catch (...) {
    }
}

// expandAll() reports each row it opens while it is still building the rows' layout: hiding a row or
// measuring a column from there lays the tree out again under it. So the rows opened are filtered, and the
// columns fitted, from the event loop, once for all of them, before the tree is painted again.
void FeatureTreeView::onExpandedOrCollapsed(const QModelIndex& index, bool expanded)
{
    if (expanded)
        m_openedRows.insert(QPersistentModelIndex(index));
    if (m_settlePending)
        return;
    m_settlePending = true;
    QMetaObject::invokeMethod(
        this, [this] { settleOpenedRows(); }, Qt::QueuedConnection);
}

void FeatureTreeView::settleOpenedRows()
{
    m_settlePending = false;
    const QSet<QPersistentModelIndex> opened = std::exchange(m_openedRows, {});
    const auto underAnother = [&opened](QModelIndex row) {
        while ((row = row.parent()).isValid())
            if (opened.contains(row))
                return true;
        return false;
    };
    for (const QPersistentModelIndex& row : opened)
        if (row.isValid() && !underAnother(row))
            updateViewItemVisiable(row);
    fitColumns();
}

void FeatureTreeView::onCommandClicked()
{
    if (isDone)
        return;
    auto* item = static_cast<TreeItem*>(currentIndex().internalPointer());
    GenApi::INode* node = item ? item->GetFeaturePtr() : nullptr;
    try {
        if (!node || !isWritable(node->GetAccessMode()))
            return;
        GenApi::CCommandPtr command(node);
        if (!command)
            return;
        const QString name = QString::fromUtf8(node->GetName(false).c_str());
        if (name == "TriggerSoftware") {
            command->Execute();
            return;
        }
        isDone = true;
        m_delegate->blockSignals(true);
        if (name == "DeviceReset") {
            service().SetCameraNodeValue(m_cameraId.toUtf8().toStdString(), "DeviceReset", "");
            emit commandExecute(name);
        } else {
            emit commandExecute(name);
            command->Execute();
            m_pause(100);
        }
    } catch (...) {
        // A refused command changes nothing on the page.
    }
    invalidateNodes(node);
    m_delegate->blockSignals(false);
    isDone = false;
}

void FeatureTreeView::SetFilter(const int& level, const QString& text)
{
    m_filterLevel = level;
    m_filterText = text;
    if (model()) {
        // The whole tree is filtered here, rows opened just before included.
        m_openedRows.clear();
        updateViewItemVisiable(model()->index(0, 0));
    }
    fitColumns();
}

void FeatureTreeView::updateViewItemVisiable(const QModelIndex& parent)
{
    if (!parent.isValid() || !model())
        return;
    const int rows = model()->rowCount(parent);
    int hidden = 0;
    for (int r = 0; r < rows; ++r) {
        const QModelIndex index = model()->index(r, 0, parent);
        bool hide = true;
        if (model()->hasChildren(index)) {
            updateViewItemVisiable(index);
            hide = isRowHidden(r, parent);
        } else {
            auto* item = static_cast<TreeItem*>(index.internalPointer());
            hide = !item || !item->passesFilter(m_filterLevel, m_filterText);
            showRow(r, parent, !hide);
        }
        hidden += hide ? 1 : 0;
    }
    showRow(parent.row(), parent.parent(), hidden < rows);
}

// Only a row whose state changes makes Qt lay the tree out again.
void FeatureTreeView::showRow(int row, const QModelIndex& parent, bool shown)
{
    if (isRowHidden(row, parent) == shown)
        setRowHidden(row, parent, !shown);
}

void FeatureTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    if (!selected.indexes().isEmpty())
        emit SigSelectItem(selected.indexes().first());
}

} // namespace paramwnd
