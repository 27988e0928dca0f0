// Scratch groups, layers and layer arrays: checked list edits and key sorting.
#include "visiondata/scratch.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Insert before i, where i == size appends; other indexes do nothing.
template <class T> void insertAt(std::vector<T>& v, int i, const T& value)
{
    if (i < 0 || static_cast<size_t>(i) > v.size())
        return;
    // The copy is taken first because value may be an element of v itself, which the insertion
    // would shift or free.
    T copy(value);
    v.insert(v.begin() + i, std::move(copy));
}

template <class T> void removeAt(std::vector<T>& v, int i)
{
    if (i >= 0 && static_cast<size_t>(i) < v.size())
        v.erase(v.begin() + i);
}

} // namespace

bool SelfCompare(const LyxScratchFeature& a, const LyxScratchFeature& b)
{
    return a.key < b.key;
}

void LyxScratchGroup::Insert(int i, LyxScratchFeature f)
{
    insertAt(features_, i, f);
}
void LyxScratchGroup::Remove(int i)
{
    removeAt(features_, i);
}
void LyxScratchGroup::Sort()
{
    // Features with equal keys may end up in any relative order, as std::sort is not stable.
    std::sort(features_.begin(), features_.end(), SelfCompare);
}

LyxScratchGroup& LyxScratchLayer::operator[](int i)
{
    // An empty layer has no nearest group to return, so this must come before the clamp.
    if (groups_.empty())
        throw std::out_of_range("layer without groups");
    // Indexes outside the range go to the nearest group: with three groups, 7 gives group 2 and -4
    // gives group 0.
    return groups_[static_cast<size_t>(std::clamp(i, 0, GetGroupNum() - 1))];
}
void LyxScratchLayer::Insert(int i, const LyxScratchGroup& g)
{
    insertAt(groups_, i, g);
}
void LyxScratchLayer::Remove(int i)
{
    removeAt(groups_, i);
}

void LyxScratchLayerArray::Insert(int i, const LyxScratchLayer& l)
{
    insertAt(layers_, i, l);
}
void LyxScratchLayerArray::Remove(int i)
{
    removeAt(layers_, i);
}
