// The description box's HTML: heading, four node properties, and ranges, units or entries by type.
#include "feature_detail_text.h"

#include "feature_tree_model.h"

#include <GenApi/GenApi.h>

using namespace GenApi;

namespace paramwnd {
namespace {

// Texts come from the device's description: markup in them is shown, not interpreted.
QString html(const GenICam::gcstring& text)
{
    return QString::fromUtf8(text.c_str()).toHtmlEscaped();
}

QString line(const char* label, const QString& value)
{
    // The value goes in as markup, so device texts must pass through html() first. Both arguments
    // are filled in one call; a "%1" inside a value is not replaced again.
    return QString("%1:<span style='color: green;'> %2</span><br>").arg(label, value);
}

QString nameSpaceText(ENameSpace space)
{
    static const char* const names[] = { "Custom", "Standard", "_UndefinedNameSpace" };
    // The value indexes the array, so the names must keep the order of the enumeration. A value
    // outside the range reads as undefined.
    return space >= Custom && space <= _UndefinedNameSpace ? names[space] : names[_UndefinedNameSpace];
}

QString unitLine(const GenICam::gcstring& unit)
{
    return unit.empty() ? QString() : line("Unit", html(unit));
}

QString typeSection(INode* node)
{
    switch (node->GetPrincipalInterfaceType()) {
    case intfIInteger: {
        CIntegerPtr value(node);
        const ERepresentation representation = value->GetRepresentation();
        // Integers with another representation, such as hexadecimal or address values, get no
        // section at all, not even a unit.
        if (representation != Linear && representation != PureNumber)
            return {};
        // The cast gives QString::number one definite overload, whatever type int64_t is on the
        // platform.
        QString text = line("Min", QString::number(qlonglong(value->GetMin())));
        text += line("Max", QString::number(qlonglong(value->GetMax())));
        text += line("Inc", QString::number(qlonglong(value->GetInc())));
        return text + unitLine(value->GetUnit());
    }
    case intfIFloat: {
        CFloatPtr value(node);
        // The 'g' format keeps six significant digits by default, so 1234567 appears as
        // 1.23457e+06. The limits shown may be rounded.
        QString text = line("Min", QString("%1").arg(value->GetMin(), 0, 'g'));
        text += line("Max", QString("%1").arg(value->GetMax(), 0, 'g'));
        return text + unitLine(value->GetUnit());
    }
    case intfIEnumeration: {
        CEnumerationPtr value(node);
        StringList_t names;
        value->GetSymbolics(names);
        QString text;
        for (const auto& name : names) {
            // A symbolic name without an entry is left out, and the others are still listed.
            IEnumEntry* entry = value->GetEntryByName(name);
            if (!entry)
                continue;
            INode* entryNode = entry->GetNode();
            text += QString("<br><span style='color: green;'> %1</span><br>").arg(html(entryNode->GetDisplayName()));
            text += line("Description", html(entryNode->GetDescription()));
            text += line("Enum Entry Name", html(entry->GetSymbolic()));
            text += line("Enum Entry Value", QString("%1").arg(entry->GetNumericValue(), 0, 'g'));
            text += line("NameSpace", nameSpaceText(entryNode->GetNameSpace()));
        }
        return text;
    }
    default:
        return {};
    }
}

} // namespace

QString featureDetailText(const QModelIndex& index)
{
    auto* item = static_cast<TreeItem*>(index.internalPointer());
    // An invalid index carries a null pointer and ends here with an empty text, like a row without
    // a node.
    INode* node = item ? item->GetFeaturePtr() : nullptr;
    if (!node)
        return {};
    // Declared outside the try block, so that the lines finished before a failure can still be
    // returned.
    QString text;
    try {
        text = QString("<span style='color: green;'>%1</span><br>%2<br><br>")
                   .arg(html(node->GetName(false)), html(node->GetDescription()));
        GenICam::gcstring value, attribute;
        for (const char* property : { "NodeType", "NameSpace", "Visibility", "Streamable" }) {
            // The buffer is shared by all four properties. Without the clearing, a property the
            // node lacks could show the previous one's value.
            value.clear();
            node->GetProperty(property, value, attribute);
            text += line(property, html(value));
        }
    } catch (...) {
        // What could be read still describes the feature.
        return text;
    }
    try {
        // The section is appended only once it is complete: if the minimum can be read but the
        // maximum throws, neither is shown.
        text += typeSection(node);
    } catch (...) {
        // A range the device cannot answer leaves the heading and the properties.
    }
    return text;
}

} // namespace paramwnd
