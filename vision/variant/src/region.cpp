// KwoRegion: run-length regions to and from number arrays, and the region list.
#include "variantdata/region.h"

#include "lyx_array.h"
#include "variantdata/number.h"
#include "visiondata/region.h"

namespace {

// Each value read with toLong and kept as a 64-bit integer, for indexes 0 .. count - 1.
LyxVarArray integers(const KwoNumberArray& numbers, int count)
{
    LyxVarArray out;
    KwoNumber n;
    for (int i = 0; i < count; ++i) {
        // Stopping at the first index that cannot be read makes the result shorter than count: a
        // list of two read with count 3 gives two values.
        if (!numbers.select(i, &n))
            break;
        out.Append(LyxVar(static_cast<long long>(n.toLong())));
    }
    return out;
}

// Adds to the end of out, so a caller that wants only these values clears it first.
void appendIntegers(const LyxVarArray& values, KwoNumberArray* out)
{
    for (int i = 0; i < values.Length(); ++i)
        out->push_back(KwoNumber(values[i].L()));
}

} // namespace

KwoRegion::KwoRegion()
    : d_(std::make_unique<LyxRegion>())
{
}
KwoRegion::KwoRegion(const KwoRegion& other)
    : d_(std::make_unique<LyxRegion>(*other.d_))
{
}
KwoRegion& KwoRegion::operator=(const KwoRegion& other)
{
    *d_ = *other.d_;
    return *this;
}
KwoRegion::~KwoRegion() = default;

int KwoRegion::width() const
{
    return d_->Width();
}
int KwoRegion::height() const
{
    return d_->Height();
}

// A negative width builds the region from the runs alone and ignores height; otherwise both sizes
// are passed on.
void KwoRegion::fromRunLengthEncodeing(
    const KwoNumberArray& rows, const KwoNumberArray& colStarts, const KwoNumberArray& colEnds, int width, int height)
{
    // The row list sets the number of runs. With three rows and five column starts, the last two
    // starts are ignored.
    const int count = rows.length();
    const LyxVarArray r = integers(rows, count);
    // A shorter column list leaves the lists unequal, which the data library turns into the empty region.
    const LyxVarArray s = integers(colStarts, count);
    const LyxVarArray e = integers(colEnds, count);
    *d_ = width < 0 ? LyxRegion(r, s, e) : LyxRegion(width, height, r, s, e);
}

bool KwoRegion::toRunLengthEncodeing(KwoNumberArray* rows, KwoNumberArray* colStarts, KwoNumberArray* colEnds) const
{
    // All three lists are required, and the test comes before any of them is cleared, so a refused
    // call changes nothing.
    if (rows == nullptr || colStarts == nullptr || colEnds == nullptr)
        return false;
    // Entry i of the three lists together describes one run: its row, first column and last
    // column.
    LyxVarArray r, s, e;
    d_->GetRegionRuns(&r, &s, &e);
    rows->clear();
    colStarts->clear();
    colEnds->clear();
    appendIntegers(r, rows);
    appendIntegers(s, colStarts);
    appendIntegers(e, colEnds);
    return true;
}

void KwoRegion::fromBinImage(const KwoImage&) { }
bool KwoRegion::toBinImage(KwoImage*) const
{
    return false;
}

template <> struct kwo_detail::LyxTraits<KwoRegion> : kwo_detail::RecordTraits<KwoRegion, LyxRegionArray> {
};

KWO_DEFINE_LYX_ARRAY(KwoRegionArray, KwoRegion)

void KwoRegionArray::toUnionedRegion(KwoRegion* out) const
{
    // The union goes straight into the record that out already owns; a null out makes the call do
    // nothing.
    if (out != nullptr)
        d_->arr.Union(&KwoInternal::of(*out));
}
