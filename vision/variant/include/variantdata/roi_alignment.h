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

    // No alignment is computed in this system: both forms clear the matrix list and return false,
    // so that no caller takes the empty list for a computed sequence.
    bool genAlignmentSequence(const KwoNumberArray& a, const KwoNumberArray& b, const KwoNumberArray& c,
        const KwoNumberArray& d, const KwoNumberArray& e, const KwoNumberArray& f);
    bool genAlignmentSequence(const KwoPointArray& fromPoints, const KwoNumberArray& fromAngles,
        const KwoPointArray& toPoints, const KwoNumberArray& toAngles);
    // The output receives deep copies of the stored matrices; returns true.
    bool toMatrixArray(KwoMatrixArray* out) const;
    // Replaces the list with deep copies; returns 0.
    int fromMatrixArray(const KwoMatrixArray& matrices);
    // Clears the output and returns false: no shape is aligned.
    bool alignROI(const KwoShape& shape, KwoShapeArray* out) const;

private:
    friend struct KwoInternal;
    std::unique_ptr<LyxMatrixArray> d_;
};
