// Polishing a row's widgets once per kind: the kind, the state a polish may change, and the kinds seen.
#include "sheet_polish_reuse.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QSet>
#include <QStyle>
#include <QWidget>
#include <optional>
#include <vector>

namespace sheetpolish {
namespace {

// What a sheet holds that decides whether its rules match alike for widgets of one kind.
struct Sheet {
    QString kept; // holds the text, so that its address names it while it is kept
    bool setsProperties = false;
    QList<QByteArray> attributes;
};

// Kept while the program runs, with a bound: kinds name the sheets they were seen under by their address.
constexpr int kMaxKept = 256;
QHash<const QChar*, Sheet>& sheets()
{
    static QHash<const QChar*, Sheet> kept;
    return kept;
}
QSet<QByteArray>& kinds()
{
    static QSet<QByteArray> kept;
    return kept;
}

// Whether a class declares a property a sheet selects on: few classes and names, a list searched in turn.
struct Declared {
    const QMetaObject* meta;
    QByteArray name;
    bool declared;
};
std::vector<Declared>& declared()
{
    static std::vector<Declared> kept;
    return kept;
}

// Counts the times every kind was forgotten: a kind watched across one is not kept.
unsigned& generation()
{
    static unsigned count = 0;
    return count;
}

bool& reuse()
{
    static bool on = true;
    return on;
}

void keepWithinBound()
{
    if (sheets().size() > kMaxKept || kinds().size() > kMaxKept || declared().size() > size_t(kMaxKept))
        forgetKinds();
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == '_' || c == '-';
}

const Sheet& sheetOf(const QString& text)
{
    auto it = sheets().find(text.constData());
    if (it != sheets().end())
        return *it;
    Sheet sheet;
    sheet.kept = text;
    sheet.setsProperties = text.contains(QLatin1String("qproperty-"), Qt::CaseInsensitive);
    // Every name that follows a '[' may be an attribute selector's property; a '[' elsewhere only adds a name.
    for (int i = text.indexOf('['); i >= 0; i = text.indexOf('[', i + 1)) {
        int start = i + 1;
        while (start < text.size() && text[start].isSpace())
            ++start;
        int end = start;
        while (end < text.size() && isNameChar(text[end]))
            ++end;
        const QByteArray name = text.mid(start, end - start).toLatin1();
        if (end > start && !sheet.attributes.contains(name))
            sheet.attributes.append(name);
    }
    return *sheets().insert(sheet.kept.constData(), sheet);
}

bool declares(const QMetaObject* meta, const QByteArray& name)
{
    for (const Declared& entry : declared())
        if (entry.meta == meta && entry.name == name)
            return entry.declared;
    declared().push_back({ meta, name, meta->indexOfProperty(name.constData()) >= 0 });
    return declared().back().declared;
}

bool hasProperty(const QObject& object, const QByteArray& name)
{
    return declares(object.metaObject(), name) || object.dynamicPropertyNames().contains(name);
}

template <typename T> void appendRaw(QByteArray& kind, const T& value)
{
    kind.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void appendName(QByteArray& kind, const QString& name)
{
    appendRaw(kind, name.size());
    kind.append(reinterpret_cast<const char*>(name.constData()), name.size() * int(sizeof(QChar)));
}

// The kind of a widget: its class and name and those of its ancestors, with the sheets they carry; none for a
// widget whose sheet polish may differ from that of another widget of its kind, or that no sheet applies to.
std::optional<QByteArray> kindOf(const QWidget& widget)
{
    if (!reuse() || widget.isWindow() || !widget.styleSheet().isEmpty() || !qApp->styleSheet().isEmpty())
        return std::nullopt;
    // A font or palette the application sets for the widget's class comes with its polish.
    if (!QApplication::font(&widget).isCopyOf(QApplication::font())
        || !QApplication::palette(&widget).isCopyOf(QGuiApplication::palette()))
        return std::nullopt;
    keepWithinBound();
    QByteArray kind;
    kind.reserve(512);
    bool styled = false;
    QList<QByteArray> attributes;
    // Sheets apply down the object tree, through windows too.
    for (const QObject* object = &widget; object != nullptr; object = object->parent()) {
        appendRaw(kind, object->metaObject());
        appendName(kind, object->objectName());
        const auto* ancestor = qobject_cast<const QWidget*>(object);
        if (ancestor == nullptr)
            continue;
        // The sheet's polish begins with its base style's, which is the application's unless a style is set.
        if (ancestor->testAttribute(Qt::WA_SetStyle))
            return std::nullopt;
        const QString text = ancestor->styleSheet();
        // A text the sheet does not own (raw data) may change under its address.
        if (text.capacity() < text.size())
            return std::nullopt;
        if (!text.isEmpty()) {
            const Sheet& sheet = sheetOf(text);
            if (sheet.setsProperties)
                return std::nullopt;
            for (const QByteArray& name : sheet.attributes)
                if (!attributes.contains(name))
                    attributes.append(name);
            kind.append('#');
            appendRaw(kind, sheet.kept.constData());
            styled = true;
        }
        kind.append(ancestor->isEnabled() ? '|' : '/');
    }
    if (!styled)
        return std::nullopt;
    // A selector on a property's value matches by a value that may differ between widgets of a kind.
    for (const QByteArray& name : attributes)
        for (const QObject* object = &widget; object != nullptr; object = object->parent())
            if (hasProperty(*object, name))
                return std::nullopt;
    return kind;
}

// The attributes a style sheet's polish sets or clears.
constexpr Qt::WidgetAttribute kAttributes[] = { Qt::WA_SetPalette, Qt::WA_SetFont, Qt::WA_StyledBackground,
    Qt::WA_StyleSheetTarget, Qt::WA_Hover, Qt::WA_OpaquePaintEvent, Qt::WA_NoSystemBackground,
    Qt::WA_TranslucentBackground, Qt::WA_MouseTracking, Qt::WA_SetCursor, Qt::WA_NoMousePropagation,
    Qt::WA_SetLayoutDirection, Qt::WA_SetLocale, Qt::WA_MacShowFocusRect, Qt::WA_AlwaysShowToolTips };

// What a sheet's polish does to every widget, whatever its rules: the sheet takes the widget on (which stops the
// widget's palette following its parent's, and drops the widget's rules when it is destroyed), and sets the
// widget's palette again. Asking the sheet for a metric of the widget takes it on.
void polishAsEveryWidget(QWidget& widget)
{
    if (!widget.testAttribute(Qt::WA_StyleSheet))
        widget.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &widget);
    widget.setPalette(widget.palette());
}

} // namespace

bool polishAsItsKind(QWidget& widget, QEvent* event)
{
    if (event->type() != QEvent::Polish)
        return false;
    const std::optional<QByteArray> kind = kindOf(widget);
    if (!kind || !kinds().contains(*kind))
        return false;
    // What the widget's own polish does, less the rules that styled none of its kind: its base style's polish
    // first, then what the sheet does to every widget.
    QApplication::style()->polish(&widget);
    polishAsEveryWidget(widget);
    widget.setAttribute(Qt::WA_WState_Polished);
    return true;
}

Watch::State Watch::stateOf(const QWidget& widget)
{
    State state;
    state.palette = widget.palette();
    state.font = widget.font();
    state.margins = widget.contentsMargins();
    state.contents = widget.contentsRect();
    state.minimum = widget.minimumSize();
    state.maximum = widget.maximumSize();
    state.policy = widget.sizePolicy();
    state.autoFill = widget.autoFillBackground();
    for (size_t i = 0; i < std::size(kAttributes); ++i)
        state.attributes |= (widget.testAttribute(kAttributes[i]) ? 1ULL : 0ULL) << i;
    return state;
}

bool Watch::State::operator==(const State& other) const
{
    return palette == other.palette && palette.resolve() == other.palette.resolve() && font == other.font
        && font.resolve() == other.font.resolve() && margins == other.margins && contents == other.contents
        && minimum == other.minimum && maximum == other.maximum && policy == other.policy
        && attributes == other.attributes && autoFill == other.autoFill;
}

Watch::Watch(QWidget& widget, QEvent* event)
{
    if (event->type() != QEvent::Polish || widget.testAttribute(Qt::WA_WState_Polished))
        return;
    std::optional<QByteArray> kind = kindOf(widget);
    if (!kind || kinds().contains(*kind))
        return;
    m_widget = &widget;
    m_kind = std::move(*kind);
    m_generation = generation();
    // Done first, what the sheet does whatever its rules leaves the rules' own work to see.
    polishAsEveryWidget(widget);
    m_before = stateOf(widget);
}

Watch::~Watch()
{
    // A polish that styled the widget in any way is left whole to every widget of its kind.
    if (m_widget != nullptr && m_generation == generation() && m_widget->testAttribute(Qt::WA_WState_Polished)
        && m_before && stateOf(*m_widget) == *m_before)
        kinds().insert(m_kind);
}

bool knowsKindOf(const QWidget& widget)
{
    const std::optional<QByteArray> kind = kindOf(widget);
    return kind && kinds().contains(*kind);
}

void forgetKinds()
{
    kinds().clear();
    sheets().clear();
    declared().clear();
    ++generation();
}

void setReuse(bool on)
{
    reuse() = on;
}

} // namespace sheetpolish
