// KwoContour and KwoContourArray over the data library's contours.
#include "visiondata/contour.h"

#include "lyx_array.h"
#include "variantdata/image.h"
#include "variantdata/point.h"

// Every contour owns a data library record through d_, which is created here and never left null.
// Copying and assigning work on the record's value, not on the pointer.
KwoContour::KwoContour()
    : d_(std::make_unique<LyxContour>())
{
}
KwoContour::KwoContour(const KwoContour& other)
    : d_(std::make_unique<LyxContour>(*other.d_))
{
}
KwoContour& KwoContour::operator=(const KwoContour& other)
{
    *d_ = *other.d_;
    return *this;
}
KwoContour::~KwoContour() = default;

void KwoContour::ToPointArray(KwoPointArray* out) const
{
    if (out == nullptr)
        return;
    // Emptying first means the caller gets only this contour's points, whatever the list held
    // before.
    out->clear();
    for (const cv::Point2d& p : d_->Points())
        out->push_back(KwoPoint(p.x, p.y));
}
void KwoContour::FromPointArray(KwoPointArray& points)
{
    // The points gather in a local list and replace the old ones in a single move, so an empty
    // input leaves the contour without points.
    LyxContour::Points_t taken;
    taken.reserve(static_cast<size_t>(points.length()));
    for (int i = 0; i < points.length(); ++i) {
        const KwoPoint p = points[i];
        taken.emplace_back(p.x(), p.y());
    }
    d_->Points() = std::move(taken);
}
int KwoContour::length() const
{
    return d_->Length();
}
double KwoContour::perimeter() const
{
    return d_->Perimeter();
}
double KwoContour::area() const
{
    return d_->Area();
}

template <> struct kwo_detail::LyxTraits<KwoContour> : kwo_detail::RecordTraits<KwoContour, LyxContourArray> {
};

KWO_DEFINE_LYX_ARRAY(KwoContourArray, KwoContour)
