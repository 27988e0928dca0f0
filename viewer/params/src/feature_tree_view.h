// The feature tree view: hides rows by level and name filter and reports the selected row.
#pragma once

#include <QTreeView>

namespace paramwnd {

class FeatureTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit FeatureTreeView(QWidget* parent = nullptr);
    void SetFilter(const int& level, const QString& text);
    void updateViewItemVisiable(const QModelIndex& parent);

    QString m_cameraId;

signals:
    void SigSelectItem(QModelIndex index);

protected:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    int m_filterLevel = 0;
    QString m_filterText;
};

// The description of a row's feature as HTML; device texts are escaped.
QString featureDetailText(const QModelIndex& index);

} // namespace paramwnd
