// The display-text tables, built once from their lists.
#include "display_texts.h"

namespace paramwnd {

#define PARAMWND_ENTRY_PAIR(name, text) { QStringLiteral(text), QStringLiteral(name) },
// The pairs are swapped against the list: the shown text is the key, so "自动" finds "Auto". Shown
// texts must therefore be unique.
const QMap<QString, QString> zhTransEnMap { PARAMWND_ENTRY_TEXTS(PARAMWND_ENTRY_PAIR) };
#undef PARAMWND_ENTRY_PAIR

#define PARAMWND_SHOW_PAIR(text, mode) { QStringLiteral(text), mode },
const QMap<QString, int> imgShowTypeMap { PARAMWND_SHOW_TYPES(PARAMWND_SHOW_PAIR) };
#undef PARAMWND_SHOW_PAIR

QString entryNameForText(const QString& shown)
{
    const QString name = zhTransEnMap.value(shown);
    // An unknown text comes back unchanged.
    return name.isEmpty() ? shown : name;
}

} // namespace paramwnd
