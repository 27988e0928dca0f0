// KwoROIAlignment: a list of alignment matrices for regions of interest (stored, not computed).
#pragma once

#include "variantdata/array_contract.h"

#include <memory>

class LyxMatrixArray;
class KwoMatrixArray;
class KwoNumberArray;
class KwoPointArray;
class KwoShape;
class KwoShapeArray;

class VARIANTDATA_EXPORT KwoROIAlignment {
public:
    KwoROIAlignment();
    // Deep copies of the other's matrices.
    KwoROIAlignment(const KwoROIAlignment& other);
    KwoROIAlignment& operator=(const KwoROIAlignment& other);
    ~KwoROIAlignment();

    // No alignment is computed in this system: both forms clear the matrix list and return true
    // when their inputs have one length, false otherwise.
    bool genAlignmentSequence(const KwoNumberArray& a, const KwoNumberArray& b, const KwoNumberArray& c,
        const KwoNumberArray& d, const KwoNumberArray& e, const KwoNumberArray& f);
    bool genAlignmentSequence(const KwoPointArray& fromPoints, const KwoNumberArray& fromAngles,
        const KwoPointArray& toPoints, const KwoNumberArray& toAngles);
    // The output receives deep copies of the stored matrices; returns true.
    bool toMatrixArray(KwoMatrixArray* out) const;
    // Replaces the list with deep copies; returns 0.
    int fromMatrixArray(const KwoMatrixArray& matrices);
    // Clears the output and appends nothing; false for kinds that cannot be aligned (region, text,
    // arrow, none and 300), true for the others.
    bool alignROI(const KwoShape& shape, KwoShapeArray* out) const;

private:
    friend struct KwoInternal;
    std::unique_ptr<LyxMatrixArray> d_;
};
