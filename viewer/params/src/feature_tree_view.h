// The feature tree view: hides rows by level and name filter and reports the selected row.
#pragma once

#include <QTreeView>
#include <functional>

class QTimer;

namespace paramwnd {

class FeatureEditDelegate;

class FeatureTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit FeatureTreeView(QWidget* parent = nullptr);
    ~FeatureTreeView() override;
    void setModel(QAbstractItemModel* model) override;
    void setViewDataDisable();
    FeatureEditDelegate* delegate() const { return m_delegate; }
    // Pause after a slow command; tests replace it.
    std::function<void(int ms)> m_pause;
    void SetFilter(const int& level, const QString& text);
    void updateViewItemVisiable(const QModelIndex& parent);

    QString m_cameraId;

signals:
    void SigSelectItem(QModelIndex index);
    void commandExecute(QString nodeName);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void onCommandClicked();
    void fitColumns();
    void onModelDataChanged(const QModelIndex& topLeft);

    QTimer* m_refreshTimer;
    FeatureEditDelegate* m_delegate;
    int m_filterLevel = 0;
    QString m_filterText;
};

} // namespace paramwnd
