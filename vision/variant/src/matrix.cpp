// KwoMatrix over the data library's matrix, its array, and the placeholder matrix products.
#include "variantdata/matrix.h"

#include "list_array.h"
#include "lyx_array.h"
#include "variantdata/number.h"
#include "variantdata/placeholders_3d.h"
#include "visiondata/matrix.h"

#include <exception>
#include <iterator>

namespace {

bool isRealType(int type)
{
    return type == LYX_DATA_32F || type == LYX_DATA_64F;
}

// An element as a number: integer types as integers, the float types as reals.
KwoNumber elementNumber(const LyxMatrix& m, int r, int c)
{
    LyxVar v;
    m.Select(r, c, &v);
    if (isRealType(m.Type()))
        return KwoNumber(v.D());
    return KwoNumber(static_cast<long long>(v.L()));
}

// Sizes the data library may be asked for: products of rows, columns and element size can wrap in its
// allocation (a small block then written as a huge one) or ask for far more memory than there is. No
// matrix value comes near a gigabyte.
bool allocatable(int rows, int cols, int type)
{
    constexpr long long kMaxBytes = 1LL << 30;
    constexpr int kElementBytes[] = { 1, 1, 2, 2, 4, 4, 8 };
    if (rows < 1 || cols < 1 || type < 0 || type >= static_cast<int>(std::size(kElementBytes)))
        return true; // refused by the data library itself, which then leaves the matrix alone
    return static_cast<long long>(rows) * cols <= kMaxBytes / kElementBytes[type];
}

} // namespace

KwoMatrix::KwoMatrix()
    : d_(std::make_unique<LyxMatrix>())
{
}
KwoMatrix::KwoMatrix(int rows, int cols, KwoMatrixType type)
    : d_(std::make_unique<LyxMatrix>())
{
    setMatrix(rows, cols, type);
}
KwoMatrix::KwoMatrix(const LyxMatrix& shared)
    : d_(std::make_unique<LyxMatrix>(shared))
{
}
KwoMatrix::KwoMatrix(const KwoMatrix& other)
    : d_(std::make_unique<LyxMatrix>(other.d_->DeepCopy()))
{
}
KwoMatrix& KwoMatrix::operator=(const KwoMatrix& other)
{
    if (this != &other)
        *d_ = other.d_->DeepCopy();
    return *this;
}
KwoMatrix::~KwoMatrix() = default;

void KwoMatrix::setMatrix(int rows, int cols, KwoMatrixType type)
{
    if (!allocatable(rows, cols, type))
        return;
    // Memory that cannot be had leaves the matrix as it was.
    try {
        d_->SetMatrix(rows, cols, static_cast<LyxDataType>(type));
    } catch (const std::exception&) {
    }
}
int KwoMatrix::rows() const
{
    return d_->Rows();
}
int KwoMatrix::cols() const
{
    return d_->Cols();
}
int KwoMatrix::type() const
{
    return d_->Type();
}
void* KwoMatrix::dataPtr() const
{
    return d_->Rows() > 0 ? d_->MatrixData() : nullptr;
}

bool KwoMatrix::select(int row, int col, KwoNumber* out) const
{
    if (out == nullptr || row < 0 || row >= rows() || col < 0 || col >= cols())
        return false;
    const KwoNumber v = elementNumber(*d_, row, col);
    if (v.numType() == KwoNumber::Real) {
        out->fromDouble(v.toDouble());
    } else {
        out->fromLongLong(v.toLongLong());
    }
    return true;
}

bool KwoMatrix::replace(int row, int col, const KwoNumber& value)
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return false;
    if (value.numType() == KwoNumber::Real) {
        d_->Replace(row, col, LyxVar(value.toDouble()));
    } else {
        d_->Replace(row, col, LyxVar(value.toLongLong()));
    }
    return true;
}

// One row (byRow) or one column of elements, in order; an index out of range leaves out empty.
bool KwoMatrix::lineData(bool byRow, int index, KwoNumberArray* out) const
{
    if (out == nullptr)
        return false;
    out->clear();
    const int lines = byRow ? rows() : cols();
    const int count = byRow ? cols() : rows();
    if (index < 0 || index >= lines)
        return false;
    for (int k = 0; k < count; ++k)
        out->push_back(byRow ? elementNumber(*d_, index, k) : elementNumber(*d_, k, index));
    return true;
}
bool KwoMatrix::getRowData(int row, KwoNumberArray* out) const
{
    return lineData(true, row, out);
}
bool KwoMatrix::getColData(int col, KwoNumberArray* out) const
{
    return lineData(false, col, out);
}

template <> struct kwo_detail::LyxTraits<KwoMatrix> {
    using Store = LyxMatrixArray;
    static const LyxMatrix& in(const KwoMatrix& m) { return KwoInternal::of(m); }
    // The selected matrix is already a copy of its own: the output takes it over.
    static void load(const LyxMatrix& m, KwoMatrix& out) { KwoInternal::of(out) = m; }
    static KwoMatrix out(const LyxMatrix& m) { return KwoInternal::sharedMatrix(m); }
};

KWO_DEFINE_LYX_ARRAY(KwoMatrixArray, KwoMatrix)

KWO_DEFINE_LIST_ARRAY(KwoMatrix3Array, KwoMatrix3, false)
KWO_DEFINE_LIST_INDEX(KwoMatrix3Array, KwoMatrix3)
KWO_DEFINE_LIST_ARRAY(KwoMatrix4Array, KwoMatrix4, false)
KWO_DEFINE_LIST_INDEX(KwoMatrix4Array, KwoMatrix4)

KwoVector3d KwoMatrix3::operator*(const KwoVector3d&) const
{
    return {};
}
