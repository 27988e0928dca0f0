// The value column's editors: masks for addresses, hexadecimal text, decimals by feature; each commit writes.
#include "feature_edit_delegate.h"

#include "address_text.h"
#include "feature_tree_model.h"
#include "param_service.h"
#include "shown_value.h"
#include "state_buttons.h"
#include "typed_spin_box.h"

#include <GenApi/GenApi.h>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QTreeView>
#include <cmath>

using namespace GenApi;

namespace paramwnd {
namespace {

INode* nodeOf(const QModelIndex& index)
{
    auto* item = static_cast<TreeItem*>(index.internalPointer());
    return item ? item->GetFeaturePtr() : nullptr;
}

bool writable(INode* node)
{
    return node && isWritable(node->GetAccessMode());
}

QString nameOf(INode* node)
{
    return QString::fromUtf8(node->GetName(false).c_str());
}

enum class IntText { Mac, Address, Hex, Number };

// How an integer is shown: address and MAC texts, hexadecimal digits, or a number in a spin box.
IntText intText(INode* node)
{
    CIntegerPtr value(node);
    const QString name = nameOf(node);
    switch (value->GetRepresentation()) {
    case HexNumber:
        return isMacFeature(name) ? IntText::Mac : isAddressFeature(name) ? IntText::Address : IntText::Hex;
    case IPV4Address:
        return IntText::Address;
    case MACAddress:
        return IntText::Mac;
    default:
        return IntText::Number;
    }
}

QLineEdit* maskedEdit(QWidget* parent, const char* mask)
{
    auto* edit = new QLineEdit(parent);
    edit->setInputMask(mask);
    return edit;
}

QDoubleSpinBox* spinBox(QWidget* parent, int decimals)
{
    auto* box = new TypedDoubleSpinBox(parent);
    box->setDecimals(decimals);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    ignoreWheel(box);
    return box;
}

// The hexadecimal digits of a line edit as a 64-bit pattern, so that values with the top bit set come back
// as they were shown; 0 for a text that is no number.
int64_t hexValue(const QLineEdit* edit)
{
    bool ok = false;
    const qulonglong value = edit->text().trimmed().toULongLong(&ok, 16);
    return ok ? int64_t(value) : 0;
}

// Whether a spin box holding a double shows the integer itself (not rounded, not clamped into its range).
bool holdsInteger(const QDoubleSpinBox* box, int64_t value)
{
    const double shown = box->value();
    return shown >= -9.0e18 && shown <= 9.0e18 && int64_t(shown) == value && shown == double(value);
}

} // namespace

FeatureEditDelegate::FeatureEditDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_treeView(qobject_cast<QTreeView*>(parent))
{
}

FeatureEditDelegate::~FeatureEditDelegate() = default;

QWidget* FeatureEditDelegate::newEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    INode* node = index.column() == 1 ? nodeOf(index) : nullptr;
    try {
        if (!writable(node))
            return nullptr;
        switch (node->GetPrincipalInterfaceType()) {
        case intfIInteger: {
            if (CIntegerPtr(node)->GetAccessMode() == WO)
                return nullptr;
            switch (intText(node)) {
            case IntText::Mac:
                return maskedEdit(parent, "HH:HH:HH:HH:HH:HH;_");
            case IntText::Address:
                return maskedEdit(parent, "000.000.000.000;_");
            case IntText::Hex:
                // Digits optional: a short number is a whole entry, and Enter commits it.
                return maskedEdit(parent, "hhhhhhhhhhhhhhhh");
            case IntText::Number:
                return spinBox(parent, 0);
            }
            return nullptr;
        }
        case intfIBoolean: {
            auto* box = new QComboBox(parent);
            box->addItem(tr("False"));
            box->addItem(tr("True"));
            ignoreWheel(box);
            return box;
        }
        case intfICommand: {
            auto* button = new QPushButton("Execute", parent);
            button->setStyleSheet(kPlainButtonStyle);
            connect(button, &QPushButton::clicked, this, &FeatureEditDelegate::CommandClicked);
            return button;
        }
        case intfIFloat: {
            const QString name = nameOf(node);
            return spinBox(parent, name == "SinData" || name == "CosData" ? 6 : 4);
        }
        case intfIString:
            return new QLineEdit(parent);
        case intfIEnumeration: {
            auto* box = new QComboBox(parent);
            box->setStyleSheet("QComboBox QAbstractItemView::item {height: 50px;}");
            ignoreWheel(box);
            return box;
        }
        default:
            return nullptr;
        }
    } catch (...) {
        // A node that cannot be inspected is not edited.
        return nullptr;
    }
}

void FeatureEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    INode* node = nodeOf(index);
    markShown(editor, true);
    try {
        if (!writable(node))
            return;
        switch (node->GetPrincipalInterfaceType()) {
        case intfIInteger: {
            CIntegerPtr value(node);
            const int64_t current = value->GetValue();
            if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
                switch (intText(node)) {
                case IntText::Mac:
                    edit->setText(MACIntegerToString(uint64_t(current)));
                    break;
                case IntText::Address:
                    edit->setText(IPV4IntegerToString(uint32_t(current)));
                    break;
                default:
                    // The mask keeps only the digits: "0x" leaves its 0, and a sixteenth digit is cut.
                    edit->setText(QString("0x%1").arg(qulonglong(current), 0, 16));
                    markShown(edit, hexValue(edit) == current);
                }
            } else if (auto* box = qobject_cast<QDoubleSpinBox*>(editor)) {
                box->setRange(double(value->GetMin()), double(value->GetMax()));
                box->setSingleStep(value->GetIncMode() != noIncrement ? double(value->GetInc()) : 1.0);
                box->setValue(double(current));
                markShown(box, holdsInteger(box, current));
            }
            break;
        }
        case intfIFloat:
            if (auto* box = qobject_cast<QDoubleSpinBox*>(editor)) {
                CFloatPtr value(node);
                const double current = value->GetValue();
                box->setRange(value->GetMin(), value->GetMax());
                box->setSingleStep(value->HasInc() ? value->GetInc() : 0.1);
                box->setValue(current);
                markShown(box, box->value() == current);
            }
            break;
        case intfIBoolean:
            if (auto* box = qobject_cast<QComboBox*>(editor))
                box->setCurrentIndex(CBooleanPtr(node)->GetValue() ? 1 : 0);
            break;
        case intfIString:
            if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
                const QByteArray bytes(CStringPtr(node)->GetValue().c_str());
                edit->setText(QString::fromUtf8(bytes));
                // Bytes that are no UTF-8 would come back replaced: left unchanged, the text writes nothing.
                markShown(edit, edit->text().toUtf8() == bytes);
            }
            break;
        case intfIEnumeration:
            if (auto* box = qobject_cast<QComboBox*>(editor)) {
                CEnumerationPtr value(node);
                StringList_t names;
                value->GetSymbolics(names);
                // A refill replaces the list instead of appending to it.
                box->clear();
                for (const auto& name : names)
                    if (value->GetEntryByName(name))
                        box->addItem(QString::fromUtf8(name.c_str()));
                // A value that is no available entry selects none, so that a commit never writes the first one.
                box->setCurrentIndex(-1);
                if (IEnumEntry* entry = value->GetCurrentEntry())
                    box->setCurrentIndex(box->findText(QString::fromUtf8(entry->GetSymbolic().c_str())));
            }
            break;
        default:
            break;
        }
    } catch (...) {
        // The editor keeps what was filled so far, a default in place of the value it could not read: left
        // unchanged, it writes nothing.
        markShown(editor, false);
    }
}

QVariant editorValue(QWidget* editor, const QModelIndex& index)
{
    INode* node = nodeOf(index);
    if (!node || showsInexactValue(editor))
        return {};
    try {
        switch (node->GetPrincipalInterfaceType()) {
        case intfIInteger:
            switch (intText(node)) {
            case IntText::Hex: {
                auto* edit = qobject_cast<QLineEdit*>(editor);
                return edit ? QVariant(qlonglong(hexValue(edit))) : QVariant();
            }
            case IntText::Number: {
                auto* box = qobject_cast<QDoubleSpinBox*>(editor);
                return box ? QVariant(box->value()) : QVariant();
            }
            default:
                // Addresses are shown formatted and never written from the tree.
                return {};
            }
        case intfIBoolean: {
            auto* box = qobject_cast<QComboBox*>(editor);
            return box ? QVariant(box->currentIndex() != 0) : QVariant();
        }
        case intfIFloat: {
            auto* box = qobject_cast<QDoubleSpinBox*>(editor);
            return box ? QVariant(box->value()) : QVariant();
        }
        case intfIString: {
            auto* edit = qobject_cast<QLineEdit*>(editor);
            return edit ? QVariant(edit->text().toUtf8()) : QVariant();
        }
        case intfIEnumeration: {
            auto* box = qobject_cast<QComboBox*>(editor);
            return box && box->currentIndex() >= 0 ? QVariant(box->currentText()) : QVariant();
        }
        case intfICommand:
            return {};
        default: {
            auto* edit = qobject_cast<QLineEdit*>(editor);
            return edit ? QVariant(edit->text()) : QVariant();
        }
        }
    } catch (...) {
        return {};
    }
}

namespace {

// What a commit of an editor writes, or why it writes nothing, in words; neither for an editor with nothing
// to write. `consume` forgets the typed text; a check that keeps the editor open keeps it.
struct Commit {
    QVariant value;
    QString refusal;
};

IntegerBounds boundsOf(INode* node)
{
    CIntegerPtr value(node);
    return { value->GetMin(), value->GetMax(), value->GetIncMode() == fixedIncrement ? value->GetInc() : 1 };
}

Commit integerCommit(QWidget* editor, const QModelIndex& index, bool consume)
{
    INode* node = nodeOf(index);
    Commit commit;
    int64_t v = 0;
    switch (intText(node)) {
    case IntText::Hex: {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit || showsInexactValue(edit))
            return {};
        v = hexValue(edit);
        commit.refusal = integerRefusal(v, boundsOf(node), true);
        break;
    }
    case IntText::Number: {
        const TypedEntry entry = consume ? takeTyped(editor) : peekTyped(editor);
        if (entry.typed) {
            commit.refusal = integerRefusal(entry, boundsOf(node), v);
            break;
        }
        auto* box = qobject_cast<QDoubleSpinBox*>(editor);
        // A stepped value is a double: beyond 2^53 it is no longer the integer it stands for.
        if (!box || showsInexactValue(box) || std::fabs(box->value()) > 9007199254740992.0)
            return {};
        v = std::llround(box->value());
        commit.refusal = integerRefusal(v, boundsOf(node));
        break;
    }
    default:
        // Addresses are shown formatted and never written from the tree.
        return {};
    }
    if (commit.refusal.isEmpty())
        commit.value = QVariant(qlonglong(v));
    return commit;
}

// A float is written without the node's own checks, so a typed or stepped number is checked here: the box
// rounds its limits to its decimals and would step past a finer minimum, and it knows no increment.
Commit floatCommit(QWidget* editor, const QModelIndex& index, bool consume)
{
    CFloatPtr node(nodeOf(index));
    const TypedEntry entry = consume ? takeTyped(editor) : peekTyped(editor);
    QVariant v = entry.typed ? QVariant(entry.number.value_or(0)) : editorValue(editor, index);
    QString refusal = refusalOf(entry, node->GetMin(), node->GetMax(), false);
    if (refusal.isEmpty() && v.isValid())
        refusal = floatRefusal(v.toDouble(), node->GetMin(), node->GetMax(), node->HasInc() ? node->GetInc() : 0);
    return refusal.isEmpty() ? Commit { v, {} } : Commit { {}, refusal };
}

// A text longer than the node holds is refused before the write, so Enter keeps it in its editor.
Commit stringCommit(QWidget* editor, const QModelIndex& index)
{
    const QVariant v = editorValue(editor, index);
    const int64_t room = CStringPtr(nodeOf(index))->GetMaxLength();
    if (v.isValid() && v.toByteArray().size() > room)
        return { {}, QCoreApplication::translate("ToolPageWidgetItem", "longer than %1 bytes").arg(room) };
    return { v, {} };
}

Commit commitOf(QWidget* editor, const QModelIndex& index, bool consume)
{
    INode* node = nodeOf(index);
    try {
        const auto type = node ? node->GetPrincipalInterfaceType() : intfIValue;
        if (type == intfIInteger)
            return integerCommit(editor, index, consume);
        if (type == intfIFloat)
            return floatCommit(editor, index, consume);
        if (type == intfIString)
            return stringCommit(editor, index);
        return { editorValue(editor, index), {} };
    } catch (...) {
        return {};
    }
}

const char* const kEditedIndex = "featureIndex";

} // namespace

QWidget* FeatureEditDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = newEditor(parent, option, index);
    if (editor)
        editor->setProperty(kEditedIndex, QVariant::fromValue(QPersistentModelIndex(index)));
    return editor;
}

// Enter and Tab would close the editor: with a number it refuses, it stays open with the typed text and the
// reason. Other ways out (a click elsewhere, closing the page) commit, are refused and leave the message line.
bool FeatureEditDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            const QModelIndex index = editor->property(kEditedIndex).value<QPersistentModelIndex>();
            const Commit commit = commitOf(editor, index, false);
            if (!commit.refusal.isEmpty()) {
                noteRefusal(commit.refusal, editor, index);
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void FeatureEditDelegate::noteRefusal(const QString& text, QWidget* editor, const QModelIndex& index) const
{
    m_refusal = text;
    if (editor)
        editor->setToolTip(text);
    if (!text.isEmpty()) {
        QWidget* at = m_treeView ? m_treeView->viewport() : editor;
        const QRect cell = m_treeView ? m_treeView->visualRect(index) : editor ? editor->rect() : QRect();
        if (at)
            QToolTip::showText(at->mapToGlobal(cell.bottomLeft()), text, at, cell);
    }
    emit const_cast<FeatureEditDelegate*>(this)->refusalChanged(text);
}

void FeatureEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Every commit writes, an unchanged value too; an invalid value writes nothing. A number typed is written
    // as typed, or refused with the reason at its cell and on the view's message line.
    const Commit commit = commitOf(editor, index, true);
    if (!commit.refusal.isEmpty()) {
        noteRefusal(commit.refusal, editor, index);
        return;
    }
    if (!commit.value.isValid())
        return;
    if (model->setData(index, commit.value, Qt::EditRole)) {
        noteRefusal({}, editor, index);
        return;
    }
    auto* item = static_cast<TreeItem*>(index.internalPointer());
    if (item && !item->writeError().isEmpty())
        noteRefusal(QCoreApplication::translate("ToolPageWidgetItem", "the camera refused the value: %1")
                        .arg(item->writeError()),
            editor, index);
}

void FeatureEditDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
    editor->repaint();
}

QString FeatureEditDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    return QStyledItemDelegate::displayText(value, locale);
}

void FeatureEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* item = static_cast<TreeItem*>(index.internalPointer());
    INode* node = item ? item->GetFeaturePtr() : nullptr;
    if (m_viewDataDisabled || !node) {
        QStyledItemDelegate::paint(painter, QStyleOptionViewItem(), index);
        return;
    }
    bool canWrite = false;
    try {
        canWrite = node->IsFeature() && isWritable(node->GetAccessMode());
    } catch (const GenICam::GenericException& e) {
        const QByteArray category = nameOf(node).toUtf8();
        QLoggingCategory log(category.constData());
        qCWarning(log, "An error is raised: file: %s,line no:%d, error info:%s", e.GetSourceFileName(),
            int(e.GetSourceLine()), e.GetDescription());
    } catch (const std::exception& e) {
        service().VLogInfo("FeatureEditDelegate", e.what(), 0);
    }
    QStyledItemDelegate::paint(painter, option, index);
    if (canWrite)
        return;
    QStyleOptionViewItem grey(option);
    grey.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    grey.palette.setColor(QPalette::Text, Qt::gray);
    painter->setBrush(QBrush(Qt::red));
    const QVariant value = item->data(index.column());
    const QString text
        = value.userType() == QMetaType::Double ? QString::number(value.toDouble(), 'f', 3) : value.toString();
    QApplication::style()->drawItemText(
        painter, grey.rect, int(grey.displayAlignment), grey.palette, true, text, QPalette::Text);
}

} // namespace paramwnd
