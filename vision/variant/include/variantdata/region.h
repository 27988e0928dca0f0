// KwoRegion and KwoRegionArray: run-length regions over the data library's region.
#pragma once

#include "variantdata/array_contract.h"

#include <memory>

class LyxRegion;
class KwoNumberArray;
class KwoImage;

class VARIANTDATA_EXPORT KwoRegion {
public:
    KwoRegion();
    KwoRegion(const KwoRegion& other);
    KwoRegion& operator=(const KwoRegion& other);
    ~KwoRegion();

    int width() const;
    int height() const;

    // Replaces the region with the runs (row, first column, last column, inclusive). A negative width
    // takes the size from the runs; otherwise width and height must be at least 1. Unequal lengths,
    // or no runs in the first form, give the empty region.
    void fromRunLengthEncodeing(const KwoNumberArray& rows, const KwoNumberArray& colStarts,
        const KwoNumberArray& colEnds, int width, int height);
    // Clears the three arrays and appends the runs in order as integer numbers.
    bool toRunLengthEncodeing(KwoNumberArray* rows, KwoNumberArray* colStarts, KwoNumberArray* colEnds) const;
    // Not supported: nothing changes, and toBinImage returns false.
    void fromBinImage(const KwoImage& image);
    bool toBinImage(KwoImage* image) const;

private:
    friend struct KwoInternal;
    std::unique_ptr<LyxRegion> d_;
};

class VARIANTDATA_EXPORT KwoRegionArray {
    KWO_ARRAY_CONTRACT_WITH_INDEX(KwoRegionArray, KwoRegion)
    // Adds every region to out: its size grows to the largest, runs are appended without merging.
    void toUnionedRegion(KwoRegion* out) const;
};
