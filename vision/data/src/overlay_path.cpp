// ILyxOverlayPath: list editing of overlay paths.
#include "visiondata/overlay_path.h"

#include <stdexcept>

// Edits a list of overlays by index, silently ignoring positions outside it; inserting at Length()
// appends.
void ILyxOverlayPath::Insert(int i, const LyxOverlay& o)
{
    if (i < 0 || i > Length())
        return;
    // Copied first because o may be an element of this list, which the insertion would move.
    LyxOverlay copy(o);
    list_.insert(list_.begin() + i, std::move(copy));
}

void ILyxOverlayPath::Remove(int i)
{
    if (i >= 0 && i < Length())
        list_.erase(list_.begin() + i);
}

void ILyxOverlayPath::Replace(int i, const LyxOverlay& o)
{
    if (i >= 0 && i < Length())
        list_[static_cast<size_t>(i)] = o;
}

void ILyxOverlayPath::Reserve(int n)
{
    // A negative count would become a huge size when cast.
    if (n < 0)
        throw std::length_error("negative overlay count");
    list_.reserve(static_cast<size_t>(n));
}

void ILyxOverlayPath::AddPath(const ILyxOverlayPath& other)
{
    // The size is fixed up front, so adding a path to itself doubles it and then stops.
    const size_t n = other.list_.size();
    list_.reserve(list_.size() + n);
    for (size_t k = 0; k < n; ++k) {
        LyxOverlay copy(other.list_[k]);
        list_.push_back(std::move(copy));
    }
}
