// Feature row: the editor follows the node's type and access; writes go straight to the node.
#include "tool_page_widget_item.h"

#include "display_texts.h"
#include "feature_tree_model.h"
#include "node_access.h"
#include "param_service.h"
#include "shown_value.h"
#include "state_buttons.h"
#include "typed_spin_box.h"

#include <GenApi/GenApi.h>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QThread>
#include <QToolTip>
#include <algorithm>
#include <limits>
#include <type_traits>

using namespace GenApi;

namespace paramwnd {

// Turns a GenApi node into a row of label and editor and keeps the two in step. The node's
// interface type selects a builder, which creates the editor on the first successful call and
// refreshes it on later ones, so setItemInfo() and updateWidget() share one path. User changes run
// through guardedWrite(), and a successful value write is announced by valueChanged so that the
// group can refresh its other rows. Spin boxes also carry a mark for values they cannot hold
// exactly, which keeps an untouched box from writing its rounded or narrowed number back.
std::function<void(int ms)> ToolPageWidgetItem::s_pause = [](int ms) { QThread::msleep(ulong(ms)); };

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int clampToInt(int64_t value)
{
    return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Keeps the low 32 bits and reads them as signed: 4294967301 becomes 5, and 4294967295 becomes -1.
int narrowToInt(int64_t value)
{
    return int(int32_t(uint32_t(uint64_t(value))));
}

// A maximum whose low 32 bits are all ones, such as 4294967295, would narrow to -1 and lie below a
// minimum of 0. It becomes the largest int instead; other maxima narrow as usual.
int narrowMaximum(int64_t value)
{
    return (uint64_t(value) & 0xFFFFFFFFu) == 0xFFFFFFFFu ? std::numeric_limits<int>::max() : narrowToInt(value);
}

namespace {

const char* const kSwitchContainerStyle = "#widget{background: none;}QPushButton{background: none;border: none;}";

// The switch sits at the right of a container, and for such rows the container, not the button,
// becomes m_editor. Code that needs the button has to look it up inside.
QWidget* switchContainer(QWidget* row, SwitchButton* button)
{
    button->setFixedSize(44, 20);
    auto* container = new QWidget(row);
    // The name is what the #widget selector of the container's style matches.
    container->setObjectName("widget");
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(button);
    container->setStyleSheet(kSwitchContainerStyle);
    return container;
}

template <class Box> void sizeEditor(Box* box)
{
    box->setFixedHeight(34);
    box->setMinimumWidth(150);
}

// A test over device values; false where reading them throws.
template <class Test> bool testOrFalse(Test test)
{
    try {
        return test();
    } catch (...) {
        return false;
    }
}

// Shows a device value in a row's spin box, noting whether the box could hold it.
void showInt(QSpinBox* box, int64_t value)
{
    box->setValue(narrowToInt(value));
    // The comparison is made in 64 bits: 4294967301 shows as 5, differs, and is marked inexact. A
    // value cut off by the box's range is caught in the same way.
    markShown(box, box->value() == value);
}

void showFloat(QDoubleSpinBox* box, double value)
{
    box->setValue(value);
    // With four decimals 0.123456 shows as 0.1235 and is marked, while 0.25 comes back equal and
    // is not.
    markShown(box, box->value() == value);
}

} // namespace

namespace {

// The name keeps its half of the row and takes a second line where one is too short.
QLabel* newLabel(QWidget* row)
{
    auto* label = new QLabel(row);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setWordWrap(true);
    return label;
}

} // namespace

ToolPageWidgetItem::ToolPageWidgetItem(QWidget* parent)
    : QWidget(parent)
{
}

ToolPageWidgetItem::~ToolPageWidgetItem() = default;

void ToolPageWidgetItem::layOut(QWidget* editor)
{
    // setLayout() does not replace an existing layout, so the old one has to go first. Deleting a
    // layout leaves its widgets alive, and label and editor move into the new row.
    delete layout();
    auto* row = new QHBoxLayout;
    row->addWidget(m_label);
    if (editor)
        row->addWidget(editor);
    row->setContentsMargins(30, 3, 10, 3);
    setLayout(row);
    setFixedHeight(40);
}

void ToolPageWidgetItem::setItemInfo(
    QStringList& labels, QStringList& descriptions, GenApi_3_4::INode* node, bool hideUnavailable)
{
    m_label = newLabel(this);
    m_labelTexts = labels;
    m_descriptionTexts = descriptions;
    m_node = node;
    m_hideUnavailable = hideUnavailable;
    try {
        // Nodes that are no features, or whose visibility is Invisible, are dropped, as is a node
        // that throws when asked. The row then keeps its label but gets no editor.
        if (m_node && !(m_node->IsFeature() && m_node->GetVisibility() != Invisible))
            m_node = nullptr;
    } catch (...) {
        m_node = nullptr;
    }
    bool ok = false;
    getParameterWidget(m_node, ok);
    // ok is still false for a dropped node, an unsupported type or an unreadable value, so such a
    // row hides here if the caller asked for it.
    if (m_hideUnavailable && !ok)
        hide();
    layOut(m_editor);
    // From now on an enumeration editor created late has to lay out the row itself; during this
    // call layOut() above did it.
    m_isLaidOut = true;
}

// Wraps a widget made by the caller instead of one built from a node. A switch is put into a
// container and pushed to the right; another widget gets the common editor size and loses the
// wheel. Without a widget the row shows its label alone.
void ToolPageWidgetItem::setItemInfo(QStringList& labels, QStringList& descriptions, QWidget* widget)
{
    m_label = newLabel(this);
    m_labelTexts = labels;
    m_descriptionTexts = descriptions;
    delete layout();
    auto* row = new QHBoxLayout;
    row->addWidget(m_label);
    if (!widget) {
        row->addStretch(0);
    } else {
        QWidget* editor = widget;
        if (auto* button = dynamic_cast<SwitchButton*>(widget)) {
            row->addStretch(1);
            editor = switchContainer(this, button);
        } else {
            widget->setFixedHeight(34);
            widget->setMinimumWidth(150);
            ignoreWheel(widget);
        }
        row->addWidget(editor);
        m_editor = editor;
    }
    row->setContentsMargins(30, 3, 10, 3);
    setLayout(row);
    setFixedHeight(40);
}

// The builders store the editor in m_editor and set ok; for a null node or a type without a
// builder ok stays as the caller passed it, so callers start with false. If a call throws, the
// present editor is kept.
QWidget* ToolPageWidgetItem::getParameterWidget(GenApi_3_4::INode* node, bool& ok)
{
    if (!node)
        return nullptr;
    try {
        // The name is kept for the value-only reads through the service and for the log.
        m_nodeName = QString::fromUtf8(node->GetName(false).c_str());
        switch (node->GetPrincipalInterfaceType()) {
        case intfIInteger:
            return getIntParamWidget(node, ok);
        case intfIBoolean:
            return getBoolParamWidget(node, ok);
        case intfICommand:
            return getCommandParamWidget(node, ok);
        case intfIFloat:
            return getFloatParamWidget(node, ok);
        case intfIEnumeration:
            return getEnumParamWidget(node, ok);
        default:
            return nullptr;
        }
    } catch (...) {
        return m_editor;
    }
}

void ToolPageWidgetItem::enableEditor(GenApi_3_4::INode* node, bool& ok)
{
    // Reaching this point counts as available, even when the node cannot be written: a read-only
    // value is shown greyed out rather than hidden.
    ok = true;
    m_editor->setEnabled(m_itemEnable && isWritable(node->GetAccessMode()));
}

// The steps every value editor shares: a readable typed view, then refresh or create, then the enabled state.
template <class Ptr, class Editor, class Refresh, class Create>
QWidget* ToolPageWidgetItem::buildEditor(GenApi_3_4::INode* node, bool& ok, Refresh refresh, Create create)
{
    // The typed pointer is null when the node does not offer that interface, which the test below
    // treats like an unreadable value.
    Ptr value(node);
    try {
        if (!value || !isReadable(value->GetAccessMode())) {
            ok = false;
            return m_editor;
        }
        if (!m_editor)
            m_editor = create(value);
        else if (auto* editor = qobject_cast<Editor*>(m_editor))
            refresh(value, editor);
        enableEditor(node, ok);
    } catch (...) {
        // A refresh may throw between blocking and unblocking the editor's signals. Without this
        // the editor would stay mute and later changes by the user would not be written.
        if (m_editor)
            m_editor->blockSignals(false);
    }
    return m_editor;
}

QWidget* ToolPageWidgetItem::getIntParamWidget(GenApi_3_4::INode* node, bool& ok)
{
    const auto range = [](CIntegerPtr& value, QSpinBox* box) {
        // The range goes in before the value, since setValue() clamps to the range in force at
        // that moment.
        box->setRange(narrowToInt(value->GetMin()), narrowMaximum(value->GetMax()));
        box->setSingleStep(narrowToInt(value->GetInc()));
    };
    return buildEditor<CIntegerPtr, QSpinBox>(
        node, ok,
        [&](CIntegerPtr& value, QSpinBox* box) {
            box->blockSignals(true);
            range(value, box);
            showInt(box, value->GetValue());
            box->blockSignals(false);
        },
        [&](CIntegerPtr& value) {
            // The second true bypasses the node cache, so a new editor starts from the device; a
            // refresh reads through the cache.
            const int64_t current = value->GetValue(true, true);
            auto* box = new TypedSpinBox(this);
            sizeEditor(box);
            range(value, box);
            showInt(box, current);
            box->setContextMenuPolicy(Qt::NoContextMenu);
            ignoreWheel(box);
            box->setProperty("preValue", narrowToInt(current));
            connect(box, &QSpinBox::editingFinished, this, &ToolPageWidgetItem::onIntParamChanged);
            return box;
        });
}

QWidget* ToolPageWidgetItem::getFloatParamWidget(GenApi_3_4::INode* node, bool& ok)
{
    return buildEditor<CFloatPtr, QDoubleSpinBox>(
        node, ok,
        [](CFloatPtr& value, QDoubleSpinBox* box) {
            const double current = value->GetValue();
            box->blockSignals(true);
            box->setRange(value->GetMin(), value->GetMax());
            box->setSingleStep(0.01);
            showFloat(box, current);
            box->blockSignals(false);
        },
        [&](CFloatPtr& value) {
            const double current = value->GetValue(true, true);
            float step = 0.01f;
            // The node's own increment sets the step only if it is a fixed one; otherwise the
            // arrows move by 0.01.
            if (value->HasInc() && value->GetIncMode() == fixedIncrement)
                step = float(value->GetInc());
            auto* box = new TypedDoubleSpinBox(this);
            sizeEditor(box);
            box->setMinimum(float(value->GetMin()));
            box->setMaximum(float(value->GetMax()));
            box->setValue(float(current));
            box->setSingleStep(step);
            box->setContextMenuPolicy(Qt::NoContextMenu);
            ignoreWheel(box);
            box->setProperty("preValue", float(current));
            connect(box, &QDoubleSpinBox::editingFinished, this, &ToolPageWidgetItem::onFloatParamChanged);
            box->setDecimals(4);
            // The value once more: before the decimals were set it was rounded to two.
            box->setValue(float(current));
            // Compared with the double as read, not with its float copy: 0.1 passes through float,
            // is rounded to four decimals, equals 0.1 again and counts as exact.
            markShown(box, box->value() == current);
            return box;
        });
}

QWidget* ToolPageWidgetItem::getBoolParamWidget(GenApi_3_4::INode* node, bool& ok)
{
    return buildEditor<CBooleanPtr, QWidget>(
        node, ok,
        [](CBooleanPtr& value, QWidget* container) {
            // The editor here is the container, so the button is searched for in it. SwitchButton
            // has no Q_OBJECT, hence dynamic_cast rather than qobject_cast.
            if (auto* button = dynamic_cast<SwitchButton*>(container->findChild<QPushButton*>()))
                button->setSwitch(value->GetValue());
        },
        [&](CBooleanPtr& value) {
            auto* button = new SwitchButton(this);
            button->setSwitch(value->GetValue());
            // This connection comes after the one made in SwitchButton's constructor, so the slot
            // finds the state already flipped.
            connect(button, &QPushButton::clicked, this, &ToolPageWidgetItem::onBoolParamChanged);
            return switchContainer(this, button);
        });
}

QWidget* ToolPageWidgetItem::getEnumParamWidget(GenApi_3_4::INode* node, bool& ok)
{
    // Both reads come before clear(), so a node that throws leaves the old entries in place.
    const auto fill = [](CEnumerationPtr& value, QComboBox* box) {
        const QString current = QString::fromUtf8(value->ToString().c_str());
        StringList_t names;
        value->GetSymbolics(names);
        box->clear();
        for (const auto& name : names)
            box->addItem(QString::fromUtf8(name.c_str()));
        box->setCurrentText(current);
    };
    return buildEditor<CEnumerationPtr, QComboBox>(
        node, ok,
        [&](CEnumerationPtr& value, QComboBox* box) {
            // Clearing and refilling change the current text, and each change would otherwise
            // reach onEnumParamChanged() and be written to the device.
            box->blockSignals(true);
            fill(value, box);
            box->blockSignals(false);
        },
        [&](CEnumerationPtr& value) {
            auto* box = new QComboBox(this);
            sizeEditor(box);
            fill(value, box);
            box->setStyleSheet("QComboBox QAbstractItemView::item {height: 50px;}");
            ignoreWheel(box);
            // Connected after the first fill, for the same reason: filling must not write.
            connect(box, &QComboBox::currentTextChanged, this, &ToolPageWidgetItem::onEnumParamChanged);
            if (m_isLaidOut)
                layOut(box);
            return box;
        });
}

// Unlike the value builders this one does not ask whether the node is readable, as a command has
// no value to show; access decides only whether the button is enabled.
QWidget* ToolPageWidgetItem::getCommandParamWidget(GenApi_3_4::INode* node, bool& ok)
{
    try {
        if (!m_editor) {
            auto* button = new QPushButton("Execute", this);
            button->setStyleSheet(kPlainButtonStyle);
            sizeEditor(button);
            connect(button, &QPushButton::clicked, this, &ToolPageWidgetItem::onCommandParamChanged);
            m_editor = button;
        }
        enableEditor(node, ok);
    } catch (...) {
    }
    return m_editor;
}

// With false the node is asked again for value, limits, access and availability. With true only
// the value is fetched, by name through the service, and only for float and enumeration editors;
// other kinds are left alone.
void ToolPageWidgetItem::updateWidget(bool valueOnly)
{
    if (!valueOnly) {
        QWidget* before = m_editor;
        bool ok = false;
        getParameterWidget(m_node, ok);
        if (!m_node)
            return;
        if (m_hideUnavailable)
            setVisible(ok);
        // An editor that appeared just now, because its node became readable, is not yet part of
        // the row.
        if (!before && ok)
            layOut(m_editor);
        return;
    }
    // A focused editor may hold something half typed, so a value-only refresh leaves it alone.
    if (!m_editor || m_editor->hasFocus())
        return;
    std::string text;
    auto read = [&] {
        return service().GetCameraNodeValue(m_cameraId.toUtf8().toStdString(), m_nodeName.toUtf8().toStdString(), text)
            == 0;
    };
    if (auto* box = qobject_cast<QDoubleSpinBox*>(m_editor)) {
        bool number = false;
        // A failed read and a text that is no number both leave number false, and the box keeps
        // what it shows.
        const float v = read() ? QString::fromStdString(text).toFloat(&number) : 0;
        if (number) {
            box->blockSignals(true);
            showFloat(box, v);
            box->blockSignals(false);
        }
    } else if (auto* box = qobject_cast<QComboBox*>(m_editor)) {
        if (read()) {
            box->blockSignals(true);
            box->setCurrentText(QString::fromStdString(text));
            box->blockSignals(false);
        }
    }
}

// Runs one write; a refusal by the device is logged and reported as false.
template <class Write> bool ToolPageWidgetItem::guardedWrite(Write write)
{
    // Whatever the write did on the camera, the tree's filter is to see it (it reads through the cache).
    const struct Invalidate {
        GenApi_3_4::INode* node;
        // Runs when guardedWrite() returns, after success and failure alike, so the nodes are
        // invalidated before the caller emits valueChanged and the group reads again.
        ~Invalidate() { invalidateNodes(node); }
    } invalidate { m_node };
    try {
        write();
        // An empty text removes the tool tip of an earlier refusal.
        showWriteError(QString());
        return true;
    } catch (const GenICam::GenericException& e) {
        logRefusal(QString::fromStdString(e.GetDescription()));
        showWriteError(tr("the camera refused the value: %1").arg(QString::fromStdString(e.GetDescription())));
    } catch (const std::exception& e) {
        service().VLogInfo("ToolPageWidgetItem", e.what(), 0);
        showWriteError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
    }
    return false;
}

void ToolPageWidgetItem::logRefusal(const QString& why)
{
    service().VLogInfo(
        "ToolPageWidgetItem", "Set " + m_nodeName.toStdString() + " value failed, message = " + why.toStdString(), 0);
}

// A refusal stays on the editor as its tool tip, and pops up where the user typed.
void ToolPageWidgetItem::showWriteError(const QString& text)
{
    // The same refusal repeated does not pop up again; a success in between clears the stored text
    // and lets it.
    if (text == m_writeError)
        return;
    m_writeError = text;
    if (!m_editor)
        return;
    m_editor->setToolTip(text);
    if (!text.isEmpty())
        QToolTip::showText(m_editor->mapToGlobal(QPoint(0, m_editor->height())), text, m_editor);
}

// Writes a spin box's value whenever editing finishes, an unchanged value too, and shows what the device
// took. A number typed is written as typed (64-bit integers as integers), or refused in words when the node
// cannot take it. A box still showing a value it could not hold (narrowed, clamped, rounded) writes nothing,
// and neither does a box after a refusal until the user changes it: Qt leaves the part of a refused number
// its validator let through, and a later focus change must not write that.
template <class Box, class Ptr, class Show> void ToolPageWidgetItem::writeSpinBox(Show show)
{
    auto* box = qobject_cast<Box*>(sender());
    Ptr value(m_node);
    // Clearing the focus further down makes the box emit editingFinished again while this call is
    // still running. m_writing turns that nested call away.
    if (!box || !value || m_writing)
        return;
    const QScopedValueRollback<bool> writing(m_writing, true);
    const TypedEntry typed = takeTyped(box);
    if (!typed.typed && showsInexactValue(box))
        return;
    constexpr bool integer = std::is_same_v<Box, QSpinBox>;
    using Value = std::conditional_t<integer, int64_t, double>;
    Value v {};
    QString refusal;
    if constexpr (integer) {
        IntegerBounds bounds;
        // If a read throws, the bounds not yet assigned keep their defaults and the write goes on
        // to the checks.
        testOrFalse([&] {
            bounds.min = value->GetMin();
            bounds.max = value->GetMax();
            bounds.inc = value->GetIncMode() == fixedIncrement ? value->GetInc() : 1;
            return true;
        });
        v = box->value();
        refusal = typed.typed ? integerRefusal(typed, bounds, v) : integerRefusal(v, bounds);
    } else {
        // Starts without limits and without a step; whatever the node fails to report stays that
        // way.
        double min = -std::numeric_limits<double>::infinity();
        double max = std::numeric_limits<double>::infinity();
        double inc = 0;
        testOrFalse([&] {
            min = value->GetMin();
            max = value->GetMax();
            inc = value->HasInc() ? value->GetInc() : 0;
            return true;
        });
        refusal = refusalOf(typed, min, max, false);
        // The typed number wins over the box's value, which is rounded: 0.12345 typed is sent as
        // such and not cut to four decimals.
        v = typed.number ? *typed.number : box->value();
        // A stepped value too: the box's limits are rounded to its decimals and it knows no increment.
        if (refusal.isEmpty())
            refusal = floatRefusal(v, min, max, inc);
    }
    if (!refusal.isEmpty()) {
        logRefusal(refusal);
        showWriteError(refusal);
        showDeviceValue<Ptr>(box, show);
        return;
    }
    if (guardedWrite([&] {
            value->SetValue(v, true);
            // Read back past the cache, since the device may have settled on another value. A
            // throw here counts as a failed write, too.
            show(box, value->GetValue(true, true));
        })) {
        box->clearFocus();
        box->setProperty("preValue", QVariant::fromValue(v));
        emit valueChanged(QVariant());
        return;
    }
    showDeviceValue<Ptr>(box, show);
}

// After a refusal the box shows what the device holds, and leaving it unchanged writes nothing.
template <class Ptr, class Box, class Show> void ToolPageWidgetItem::showDeviceValue(Box* box, Show show)
{
    const QSignalBlocker quiet(box);
    testOrFalse([&] {
        Ptr value(m_node);
        show(box, value->GetValue(true, true));
        return true;
    });
    // Has to follow show(), which sets the mark by comparison and would clear it for a value that
    // fits. Marked regardless, the box passes the early return in writeSpinBox() until the user
    // changes it.
    markShown(box, false);
}

void ToolPageWidgetItem::onIntParamChanged()
{
    writeSpinBox<QSpinBox, CIntegerPtr>(showInt);
}

void ToolPageWidgetItem::onFloatParamChanged()
{
    writeSpinBox<QDoubleSpinBox, CFloatPtr>(showFloat);
}

void ToolPageWidgetItem::onBoolParamChanged()
{
    auto* button = dynamic_cast<SwitchButton*>(sender());
    CBooleanPtr value(m_node);
    bool written = true;
    if (button && value)
        written = guardedWrite([&] {
            value->SetValue(button->isSwitchOn(), true);
            // Leaves 10 ms between writing and reading back; the pause is a replaceable function.
            s_pause(10);
            value->GetValue(true, true);
        });
    if (written)
        emit valueChanged(QVariant());
}

void ToolPageWidgetItem::onEnumParamChanged(const QString& shown)
{
    CEnumerationPtr value(m_node);
    if (!value)
        return;
    const QString name = entryNameForText(shown);
    if (guardedWrite([&] {
            value->FromString(gcstring(name.toUtf8().constData()), true);
            s_pause(10);
            value->GetIntValue(true, true);
        })) {
        // updateWidget(true) skips a focused editor, so giving up the focus lets later refreshes
        // reach the box again.
        if (auto* editor = qobject_cast<QWidget*>(sender()))
            editor->clearFocus();
        emit valueChanged(QVariant());
    }
}

void ToolPageWidgetItem::onCommandParamChanged()
{
    CCommandPtr command(m_node);
    // No valueChanged follows a command, so the group is not refreshed from here, though
    // guardedWrite() still invalidates the nodes.
    if (command)
        guardedWrite([&] { command->Execute(true); });
}

void ToolPageWidgetItem::setLanguage(int language)
{
    if (m_label) {
        // Index 0 serves language 0 and index 1 any other; value() yields an empty string if the
        // list is shorter. The new text may have a wider word, so the label is fitted again.
        m_label->setText(m_labelTexts.value(language != 0 ? 1 : 0));
        fitLabel();
    }
    // Only "Execute" buttons are retitled: a page's own button keeps its text ("Auto" must not read "Execute").
    if (auto* button = qobject_cast<QPushButton*>(m_editor);
        button && (button->text() == "Execute" || button->text() == tr("Execute")))
        button->setText(tr("Execute"));
}

QString ToolPageWidgetItem::getDescription(int index) const
{
    return m_descriptionTexts.value(index);
}

void ToolPageWidgetItem::setWidgetItemEnable(bool enable)
{
    if (!m_editor)
        return;
    m_editor->setEnabled(enable);
    // Remembered because the next full refresh sets the enabled state anew, and there this flag
    // and the node's access must both allow it.
    m_itemEnable = enable;
}

void ToolPageWidgetItem::mousePressEvent(QMouseEvent* event)
{
    m_currentColor = m_pressColor;
    update();
    QWidget::mousePressEvent(event);
    emit itemClicked();
}

void ToolPageWidgetItem::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

void ToolPageWidgetItem::enterEvent(QEvent* event)
{
    m_currentColor = m_hoverColor;
    update();
    QWidget::enterEvent(event);
}

void ToolPageWidgetItem::leaveEvent(QEvent* event)
{
    m_currentColor = m_normalColor;
    // Moving onto the row's own editor is no leave for the eye.
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        update();
    QWidget::leaveEvent(event);
}

void ToolPageWidgetItem::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setPen(m_currentColor);
    painter.setBrush(m_currentColor);
    painter.drawRect(event->rect());
    QWidget::paintEvent(event);
}

void ToolPageWidgetItem::resizeEvent(QResizeEvent* event)
{
    fitLabel();
    QWidget::resizeEvent(event);
}

void ToolPageWidgetItem::fitLabel()
{
    if (!m_label)
        return;
    // Half the row; more where one word of the name is wider than that and the editor leaves the room
    // (a switch needs little), never so much that the editor is pushed past the row's right edge.
    int width = this->width() / 2 - 20;
    int widestWord = 0;
    for (const QString& word : m_label->text().split(' ', Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, m_label->fontMetrics().horizontalAdvance(word) + 2);
    width = std::max(width, widestWord);
    if (m_editor && layout()) {
        const QMargins m = layout()->contentsMargins();
        const int editor = std::max(m_editor->minimumWidth(), m_editor->minimumSizeHint().width());
        // The editor's need caps the label. In a row 400 wide half is 180; a word of 230 raises
        // that to 230, and with margins of 40, spacing of 6 and an editor of 150 the cap brings it
        // down to 204.
        width = std::min(width, this->width() - m.left() - m.right() - layout()->spacing() - editor);
    }
    // In a very narrow row the cap can turn negative, which is no valid widget width.
    m_label->setFixedWidth(std::max(width, 0));
}

void ToolPageWidgetItem::showEvent(QShowEvent* event)
{
    // The node may have changed while the row was out of sight, so it is read in full each time
    // the row appears.
    updateWidget(false);
    QWidget::showEvent(event);
}

} // namespace paramwnd
