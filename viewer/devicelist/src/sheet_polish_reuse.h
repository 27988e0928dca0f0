// Polishing a row's widgets once per kind under the tree's style sheet.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QMargins>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QSizePolicy>
#include <optional>

class QEvent;
class QWidget;

// Every widget below the tree is polished by the tree's style sheet: matching its rules against the widget and its
// ancestors, and setting the widget's palette and font again, is most of the cost of a camera row. Widgets of one
// kind (class, name and ancestors, under the same sheets) match the same rules; where the first of a kind came out
// of its polish unchanged (no rule styled it), the next ones get their base style's polish and what the sheet's
// polish does to every widget whatever its rules, and no matching. Kinds whose rules could match otherwise (sheets that
// set properties, attribute selectors on a property of the widget or an ancestor, an application sheet or style set on
// a widget) are always polished whole.
namespace sheetpolish {

// True when `event` is the widget's polish and it was done here as for the earlier widgets of its kind.
bool polishAsItsKind(QWidget& widget, QEvent* event);

// Watches the style's own polish of a widget whose kind has not been seen yet, and keeps the kind when it
// changed nothing.
class Watch {
public:
    Watch(QWidget& widget, QEvent* event);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

private:
    struct State {
        QPalette palette;
        QFont font;
        QMargins margins;
        QRect contents;
        QSize minimum, maximum;
        QSizePolicy policy;
        unsigned long long attributes = 0;
        bool autoFill = false;
        bool operator==(const State& other) const;
    };
    static State stateOf(const QWidget& widget);

    QPointer<QWidget> m_widget;
    QByteArray m_kind;
    unsigned m_generation = 0;
    // Only while watching: every event of a row's widgets passes through a watch, and an empty state still holds
    // a palette and a font.
    std::optional<State> m_before;
};

// True when widgets of this one's kind are polished here (one of them came out of the sheet's polish unchanged).
bool knowsKindOf(const QWidget& widget);

// Forgets every kind seen (tests; and a bound on what is kept).
void forgetKinds();

// Off, every widget is polished whole and no kind is learnt: what tests compare the reuse with.
void setReuse(bool on);

} // namespace sheetpolish
