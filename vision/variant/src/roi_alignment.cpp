// KwoROIAlignment: stores and copies alignment matrices; computes no alignment.
#include "variantdata/roi_alignment.h"

#include "internal.h"
#include "variantdata/matrix.h"
#include "variantdata/number.h"
#include "variantdata/point.h"
#include "variantdata/shape.h"
#include "visiondata/matrix.h"

KwoROIAlignment::KwoROIAlignment()
    : d_(std::make_unique<LyxMatrixArray>())
{
}
KwoROIAlignment::KwoROIAlignment(const KwoROIAlignment& other)
    : d_(std::make_unique<LyxMatrixArray>(*other.d_))
{
}
KwoROIAlignment& KwoROIAlignment::operator=(const KwoROIAlignment& other)
{
    *d_ = *other.d_;
    return *this;
}
KwoROIAlignment::~KwoROIAlignment() = default;

// No sequence is computed: the list is cleared and the result says whether the inputs pair up.
bool KwoROIAlignment::genAlignmentSequence(const KwoNumberArray& a, const KwoNumberArray& b, const KwoNumberArray& c,
    const KwoNumberArray& d, const KwoNumberArray& e, const KwoNumberArray& f)
{
    d_->Clear();
    const int n = a.length();
    return b.length() == n && c.length() == n && d.length() == n && e.length() == n && f.length() == n;
}

bool KwoROIAlignment::genAlignmentSequence(const KwoPointArray& fromPoints, const KwoNumberArray& fromAngles,
    const KwoPointArray& toPoints, const KwoNumberArray& toAngles)
{
    d_->Clear();
    const int n = fromPoints.length();
    return fromAngles.length() == n && toPoints.length() == n && toAngles.length() == n;
}

bool KwoROIAlignment::toMatrixArray(KwoMatrixArray* out) const
{
    if (out == nullptr)
        return false;
    out->clear();
    for (int i = 0; i < d_->Length(); ++i)
        out->push_back(KwoInternal::sharedMatrix((*d_)[i])); // the array stores a copy of its own
    return true;
}

int KwoROIAlignment::fromMatrixArray(const KwoMatrixArray& matrices)
{
    d_->Clear();
    KwoMatrix m;
    for (int i = 0; i < matrices.length(); ++i) {
        matrices.select(i, &m);
        d_->Append(KwoInternal::of(m));
    }
    return 0;
}

// No shape is aligned: the output stays empty; the result says whether the kind could be.
bool KwoROIAlignment::alignROI(const KwoShape& shape, KwoShapeArray* out) const
{
    if (out != nullptr)
        out->clear();
    switch (shape.shapeType()) {
    case KwoShape::Region:
    case KwoShape::Text:
    case KwoShape::Arrow:
    case KwoShape::None:
    case 300:
        return false;
    default:
        return true;
    }
}
