// KwoROIAlignment: stores and copies alignment matrices; computes no alignment.
#include "variantdata/roi_alignment.h"

#include "internal.h"
#include "variantdata/matrix.h"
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

bool KwoROIAlignment::genAlignmentSequence(const KwoNumberArray&, const KwoNumberArray&, const KwoNumberArray&,
    const KwoNumberArray&, const KwoNumberArray&, const KwoNumberArray&)
{
    d_->Clear();
    return false;
}

bool KwoROIAlignment::genAlignmentSequence(
    const KwoPointArray&, const KwoNumberArray&, const KwoPointArray&, const KwoNumberArray&)
{
    d_->Clear();
    return false;
}

bool KwoROIAlignment::toMatrixArray(KwoMatrixArray* out) const
{
    if (out == nullptr)
        return false;
    out->clear();
    for (int i = 0; i < d_->Length(); ++i)
        out->push_back(KwoInternal::sharedMatrix((*d_)[i]));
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

bool KwoROIAlignment::alignROI(const KwoShape&, KwoShapeArray* out) const
{
    if (out != nullptr)
        out->clear();
    return false;
}
