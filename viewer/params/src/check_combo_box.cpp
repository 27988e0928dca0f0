// Check combo box: ticking keeps the list open; the placeholder row 0 stays current and is never shown.
#include "check_combo_box.h"

#include <QFrame>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>

namespace paramwnd {

QVariant CustomItemModel::data(const QModelIndex& index, int role) const
{
    // The combo box draws the text of its current row, which is row 0. An empty answer leaves the
    // closed box free for the joined text that CComboBox::paintEvent draws.
    if (role == Qt::DisplayRole && index.row() == 0)
        return QString();
    return QStandardItemModel::data(index, role);
}

void CustomItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || index.row() == 0)
        return;
    QStyledItemDelegate::paint(painter, option, index);
}

QSize CustomItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Zero height hides the placeholder but keeps it in the model, so it can stay current and the
    // options keep their row numbers from 1.
    if (index.row() == 0)
        size.setHeight(0);
    return size;
}

bool CustomItemDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->pos())) {
            emit pressed(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

CComboBox::CComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_listView(new QListView(this))
    , m_itemModel(new CustomItemModel(this))
{
    auto* delegate = new CustomItemDelegate(this);
    setView(m_listView);
    setModel(m_itemModel);
    connect(m_listView, &QListView::pressed, this, &CComboBox::onListViewClicked);
    connect(delegate, &CustomItemDelegate::pressed, this, &CComboBox::onListViewClicked);
    // Must follow setView. Until then the list view, itself a QFrame, is a direct child of the
    // combo box and would be found in place of the popup's frame.
    m_popupFrame = findChild<QFrame*>();
    if (m_popupFrame)
        m_popupFrame->installEventFilter(this);
    // Turns any change of the current row back to 0, so choosing an entry never replaces the
    // placeholder. The nested call ends by itself: setting the row that is already current emits
    // nothing.
    connect(
        this, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { setCurrentIndex(0); },
        Qt::DirectConnection);
    // The delegate is handed to the view in place at this moment, so this must come after setView.
    setItemDelegate(delegate);
    // The placeholder has to be the first row added, unticked and without user data. The options
    // that callers add then start at row 1.
    addOption(QString(), false, QVariant());
}

CComboBox::~CComboBox() = default;

// The model takes ownership of the item. Adding a ticked option refreshes the joined text but
// emits no itemCheckedStatusChanged.
void CComboBox::addOption(const QString& text, bool checked, QVariant userData)
{
    auto* item = new QStandardItem(text);
    item->setCheckable(true);
    item->setData(checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    item->setData(userData, kUserDataRole);
    m_itemModel->appendRow(item);
    updateText();
}

// A row that does not exist answers 0, the same as Qt::Unchecked.
int CComboBox::checkState(int row) const
{
    QStandardItem* item = m_itemModel->item(row);
    return item ? item->data(Qt::CheckStateRole).toInt() : 0;
}

// Takes a model row, so the first option is 1. A missing row or an unchanged state returns early.
void CComboBox::setItemChecked(int row, bool checked)
{
    QStandardItem* item = m_itemModel->item(row);
    if (!item || (checkState(row) != Qt::Unchecked) == checked)
        return;
    // Silences the combo box's own signals only. The model is a separate object and still reports
    // the change to the list view.
    blockSignals(true);
    item->setData(checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    blockSignals(false);
    updateText();
}

// Collects the user data of the ticked rows in row order, not their shown texts. The placeholder
// stays out because it is unticked.
QStringList CComboBox::getCheckedItemsName() const
{
    QStringList names;
    for (int row = 0; row < m_itemModel->rowCount(); ++row)
        if (checkState(row) != Qt::Unchecked)
            names << m_itemModel->item(row)->data(kUserDataRole).toString();
    return names;
}

void CComboBox::onListViewClicked(const QModelIndex& index)
{
    const int row = index.row();
    if (row < 0 || row >= m_itemModel->rowCount() || !m_itemModel->item(row))
        return;
    const bool wasUnchecked = checkState(row) == 0;
    m_itemModel->item(row)->setData(wasUnchecked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    // Refreshed before the signal, so a slot that reads displayText() already sees the new state.
    updateText();
    // The reported index leaves out the placeholder: a click on model row 3 reports 2.
    emit itemCheckedStatusChanged(row - 1, wasUnchecked);
}

void CComboBox::updateText(int)
{
    QStringList texts;
    for (int row = 0; row < m_itemModel->rowCount(); ++row) {
        bool isNumber = false;
        const int state = m_itemModel->item(row)->data(Qt::CheckStateRole).toInt(&isNumber);
        // A row without a check state fails the number conversion and is passed over.
        if (isNumber && state == Qt::Checked)
            texts << m_itemModel->item(row)->text();
    }
    m_displayText = texts.join(QChar(0x3001));
}

void CComboBox::showPopup()
{
    QComboBox::showPopup();
    // Each opening starts with the flag cleared; otherwise an outside press from the previous
    // opening would let the first click on an entry close the list.
    m_outsidePressed = false;
}

void CComboBox::hidePopup()
{
    // A click on an entry asks to close; only a press outside the list does.
    if (m_outsidePressed)
        QComboBox::hidePopup();
}

bool CComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_popupFrame && event->type() == QEvent::MouseButtonPress) {
        // The press is compared in screen coordinates, since the popup also receives presses that
        // fall outside its own frame. The filter only records it and lets the event go on, so the
        // closing that follows finds the flag set.
        const QRect frame(m_popupFrame->mapToGlobal(QPoint(0, 0)), m_popupFrame->size());
        if (!frame.contains(static_cast<QMouseEvent*>(event)->globalPos()))
            m_outsidePressed = true;
    }
    return QObject::eventFilter(watched, event);
}

void CComboBox::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    if (currentIndex() == -1)
        return;
    QPainter painter(this);
    const int w = width(), h = height();
    const QFontMetrics metrics(font());
    // Keeps 25 pixels free: in a box 200 wide, a text wider than 175 is shortened to 175 with an
    // ellipsis at its end.
    const QString shown = metrics.horizontalAdvance(m_displayText) + 25 > w
        ? metrics.elidedText(m_displayText, Qt::ElideRight, w - 25)
        : m_displayText;
    painter.drawText(QRect(QPoint(5, 2), QPoint(w - 3, h - 3)), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace paramwnd
