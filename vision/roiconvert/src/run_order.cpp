// Ordering predicates: runs by row (then first column), events by position (then kind).
#include "roiconvert/run_order.h"

bool LESS_test(LyxRun a, LyxRun b)
{
    // Runs on the same row compare equal, so only a stable sort keeps their order.
    return a.row < b.row;
}

bool LESS_test1(LyxRun a, LyxRun b)
{
    return a.row < b.row;
}

bool LESS1___(LyxRun a, LyxRun b)
{
    return a.row != b.row ? a.row < b.row : a.colStart < b.colStart;
}

bool LESS(std::pair<int, bool> a, std::pair<int, bool> b)
{
    // At equal positions false sorts before true: (5, false) precedes (5, true), and (4, true)
    // precedes both.
    return a.first != b.first ? a.first < b.first : (!a.second && b.second);
}

bool LESS_(std::pair<int, unsigned char> a, std::pair<int, unsigned char> b)
{
    // Ties on position go to the lower tag, so (5, 0) comes before (5, 3).
    return a.first != b.first ? a.first < b.first : a.second < b.second;
}

bool LESS__(std::pair<int, std::pair<int, bool>>& a, std::pair<int, std::pair<int, bool>>& b)
{
    return a.first <= b.first;
}

bool LESS___(std::pair<int, int>& a, std::pair<int, int>& b)
{
    return a.first <= b.first;
}
