// KwoBoolArray: the list of bool values, with element references that detach shared data.
#include "variantdata/bool_array.h"

#include "list_array.h"

KWO_DEFINE_LIST_ARRAY(KwoBoolArray, bool, false)

namespace {
// Stand-in for an index the caller failed to check: never a byte outside the list.
thread_local bool outOfRange = false;
} // namespace

bool& KwoBoolArray::operator[](int i)
{
    if (i < 0 || i >= d_->list.size())
        return outOfRange = false;
    return d_->list[i];
}
bool& KwoBoolArray::operator[](int i) const
{
    if (i < 0 || i >= d_->list.size())
        return outOfRange = false;
    return d_->list[i];
}
