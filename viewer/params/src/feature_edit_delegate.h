// Editor and painter of the feature tree's value column, chosen by node type and representation.
#pragma once

#include <QStyledItemDelegate>

class QTreeView;

namespace paramwnd {

class FeatureEditDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit FeatureEditDelegate(QObject* parent = nullptr);
    ~FeatureEditDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    // Why the last commit wrote nothing, translated; empty after a commit that wrote.
    QString refusal() const { return m_refusal; }

    QTreeView* m_treeView;
    bool m_viewDataDisabled = false;

private:
    QWidget* newEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void noteRefusal(const QString& text, QWidget* editor, const QModelIndex& index) const;

    mutable QString m_refusal;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void CommandClicked(bool checked);
    // The reason the last commit wrote nothing; empty once a commit wrote.
    void refusalChanged(const QString& text);
};

// The value an editor holds for a node, in the form the model writes; invalid when nothing is to be written
// (addresses, commands, and an editor still showing a value it could not hold exactly).
QVariant editorValue(QWidget* editor, const QModelIndex& index);

} // namespace paramwnd
