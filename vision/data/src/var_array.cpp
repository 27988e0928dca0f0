// LyxVarArray: concatenation, comparison, search and reversal of value lists.
#include "visiondata/var_array.h"

#include <algorithm>

LyxVarArray LyxVarArray::operator+(const LyxVarArray& other) const
{
    LyxVarArray sum(*this);
    sum.Append(other);
    return sum;
}

bool LyxVarArray::operator!=(const LyxVarArray& other) const
{
    if (Length() != other.Length())
        return true;
    const auto& a = Items();
    const auto& b = other.Items();
    for (size_t i = 0; i < a.size(); ++i) {
        // Elements that cannot be compared, such as a number and a text, make != false and so do
        // not count as a difference.
        if (a[i] != b[i])
            return true;
    }
    return false;
}

// Matches by ==, so 2 finds 2.0 but an empty value is never found; a negative start searches from
// the first element.
int LyxVarArray::IndexOf(const LyxVar& value, int start) const
{
    const auto& a = Items();
    for (size_t i = static_cast<size_t>(std::max(start, 0)); i < a.size(); ++i) {
        if (a[i] == value)
            return static_cast<int>(i);
    }
    return -1;
}

void LyxVarArray::Invert()
{
    std::reverse(Items().begin(), Items().end());
}
