// LyxChunkData and Lyx3DIntArray over their heap records.
#include <LYXSDK/LyxData.h>
#include <cstring>
#include <memory>
#include <vector>

namespace LYXSDK {

// Both public classes own one heap record and reach their values through it, but they copy
// differently. LyxChunkData copies the bytes, so two chunks never share a buffer. Copies of
// Lyx3DIntArray share one vector, so a change made through one handle shows in the others until
// DeepCopy or an assignment parts them. Positions are checked in Lyx3DIntArray, not in
// LyxChunkData.
template <class T> class LyxCameraBaseDataTemplate2 {
public:
    LyxCameraBaseDataTemplate2() = default;
    virtual ~LyxCameraBaseDataTemplate2() = default;

    // The new buffer is filled before the old one goes, so data may point into the current buffer,
    // and a failed allocation leaves the old bytes in place. Null or zero length empties the
    // record.
    void Assign(const T* data, std::uint64_t length)
    {
        if (data == nullptr || length == 0) {
            m_data.reset();
            m_length = 0;
            return;
        }
        auto copy = std::make_unique_for_overwrite<T[]>(length);
        std::memcpy(copy.get(), data, length * sizeof(T));
        m_data = std::move(copy);
        m_length = length;
    }

    std::unique_ptr<T[]> m_data;
    std::uint64_t m_length = 0;
};

// Holds the vector twice: m_shared keeps it alive and m_vector is the plain pointer used for
// access. Both must change together, or m_vector could point to a freed vector.
template <class T> class LyxVector {
public:
    LyxVector()
        : m_shared(std::make_shared<std::vector<T>>())
        , m_vector(m_shared.get())
    {
    }
    explicit LyxVector(std::shared_ptr<std::vector<T>> shared)
        : m_shared(std::move(shared))
        , m_vector(m_shared.get())
    {
    }
    virtual ~LyxVector() = default;

    std::shared_ptr<std::vector<T>> m_shared;
    std::vector<T>* m_vector;
};

template class LyxCameraBaseDataTemplate2<std::uint8_t>;
template class LyxVector<std::int32_t>;

LyxChunkData::LyxChunkData()
    : m_data(new LyxCameraBaseDataTemplate2<std::uint8_t>)
{
}

// Delegating first makes the record exist before Assign, and lets the destructor free it should
// Assign throw.
LyxChunkData::LyxChunkData(const std::uint8_t* data, std::uint64_t length)
    : LyxChunkData()
{
    m_data->Assign(data, length);
}

LyxChunkData::LyxChunkData(const LyxChunkData& other)
    : LyxChunkData()
{
    m_data->Assign(other.getData(), other.getLength());
}

LyxChunkData& LyxChunkData::operator=(const LyxChunkData& other)
{
    if (this != &other) {
        m_data->Assign(other.getData(), other.getLength());
    }
    return *this;
}

LyxChunkData::~LyxChunkData()
{
    delete m_data;
}

std::uint64_t LyxChunkData::getLength() const
{
    return m_data->m_length;
}
std::uint8_t* LyxChunkData::getData() const
{
    return m_data->m_data.get();
}

// Null data or zero length leaves the present bytes alone, whereas assigning an empty chunk clears
// them.
void LyxChunkData::setData(std::uint64_t length, const std::uint8_t* data)
{
    if (data != nullptr && length != 0) {
        m_data->Assign(data, length);
    }
}

// The index is not checked: it must lie from 0 to getLength() - 1, so an empty chunk has no valid
// one.
std::uint8_t& LyxChunkData::operator[](std::int32_t index)
{
    return m_data->m_data[index];
}
std::uint8_t LyxChunkData::operator[](std::int32_t index) const
{
    return m_data->m_data[index];
}

// Lengths are compared first so that memcmp covers the same count on both sides, and two empty
// chunks skip it because their data pointers are null.
bool LyxChunkData::operator==(const LyxChunkData& other) const
{
    // Chunk data are binary: every byte counts, zero bytes included.
    return getLength() == other.getLength()
        && (getLength() == 0 || std::memcmp(getData(), other.getData(), getLength()) == 0);
}

bool LyxChunkData::operator!=(const LyxChunkData& other) const
{
    return !(*this == other);
}

namespace {
// Target of the writable operator[] when the index is out of range, so such a write does not reach
// the array. One variable serves all arrays.
std::int32_t g_dummyValue = 0;
} // namespace

Lyx3DIntArray::Lyx3DIntArray()
    : m_vector(new LyxVector<std::int32_t>)
{
}

Lyx3DIntArray::Lyx3DIntArray(const std::int32_t* values, std::int32_t count)
    : Lyx3DIntArray()
{
    if (values != nullptr && count > 0) {
        m_vector->m_vector->assign(values, values + count);
    }
}

// Shares the other's vector; no values are copied.
Lyx3DIntArray::Lyx3DIntArray(const Lyx3DIntArray& other)
    : m_vector(new LyxVector<std::int32_t>(other.m_vector->m_shared))
{
}

Lyx3DIntArray& Lyx3DIntArray::operator=(const Lyx3DIntArray& other)
{
    if (this != &other) {
        m_vector->m_shared = other.m_vector->m_shared;
        // Must follow the new m_shared at once, since the line above may have freed the old
        // vector.
        m_vector->m_vector = m_vector->m_shared.get();
    }
    return *this;
}

Lyx3DIntArray::~Lyx3DIntArray()
{
    delete m_vector;
}

Lyx3DIntArray Lyx3DIntArray::DeepCopy() const
{
    Lyx3DIntArray copy;
    *copy.m_vector->m_vector = *m_vector->m_vector;
    return copy;
}

void Lyx3DIntArray::Append(std::int32_t value)
{
    m_vector->m_vector->push_back(value);
}

// The other array may be this one or share its vector. The count is therefore fixed before the
// first push: {1, 2} appended to itself gives {1, 2, 1, 2}, while testing the live size would
// never end.
void Lyx3DIntArray::Append(const Lyx3DIntArray& other)
{
    std::vector<std::int32_t>& mine = *m_vector->m_vector;
    const std::vector<std::int32_t>& theirs = *other.m_vector->m_vector;
    const std::size_t count = theirs.size();
    mine.reserve(mine.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        mine.push_back(theirs[i]);
    }
}

std::int32_t Lyx3DIntArray::Length() const
{
    return static_cast<std::int32_t>(m_vector->m_vector->size());
}
bool Lyx3DIntArray::IsValid(std::int32_t i) const
{
    return i >= 0 && i < Length();
}

void Lyx3DIntArray::Remove(std::int32_t i)
{
    if (IsValid(i)) {
        m_vector->m_vector->erase(m_vector->m_vector->begin() + i);
    }
}

void Lyx3DIntArray::Select(std::int32_t i, std::int32_t* value) const
{
    if (IsValid(i) && value != nullptr) {
        *value = (*m_vector->m_vector)[i];
    }
}

// The position must already exist, so Insert(Length(), value) does nothing and an empty array can
// only grow through Append or SetSize.
void Lyx3DIntArray::Insert(std::int32_t i, std::int32_t value)
{
    if (IsValid(i)) {
        m_vector->m_vector->insert(m_vector->m_vector->begin() + i, value);
    }
}

void Lyx3DIntArray::Replace(std::int32_t i, std::int32_t value)
{
    if (IsValid(i)) {
        (*m_vector->m_vector)[i] = value;
    }
}

void Lyx3DIntArray::Swap(std::int32_t i, std::int32_t j)
{
    if (IsValid(i) && IsValid(j)) {
        std::swap((*m_vector->m_vector)[i], (*m_vector->m_vector)[j]);
    }
}

void Lyx3DIntArray::Clear()
{
    m_vector->m_vector->clear();
    m_vector->m_vector->shrink_to_fit();
}

// Reading out of range gives 0, the same as a stored zero; IsValid tells them apart.
std::int32_t Lyx3DIntArray::operator[](std::int32_t i) const
{
    return IsValid(i) ? (*m_vector->m_vector)[i] : 0;
}
std::int32_t& Lyx3DIntArray::operator[](std::int32_t i)
{
    return IsValid(i) ? (*m_vector->m_vector)[i] : g_dummyValue;
}
// The pointer can go stale once this handle, or another sharing the vector, appends, inserts,
// resizes or clears.
std::int32_t* Lyx3DIntArray::Data() const
{
    return m_vector->m_vector->data();
}

// Growing adds zeros, shrinking cuts the tail, and a negative size is ignored.
void Lyx3DIntArray::SetSize(std::int32_t n)
{
    if (n >= 0) {
        m_vector->m_vector->reserve(static_cast<std::size_t>(n));
        m_vector->m_vector->resize(static_cast<std::size_t>(n));
    }
}

} // namespace LYXSDK
