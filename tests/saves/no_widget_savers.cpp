// Builds without the viewer's windows have no window savers for the full-disk table.
#include "savers.h"

std::vector<Saver> widgetSavers()
{
    return {};
}
