// The feature tree view: hides rows by level and name filter and reports the selected row.
#pragma once

#include <QPersistentModelIndex>
#include <QSet>
#include <QTreeView>
#include <functional>

class QLabel;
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
    // The line under the rows that tells why the last edit wrote nothing; hidden after an edit that wrote.
    QLabel* messageLine() const { return m_message; }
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
    void placeMessageLine();
    void onModelDataChanged(const QModelIndex& topLeft);
    void onExpandedOrCollapsed(const QModelIndex& index, bool expanded);
    void settleOpenedRows();
    void showRow(int row, const QModelIndex& parent, bool shown);

    QTimer* m_refreshTimer;
    FeatureEditDelegate* m_delegate;
    QLabel* m_message;
    int m_filterLevel = 0;
    QString m_filterText;
    // Rows opened since the last filter run, filtered once Qt has finished laying the tree out.
    QSet<QPersistentModelIndex> m_openedRows;
    bool m_settlePending = false;
};

} // namespace paramwnd
