// Row filter, selection report and the feature description text.
#include "feature_tree_view.h"

#include "feature_tree_model.h"

#include <QHeaderView>

namespace paramwnd {

FeatureTreeView::FeatureTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    connect(this, &QTreeView::expanded, this, &FeatureTreeView::updateViewItemVisiable);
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
