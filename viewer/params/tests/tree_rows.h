// Finding a feature's row in a tree model by its name, for the tree tests.
#pragma once

#include "feature_tree_model.h"

#include <QModelIndex>
#include <QString>

namespace paramwnd_test {

// Depth-first search for a row by its feature name; invalid when no row has it.
inline QModelIndex findRow(const paramwnd::TreeModel& model, const QString& name, const QModelIndex& parent = {})
{
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex i = model.index(r, 0, parent);
        if (model.getItem(i)->featureName() == name)
            return i;
        if (QModelIndex found = findRow(model, name, i); found.isValid())
            return found;
    }
    return {};
}

} // namespace paramwnd_test
