// The description box's HTML for a row of the feature tree.
#pragma once

#include <QModelIndex>
#include <QString>

namespace paramwnd {

// Heading, node properties and the type's range, unit or entries; empty for a row without a node.
// Device texts are escaped.
QString featureDetailText(const QModelIndex& index);

} // namespace paramwnd
