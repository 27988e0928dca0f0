// Row filter, selection report and the feature description text.
#include "feature_tree_view.h"

#include "feature_edit_delegate.h"
#include "feature_tree_model.h"
#include "param_service.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QThread>
#include <QTimer>

namespace paramwnd {

FeatureTreeView::FeatureTreeView(QWidget* parent)
    : QTreeView(parent)
    , m_pause([](int ms) { QThread::msleep(ulong(ms)); })
    , m_refreshTimer(new QTimer(this))
    , m_delegate(new FeatureEditDelegate(this))
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setItemDelegateForColumn(1, m_delegate);
    // Values follow the device: the delegate reads each visible value again when painting.
    connect(m_refreshTimer, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    m_refreshTimer->start(1000);
    connect(
        m_delegate, &FeatureEditDelegate::CommandClicked, m_delegate, [this] { onCommandClicked(); },
        Qt::DirectConnection);
    connect(this, &QTreeView::expanded, this, &FeatureTreeView::updateViewItemVisiable);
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
    setColumnWidth(0, width() / 2);
    setColumnWidth(1, width() / 2);
    QTreeView::resizeEvent(event);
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

void FeatureTreeView::onCommandClicked()
{
    if (m_isDone)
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
        m_isDone = true;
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
    m_delegate->blockSignals(false);
    m_isDone = false;
}

void FeatureTreeView::SetFilter(const int& level, const QString& text)
{
    m_filterLevel = level;
    m_filterText = text;
    if (model())
        updateViewItemVisiable(model()->index(0, 0));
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
        } else if (auto* item = static_cast<TreeItem*>(index.internalPointer())) {
            hide = !item->getVisiable(m_filterLevel, m_filterText);
            setRowHidden(r, parent, hide);
        } else {
            setRowHidden(r, parent, true);
        }
        hidden += hide ? 1 : 0;
    }
    setRowHidden(parent.row(), parent.parent(), hidden >= rows);
}

void FeatureTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    if (!selected.indexes().isEmpty())
        emit SigSelectItem(selected.indexes().first());
}

QString featureDetailText(const QModelIndex& index)
{
    auto* item = static_cast<TreeItem*>(index.internalPointer());
    GenApi::INode* node = item ? item->GetFeaturePtr() : nullptr;
    if (!node)
        return {};
    const auto html = [](const GenICam::gcstring& text) { return QString::fromUtf8(text.c_str()).toHtmlEscaped(); };
    QString text = QString("<b>%1</b><br>").arg(html(node->GetName(false)));
    text += QString("Description:<span style='color: green;'> %1</span><br>").arg(html(node->GetDescription()));
    text += QString("Display Name:<span style='color: green;'> %1</span><br>").arg(html(node->GetDisplayName()));
    try {
        if (node->GetPrincipalInterfaceType() == GenApi::intfIFloat) {
            GenApi::CFloatPtr f(node);
            text += QString(
                "Min:<span style='color: green;'> %1</span><br>Max:<span style='color: green;'> %2</span><br>")
                        .arg(f->GetMin(), 0, 'g')
                        .arg(f->GetMax(), 0, 'g');
        } else if (node->GetPrincipalInterfaceType() == GenApi::intfIInteger) {
            GenApi::CIntegerPtr i(node);
            if (i->GetRepresentation() == GenApi::Linear || i->GetRepresentation() == GenApi::PureNumber)
                text += QString(
                    "Min:<span style='color: green;'> %1</span><br>Max:<span style='color: green;'> %2</span><br>"
                    "Inc:<span style='color: green;'> %3</span><br>")
                            .arg(qlonglong(i->GetMin()))
                            .arg(qlonglong(i->GetMax()))
                            .arg(qlonglong(i->GetInc()));
        }
    } catch (...) {
        // The heading and the texts read so far still describe the feature.
    }
    return text;
}

} // namespace paramwnd
