// KwoBuffer: the Qt byte array's operations under their own names, and the buffer list.
#include "variantdata/buffer.h"

#include "list_array.h"

#include <QByteArray>
#include <limits>

namespace {
// The most bytes a Qt array can hold, less its header.
constexpr int kMaxBytes = std::numeric_limits<int>::max() - 64;

// Gives the Qt array inside a buffer as a reference, so passing a KwoBuffer to a Qt call below
// makes no extra copy.
const QByteArray& q(const KwoBuffer& b)
{
    return KwoInternal::of(b);
}
} // namespace

// Each buffer owns one heap-allocated QByteArray, and no constructor leaves d_ null. The other
// methods dereference d_ without a check, so a new constructor or a change to moving must keep
// this true.
KwoBuffer::KwoBuffer()
    : d_(std::make_unique<QByteArray>())
{
}
KwoBuffer::KwoBuffer(const QByteArray& bytes)
    : d_(std::make_unique<QByteArray>(bytes))
{
}
// Qt copies size bytes, zeros included. A negative size makes it measure the text up to its
// terminator instead, so data must then be zero-terminated.
KwoBuffer::KwoBuffer(const char* data, int size)
    : d_(std::make_unique<QByteArray>(data, size))
{
}
KwoBuffer::KwoBuffer(int size, char c)
    : d_(std::make_unique<QByteArray>(size, c))
{
}
// Qt shares the bytes between both arrays until one of them is written, so copying a large buffer
// is cheap.
KwoBuffer::KwoBuffer(const KwoBuffer& other)
    : KwoBuffer(*other.d_)
{
}
// Moving copies the array rather than taking the pointer. The source keeps its bytes and its
// non-null d_, so it can still be used afterwards.
KwoBuffer::KwoBuffer(KwoBuffer&& other)
    : KwoBuffer(*other.d_)
{
}
KwoBuffer::~KwoBuffer() = default;
KwoBuffer& KwoBuffer::operator=(const KwoBuffer& other)
{
    *d_ = *other.d_;
    return *this;
}
// As with move construction, the source is left unchanged, and assigning a buffer to itself does
// no harm.
KwoBuffer& KwoBuffer::operator=(KwoBuffer&& other)
{
    *d_ = *other.d_;
    return *this;
}
// Takes the text up to its first zero byte: assigning "ab\0cd" leaves 2 bytes. Binary data needs
// the constructor that takes a size.
KwoBuffer& KwoBuffer::operator=(const char* text)
{
    *d_ = text;
    return *this;
}
// Only the owning pointers change hands; no byte moves. A pointer obtained earlier from data()
// stays with its bytes, which now belong to the other buffer.
void KwoBuffer::swap(KwoBuffer& other)
{
    d_.swap(other.d_);
}

// Members that change the bytes and return this buffer.
#define KWO_BUFFER_EDIT(Sig, Call)                                                                                     \
    KwoBuffer& KwoBuffer::Sig                                                                                          \
    {                                                                                                                  \
        d_->Call;                                                                                                      \
        return *this;                                                                                                  \
    }
// Forms taking a bare C text stop at its terminator, while those with a length can carry zero
// bytes. Returning the buffer itself allows chaining: on an empty buffer, append("ab").append(3,
// 'x') gives "abxxx".
KWO_BUFFER_EDIT(append(const KwoBuffer& b), append(q(b)))
KWO_BUFFER_EDIT(append(int count, char c), append(count, c))
KWO_BUFFER_EDIT(append(const char* s), append(s))
KWO_BUFFER_EDIT(append(const char* s, int len), append(s, len))
KWO_BUFFER_EDIT(append(char c), append(c))
KWO_BUFFER_EDIT(operator+=(const KwoBuffer& b), append(q(b)))
KWO_BUFFER_EDIT(operator+=(const char* s), append(s))
KWO_BUFFER_EDIT(operator+=(char c), append(c))
KWO_BUFFER_EDIT(prepend(const KwoBuffer& b), prepend(q(b)))
KWO_BUFFER_EDIT(prepend(int count, char c), prepend(count, c))
KWO_BUFFER_EDIT(prepend(const char* s), prepend(s))
KWO_BUFFER_EDIT(prepend(const char* s, int len), prepend(s, len))
KWO_BUFFER_EDIT(prepend(char c), prepend(c))
KWO_BUFFER_EDIT(insert(int i, const KwoBuffer& b), insert(i, q(b)))
KWO_BUFFER_EDIT(insert(int i, int count, char c), insert(i, count, c))
KWO_BUFFER_EDIT(insert(int i, const char* s), insert(i, s))
KWO_BUFFER_EDIT(insert(int i, const char* s, int len), insert(i, s, len))
KWO_BUFFER_EDIT(insert(int i, char c), insert(i, c))
KWO_BUFFER_EDIT(remove(int pos, int len), remove(pos, len))
KWO_BUFFER_EDIT(replace(int pos, int len, const KwoBuffer& after), replace(pos, len, q(after)))
KWO_BUFFER_EDIT(replace(int pos, int len, const char* after, int alen), replace(pos, len, after, alen))
KWO_BUFFER_EDIT(replace(int pos, int len, const char* after), replace(pos, len, after))
KWO_BUFFER_EDIT(replace(char before, const char* after), replace(before, after))
KWO_BUFFER_EDIT(replace(char before, const KwoBuffer& after), replace(before, q(after)))
KWO_BUFFER_EDIT(replace(const char* before, const char* after), replace(before, after))
KWO_BUFFER_EDIT(
    replace(const char* before, int bsize, const char* after, int asize), replace(before, bsize, after, asize))
KWO_BUFFER_EDIT(replace(const KwoBuffer& before, const KwoBuffer& after), replace(q(before), q(after)))
KWO_BUFFER_EDIT(replace(const KwoBuffer& before, const char* after), replace(q(before), after))
KWO_BUFFER_EDIT(replace(const char* before, const KwoBuffer& after), replace(before, q(after)))
KWO_BUFFER_EDIT(replace(char before, char after), replace(before, after))
KWO_BUFFER_EDIT(fill(char c, int size), fill(c, size))
#undef KWO_BUFFER_EDIT

void KwoBuffer::push_back(const KwoBuffer& b)
{
    // The push members return nothing, so they cannot be chained as append and prepend can.
    d_->push_back(q(b));
}
void KwoBuffer::push_back(const char* s)
{
    d_->push_back(s);
}
void KwoBuffer::push_back(char c)
{
    d_->push_back(c);
}
void KwoBuffer::push_front(const KwoBuffer& b)
{
    d_->push_front(q(b));
}
void KwoBuffer::push_front(const char* s)
{
    d_->push_front(s);
}
void KwoBuffer::push_front(char c)
{
    d_->push_front(c);
}
// The argument is the number of bytes to drop from the end, whereas truncate takes the length to
// keep: on "hello", chop(1) leaves "hell" and truncate(1) leaves "h". Dropping more than there is
// empties the buffer.
void KwoBuffer::chop(int n)
{
    d_->chop(n);
}
// A position at or past the end changes nothing, so this never lengthens the buffer.
void KwoBuffer::truncate(int pos)
{
    d_->truncate(pos);
}
// Leaves a null array, so both isNull() and isEmpty() are true afterwards.
void KwoBuffer::clear()
{
    d_->clear();
}

int KwoBuffer::count() const
{
    return d_->count();
}
int KwoBuffer::length() const
{
    return d_->length();
}
int KwoBuffer::size() const
{
    return d_->size();
}
bool KwoBuffer::isEmpty() const
{
    return d_->isEmpty();
}
// Null is narrower than empty: a default buffer is both, but KwoBuffer("", 0) is empty without
// being null. Use isEmpty() to ask whether there are bytes.
bool KwoBuffer::isNull() const
{
    return d_->isNull();
}
int KwoBuffer::capacity() const
{
    return d_->capacity();
}
// Sets aside storage without changing size(), so the reserved bytes cannot be indexed yet.
void KwoBuffer::reserve(int size)
{
    d_->reserve(size);
}
// Bytes gained by growing are uninitialised and must be written before they are read. Shrinking
// drops bytes from the end.
void KwoBuffer::resize(int size)
{
    d_->resize(size);
}
void KwoBuffer::squeeze()
{
    d_->squeeze();
}

// Searches, each for a buffer, a C text and a byte; the FROM forms take a start position.
#define KWO_BUFFER_QUERY(R, name)                                                                                      \
    R KwoBuffer::name(const KwoBuffer& x) const                                                                        \
    {                                                                                                                  \
        return d_->name(q(x));                                                                                         \
    }                                                                                                                  \
    R KwoBuffer::name(const char* x) const                                                                             \
    {                                                                                                                  \
        return d_->name(x);                                                                                            \
    }                                                                                                                  \
    R KwoBuffer::name(char x) const                                                                                    \
    {                                                                                                                  \
        return d_->name(x);                                                                                            \
    }
// Both searches give -1 when nothing matches, and 0 is a match at the very start, so test the
// result against -1 rather than for truth. A negative start counts from the end: for lastIndexOf,
// -1 begins at the last byte.
#define KWO_BUFFER_QUERY_FROM(name)                                                                                    \
    int KwoBuffer::name(const KwoBuffer& x, int from) const                                                            \
    {                                                                                                                  \
        return d_->name(q(x), from);                                                                                   \
    }                                                                                                                  \
    int KwoBuffer::name(const char* x, int from) const                                                                 \
    {                                                                                                                  \
        return d_->name(x, from);                                                                                      \
    }                                                                                                                  \
    int KwoBuffer::name(char x, int from) const                                                                        \
    {                                                                                                                  \
        return d_->name(x, from);                                                                                      \
    }
// With an argument, count tallies occurrences, including overlapping ones: "aaa" holds "aa" 2
// times. Without an argument it is the length, 3.
KWO_BUFFER_QUERY(bool, contains)
KWO_BUFFER_QUERY(int, count)
KWO_BUFFER_QUERY(bool, startsWith)
KWO_BUFFER_QUERY(bool, endsWith)
KWO_BUFFER_QUERY_FROM(indexOf)
KWO_BUFFER_QUERY_FROM(lastIndexOf)
#undef KWO_BUFFER_QUERY
#undef KWO_BUFFER_QUERY_FROM

const char* KwoBuffer::constData() const
{
    // Reading through this pointer does not detach shared bytes. The pointer holds only until the
    // buffer is next changed or destroyed.
    return d_->constData();
}
char* KwoBuffer::data()
{
    // Qt detaches shared bytes first, so writing through the pointer leaves other copies of the
    // buffer as they were.
    return d_->data();
}
char* KwoBuffer::data() const
{
    // Const does not reach through the unique_ptr, so this also runs Qt's mutable data(). It may
    // detach and move the bytes, which can leave an earlier constData() pointer stale.
    return d_->data();
}
// Qt only asserts on a bad index, so the range is tested here. The result is a copy of the byte,
// and a zero can mean either a stored zero or an index outside the buffer.
char KwoBuffer::at(int i) const
{
    return i >= 0 && i < d_->size() ? d_->at(i) : '\0';
}
// Outside the range this gives a space where at() gives a zero byte: for "ab", at(2) is '\0' but
// [2] is ' '.
char KwoBuffer::operator[](int i) const
{
    return i >= 0 && i < d_->size() ? d_->at(i) : ' ';
}
char KwoBuffer::operator[](unsigned int i) const
{
    // The unsigned form answers a zero byte for an empty buffer and a space past the end of a
    // non-empty one.
    if (d_->isEmpty())
        return '\0';
    // Comparing as unsigned keeps a huge index from turning negative. The cast to int comes after
    // the test, when the index is known to be below size().
    return i < static_cast<unsigned int>(d_->size()) ? d_->at(static_cast<int>(i)) : ' ';
}

KwoBuffer KwoBuffer::left(int len) const
{
    return KwoBuffer(d_->left(len));
}
KwoBuffer KwoBuffer::right(int len) const
{
    return KwoBuffer(d_->right(len));
}
// A len of -1 takes everything from pos on, and a pos past the end gives an empty buffer. From
// "hello", mid(1, 3) is "ell".
KwoBuffer KwoBuffer::mid(int pos, int len) const
{
    return KwoBuffer(d_->mid(pos, len));
}
// Pads on the right up to width; longer content is cut only when truncate is set. With fill '.',
// "abc" at width 5 becomes "abc..", and at width 2 with truncate it becomes "ab".
KwoBuffer KwoBuffer::leftJustified(int width, char fill, bool truncate) const
{
    return KwoBuffer(d_->leftJustified(width, fill, truncate));
}
KwoBuffer KwoBuffer::rightJustified(int width, char fill, bool truncate) const
{
    return KwoBuffer(d_->rightJustified(width, fill, truncate));
}
// Dividing the limit instead of multiplying the size keeps the test itself from overflowing: for 3
// times, the largest accepted size is 2147483583 / 3 = 715827861 bytes. Testing times > 1 first
// also avoids dividing by zero; Qt answers zero or negative counts with an empty array.
KwoBuffer KwoBuffer::repeated(int times) const
{
    // Qt multiplies in int: a product past it wraps and the copy then runs off the new array.
    if (times > 1 && d_->size() > kMaxBytes / times)
        return KwoBuffer();
    return KwoBuffer(d_->repeated(times));
}
// Besides trimming both ends, this turns each inner run of whitespace into one space; trimmed()
// leaves the inside alone.
KwoBuffer KwoBuffer::simplified() const
{
    return KwoBuffer(d_->simplified());
}
KwoBuffer KwoBuffer::trimmed() const
{
    return KwoBuffer(d_->trimmed());
}
KwoBuffer KwoBuffer::toLower() const
{
    return KwoBuffer(d_->toLower());
}
KwoBuffer KwoBuffer::toUpper() const
{
    return KwoBuffer(d_->toUpper());
}
KwoBuffer KwoBuffer::toBase64() const
{
    return KwoBuffer(d_->toBase64());
}
// The option crosses over by its number alone, so the values of KwoBase64Option must stay equal to
// Qt's flags.
KwoBuffer KwoBuffer::toBase64(KwoBase64Option options) const
{
    return KwoBuffer(d_->toBase64(QByteArray::Base64Options(static_cast<int>(options))));
}
// Bytes in exclude stay as they are, and bytes in include are encoded even where Qt would normally
// leave them.
KwoBuffer KwoBuffer::toPercentEncoding(const KwoBuffer& exclude, const KwoBuffer& include, char percent) const
{
    return KwoBuffer(d_->toPercentEncoding(q(exclude), q(include), percent));
}
// A failed conversion returns 0, which is also a valid number, so only ok tells them apart.
// "40000" fails because it does not fit a short. Passing null for ok is allowed.
short KwoBuffer::toShort(bool* ok, int base) const
{
    return d_->toShort(ok, base);
}

KwoBuffer KwoBuffer::fromBase64(const KwoBuffer& base64)
{
    return KwoBuffer(QByteArray::fromBase64(q(base64)));
}
KwoBuffer KwoBuffer::fromBase64(const KwoBuffer& base64, KwoBase64Option options)
{
    return KwoBuffer(QByteArray::fromBase64(q(base64), QByteArray::Base64Options(static_cast<int>(options))));
}
// Qt skips characters that are not hex digits, so "4b 57" gives the two bytes of "KW" and bad
// input brings no error.
KwoBuffer KwoBuffer::fromHex(const KwoBuffer& hex)
{
    return KwoBuffer(QByteArray::fromHex(q(hex)));
}
KwoBuffer KwoBuffer::fromPercentEncoding(const KwoBuffer& input, char percent)
{
    return KwoBuffer(QByteArray::fromPercentEncoding(q(input), percent));
}
// No bytes are copied: the buffer, and copies sharing its array, point into the caller's memory,
// which must stay alive and unchanged as long as they use it. An edit makes Qt copy the bytes
// first. They need not end in a zero, so constData() may not be usable as C text.
KwoBuffer KwoBuffer::fromRawData(const char* data, int size)
{
    // Qt would keep a negative size as the array's length.
    if (size < 0)
        return KwoBuffer();
    return KwoBuffer(QByteArray::fromRawData(data, size));
}
KwoBuffer& KwoBuffer::setRawData(const char* data, unsigned int size)
{
    // Sizes past an int would be stored negative; the buffer keeps what it held.
    if (size > static_cast<unsigned int>(std::numeric_limits<int>::max()))
        return *this;
    // As with fromRawData, the array refers to the caller's memory, which must outlive that use.
    d_->setRawData(data, size);
    return *this;
}
// The answer is fixed and depends neither on the bytes held nor on the host.
KwoBuffer::KwoMemorySequence KwoBuffer::memorySequence()
{
    return LittleEndian;
}

KWO_DEFINE_LIST_ARRAY(KwoBufferArray, KwoBuffer, false)
KWO_DEFINE_LIST_INDEX(KwoBufferArray, KwoBuffer)

KwoBuffer KwoBufferArray::join() const
{
    // Appends the elements in list order with nothing between them: "ab", an empty buffer and "c"
    // give "abc". An empty list gives an empty buffer.
    QByteArray all;
    for (const KwoBuffer& b : d_->list)
        all.append(q(b));
    return KwoInternal::buf(all);
}
