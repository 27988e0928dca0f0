// A combo box whose drop-down is a list of check boxes; the closed box shows the ticked texts joined.
#pragma once

#include <QComboBox>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

// Turns a standard combo box into a multiple-choice one by keeping an empty row 0 current, so the
// base class has no text of its own to draw. The model blanks that row, the delegate gives it no
// height, and a press on another row flips its check state in the model. Each change rebuilds the
// joined text, which the box paints over itself.
class QFrame;
class QListView;

namespace paramwnd {

class CustomItemModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class CustomItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

signals:
    void pressed(const QModelIndex& index);
};

class CComboBox : public QComboBox {
    Q_OBJECT

public:
    // User data of an entry is kept under this role.
    static constexpr int kUserDataRole = Qt::UserRole + 1;

    explicit CComboBox(QWidget* parent = nullptr);
    ~CComboBox() override;

    void addOption(const QString& text, bool checked, QVariant userData);
    void setItemChecked(int row, bool checked);
    QStringList getCheckedItemsName() const;
    const QString& displayText() const { return m_displayText; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showPopup() override;
    void hidePopup() override;

signals:
    // Sent for user clicks only, not for setItemChecked. The index is one less than the row
    // setItemChecked takes.
    void itemCheckedStatusChanged(int index, bool isChecked);

protected:
    // Empty on purpose of behaviour: the base class would step the current row with the wheel.
    void wheelEvent(QWheelEvent*) override { }
    void paintEvent(QPaintEvent* event) override;

private slots:
    void updateText(int index = 0);
    void onListViewClicked(const QModelIndex& index);

private:
    int checkState(int row) const;

    QListView* m_listView;
    CustomItemModel* m_itemModel;
    // Stays null if no frame is found; the event filter is then not installed.
    QFrame* m_popupFrame = nullptr;
    bool m_outsidePressed = false;
    QString m_displayText;
};

} // namespace paramwnd
