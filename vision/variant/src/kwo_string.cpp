// KwoString over QString: construction, codecs, placeholders, search, editing and number parsing.
#include "variantdata/kwo_string.h"

#include "list_array.h"
#include "variantdata/regexp.h"

#include <QRegExp>
#include <QStringList>
#include <QTextCodec>
#include <cstring>
#include <iterator>
#include <limits>

// The true argument lets insert() take an index equal to the length and append there. The texts
// are kept in a QStringList, so the searches, joins and splits below work on the list directly,
// without converting each element.
KWO_DEFINE_LIST_ARRAY(KwoStringArray, KwoString, true)
KWO_DEFINE_LIST_INDEX(KwoStringArray, KwoString)

namespace {

// Refers to the QString owned by the handle without copying it, so the result must not outlive the
// handle.
const QString& q(const KwoString& s)
{
    return KwoInternal::of(s);
}
// Returns a changeable expression even from a const handle, because a QRegExp search records its
// captures and match position in the object. A search through a const KwoRegExp therefore still
// updates the caller's match state.
QRegExp& rxOf(const KwoRegExp& rx)
{
    return KwoInternal::mut(rx);
}
QChar qc(const KwoChar& c)
{
    return QChar(c.unicode());
}
// Zero means case-insensitive and every other value case-sensitive.
Qt::CaseSensitivity qcs(int cs)
{
    return cs == 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
}
// Zero keeps empty parts and every other value drops them: "a,,b" split at "," gives three parts
// or two.
Qt::SplitBehavior qsb(int b)
{
    return b == 0 ? Qt::KeepEmptyParts : Qt::SkipEmptyParts;
}
// The choice changes what precision means: for 'g' it is the number of significant digits, for 'f'
// the number of decimals. 3.14159 with precision 3 gives 3.14 or 3.142.
char qfmt(int format)
{
    return format == 0 ? 'g' : 'f';
}

// A buffer's bytes up to its first zero byte, as UTF-8; a null buffer gives the null string.
QString fromBufferText(const KwoBuffer& b)
{
    const QByteArray& bytes = KwoInternal::of(b);
    // A buffer that is empty but not null is not caught here; it goes on and is decoded as zero
    // bytes.
    if (bytes.isNull())
        return QString();
    // The scan stops at the first zero byte or at the buffer's size, whichever comes first, so
    // "ab", a zero byte and "cd" give "ab".
    return QString::fromUtf8(bytes.constData(), static_cast<int>(qstrnlen(bytes.constData(), bytes.size())));
}

KwoStringArray toArray(const QStringList& parts)
{
    KwoStringArray out;
    KwoInternal::of(out).list = parts;
    return out;
}

// Just the name of each pair is kept, in list order. setLocalTextCodec() uses the encoding's
// number as the index, so the order of KWO_TEXT_CODECS must follow the KwoEncoding values.
constexpr const char* kCodecNames[] = {
#define KWO_CODEC_NAME(code, name) name,
    KWO_TEXT_CODECS(KWO_CODEC_NAME)
#undef KWO_CODEC_NAME
};

} // namespace

// A default string is null as well as empty, so isNull() tells it from a string set to "".
KwoString::KwoString()
    : d_(std::make_unique<QString>())
{
}
KwoString::KwoString(const QString& text)
    : d_(std::make_unique<QString>(text))
{
}
// A null character gives a text of length one that holds U+0000, not an empty text. arg() and
// join() treat a null character differently.
KwoString::KwoString(const KwoChar& c)
    : KwoString(QString(qc(c)))
{
}
KwoString::KwoString(const KwoString& other)
    : KwoString(*other.d_)
{
}
// Qt turns a null pointer into the null string, so no check is needed here.
KwoString::KwoString(const char* utf8)
    : KwoString(QString::fromUtf8(utf8))
{
}
// The null check comes first, so size plays no part for a null pointer. A size of -1 makes Qt read
// up to the terminating zero unit.
KwoString::KwoString(const unsigned short* unicode, int size)
    : KwoString(unicode == nullptr ? QString() : QString::fromUtf16(unicode, size))
{
}
KwoString::KwoString(const KwoBuffer& utf8)
    : KwoString(fromBufferText(utf8))
{
}
KwoString::~KwoString() = default;

KwoString& KwoString::operator=(const KwoString& other)
{
    *d_ = *other.d_;
    return *this;
}
KwoString& KwoString::operator=(const char* utf8)
{
    *d_ = QString::fromUtf8(utf8);
    return *this;
}
// No length is given, so the text must end with a zero unit; a null pointer gives the null string.
KwoString& KwoString::operator=(const unsigned short* unicode)
{
    *d_ = unicode == nullptr ? QString() : QString::fromUtf16(unicode);
    return *this;
}
KwoString& KwoString::operator=(const KwoBuffer& utf8)
{
    *d_ = fromBufferText(utf8);
    return *this;
}

// Unlike Qt's static functions of the same name, the from... members replace the text of this
// object and return it. A size of -1 reads up to the terminating zero.
KwoString& KwoString::fromLatin1(const char* s, int size)
{
    *d_ = QString::fromLatin1(s, size);
    return *this;
}
KwoString& KwoString::fromLocal8Bit(const char* s, int size)
{
    *d_ = QString::fromLocal8Bit(s, size);
    return *this;
}
KwoString& KwoString::fromUtf8(const char* s, int size)
{
    *d_ = QString::fromUtf8(s, size);
    return *this;
}
KwoString& KwoString::fromUtf16(const unsigned short* s, int size)
{
    *d_ = s == nullptr ? QString() : QString::fromUtf16(s, size);
    return *this;
}
// Lossy for characters outside Latin-1, so the text may not survive a round trip; toUtf8() keeps
// them.
KwoBuffer KwoString::toLatin1() const
{
    return KwoInternal::buf(d_->toLatin1());
}
// Uses the codec for the locale, which setLocalTextCodec() can change for the whole process.
KwoBuffer KwoString::toLocal8Bit() const
{
    return KwoInternal::buf(d_->toLocal8Bit());
}
KwoBuffer KwoString::toUtf8() const
{
    return KwoInternal::buf(d_->toUtf8());
}
// The pointer leads into this string's own storage, ends with a zero unit, and must not be used
// after the string is changed or destroyed.
const unsigned short* KwoString::toUtf16() const
{
    return d_->utf16();
}

// Qt treats a null and an empty text as equal, so use isNull() where the difference matters.
bool KwoString::operator==(const KwoString& o) const
{
    return *d_ == *o.d_;
}
bool KwoString::operator!=(const KwoString& o) const
{
    return *d_ != *o.d_;
}
bool KwoString::operator!=(const char* utf8) const
{
    return *d_ != QString::fromUtf8(utf8);
}
// The buffer is cut at its first zero byte before comparing, so bytes after it do not count as a
// difference.
bool KwoString::operator!=(const KwoBuffer& utf8) const
{
    return *d_ != fromBufferText(utf8);
}

// Not const, so code holding a const string must call size(), which gives the same number.
int KwoString::length()
{
    return d_->length();
}
// Counts UTF-16 units: a character above 0xFFFF, such as U+1F600, counts as two.
int KwoString::size() const
{
    return d_->size();
}
bool KwoString::isEmpty() const
{
    return d_->isEmpty();
}
bool KwoString::isNull() const
{
    return d_->isNull();
}
// Callers keep the position below the length; any other position gives the null character rather
// than a read outside the text (position 0 of an empty text is relied on to give it).
KwoChar KwoString::at(int i) const
{
    return i >= 0 && i < d_->size() ? KwoChar(d_->at(i).unicode()) : KwoChar();
}

// Qt fills the lowest-numbered marker left in the text and returns a new string: "%2-%1" with "a"
// gives "%2-a". In a chain of calls, a marker inside an inserted text is seen by the next call. A
// negative width aligns left.
KwoString KwoString::arg(const KwoString& a, int fieldWidth, const KwoChar& fill) const
{
    return KwoString(d_->arg(q(a), fieldWidth, qc(fill)));
}
// One overload per integer type, so a call with any of them matches exactly instead of being
// ambiguous. base sets the digits used: 255 in base 16 is written as ff.
#define KWO_STRING_INT_ARG(T)                                                                                          \
    KwoString KwoString::arg(T a, int fieldWidth, int base, const KwoChar& fill) const                                 \
    {                                                                                                                  \
        return KwoString(d_->arg(a, fieldWidth, base, qc(fill)));                                                      \
    }
KWO_STRING_INT_ARG(int)
KWO_STRING_INT_ARG(unsigned int)
KWO_STRING_INT_ARG(short)
KWO_STRING_INT_ARG(unsigned short)
KWO_STRING_INT_ARG(long)
KWO_STRING_INT_ARG(unsigned long)
KWO_STRING_INT_ARG(long long)
KWO_STRING_INT_ARG(unsigned long long)
#undef KWO_STRING_INT_ARG
KwoString KwoString::arg(double a, int fieldWidth, KwoConversionFormat format, int precision, const KwoChar& fill) const
{
    return KwoString(d_->arg(a, fieldWidth, qfmt(format), precision, qc(fill)));
}
KwoString KwoString::arg(char a, int fieldWidth, const KwoChar& fill) const
{
    return KwoString(d_->arg(QChar::fromLatin1(a), fieldWidth, qc(fill)));
}
KwoString KwoString::arg(const KwoChar& a, int fieldWidth, const KwoChar& fill) const
{
    // A null character is inserted as empty text, so the marker disappears instead of leaving
    // U+0000 in the result. The field width still pads it.
    const QString text = a.isNull() ? QString() : QString(qc(a));
    return KwoString(d_->arg(text, fieldWidth, qc(fill)));
}

bool KwoString::contains(const KwoString& s, KwoCaseSensitivity cs) const
{
    return d_->contains(q(s), qcs(cs));
}
bool KwoString::startsWith(const KwoString& s, KwoCaseSensitivity cs) const
{
    return d_->startsWith(q(s), qcs(cs));
}
bool KwoString::endsWith(const KwoString& s, KwoCaseSensitivity cs) const
{
    return d_->endsWith(q(s), qcs(cs));
}
// A negative start counts from the end, so -1 starts at the last character. The result is -1 when
// nothing matches.
int KwoString::indexOf(const KwoString& s, int from, KwoCaseSensitivity cs) const
{
    return d_->indexOf(q(s), from, qcs(cs));
}
int KwoString::lastIndexOf(const KwoString& s, int from, KwoCaseSensitivity cs) const
{
    return d_->lastIndexOf(q(s), from, qcs(cs));
}
// The const and non-const overloads behave alike: both reach the same record through rxOf(), so
// the captures can be read from rx afterwards.
bool KwoString::contains(const KwoRegExp& rx) const
{
    return d_->contains(rxOf(rx));
}
bool KwoString::contains(KwoRegExp& rx) const
{
    return d_->contains(rxOf(rx));
}
int KwoString::indexOf(const KwoRegExp& rx, int from) const
{
    return d_->indexOf(rxOf(rx), from);
}
int KwoString::indexOf(KwoRegExp& rx, int from) const
{
    return d_->indexOf(rxOf(rx), from);
}
int KwoString::lastIndexOf(const KwoRegExp& rx, int from) const
{
    return d_->lastIndexOf(rxOf(rx), from);
}
int KwoString::lastIndexOf(KwoRegExp& rx, int from) const
{
    return d_->lastIndexOf(rxOf(rx), from);
}

// Members that change the text and return this string.
#define KWO_STRING_EDIT(Sig, Call)                                                                                     \
    KwoString& KwoString::Sig                                                                                          \
    {                                                                                                                  \
        d_->Call;                                                                                                      \
        return *this;                                                                                                  \
    }
// Each expansion pastes a signature and a QString call; their commas sit inside parentheses and so
// do not split the macro arguments. Buffers follow the first-zero-byte rule of fromBufferText().
// The setNum forms replace the whole text: setNum(255, 16) leaves "ff".
KWO_STRING_EDIT(insert(int i, const KwoString& s), insert(i, q(s)))
KWO_STRING_EDIT(insert(int i, const char* utf8), insert(i, QString::fromUtf8(utf8)))
KWO_STRING_EDIT(insert(int i, const KwoBuffer& utf8), insert(i, fromBufferText(utf8)))
KWO_STRING_EDIT(push_back(const KwoString& s), push_back(q(s)))
KWO_STRING_EDIT(push_front(const KwoString& s), push_front(q(s)))
KWO_STRING_EDIT(remove(int pos, int n), remove(pos, n))
KWO_STRING_EDIT(remove(const KwoString& s, KwoCaseSensitivity cs), remove(q(s), qcs(cs)))
KWO_STRING_EDIT(remove(const KwoRegExp& rx), remove(static_cast<const QRegExp&>(rxOf(rx))))
KWO_STRING_EDIT(replace(int pos, int n, const KwoString& after), replace(pos, n, q(after)))
KWO_STRING_EDIT(replace(const KwoString& before, const KwoString& after, KwoCaseSensitivity cs),
    replace(q(before), q(after), qcs(cs)))
KWO_STRING_EDIT(
    replace(const KwoRegExp& rx, const KwoString& after), replace(static_cast<const QRegExp&>(rxOf(rx)), q(after)))
KWO_STRING_EDIT(truncate(int n), truncate(n))
KWO_STRING_EDIT(setNum(int n, int base), setNum(n, base))
KWO_STRING_EDIT(setNum(unsigned short n, int base), setNum(n, base))
KWO_STRING_EDIT(setNum(short n, int base), setNum(n, base))
KWO_STRING_EDIT(setNum(unsigned int n, int base), setNum(n, base))
KWO_STRING_EDIT(setNum(long n, int base), setNum(n, base))
KWO_STRING_EDIT(setNum(unsigned long n, int base), setNum(n, base))
KWO_STRING_EDIT(setNum(long long n, int base), setNum(static_cast<qlonglong>(n), base))
KWO_STRING_EDIT(setNum(unsigned long long n, int base), setNum(static_cast<qulonglong>(n), base))
KWO_STRING_EDIT(setNum(float n, KwoConversionFormat format, int precision), setNum(n, qfmt(format), precision))
KWO_STRING_EDIT(setNum(double n, KwoConversionFormat format, int precision), setNum(n, qfmt(format), precision))
#undef KWO_STRING_EDIT

void KwoString::swap(KwoString& other)
{
    // Exchanges the contents of the two QStrings without copying text; each handle keeps its own
    // record.
    d_->swap(*other.d_);
}

// A count that is negative or beyond the length gives the whole text, here and in right().
KwoString KwoString::left(int n) const
{
    return KwoString(d_->left(n));
}
KwoString KwoString::right(int n) const
{
    return KwoString(d_->right(n));
}
// A count of -1 runs to the end: "abc" from 1 gives "bc". A start beyond the end gives the null
// string.
KwoString KwoString::mid(int pos, int n) const
{
    return KwoString(d_->mid(pos, n));
}
KwoString KwoString::repeated(int times) const
{
    // Qt multiplies in int: a product past it wraps and the copy then runs off the new text.
    constexpr int kMaxChars = (std::numeric_limits<int>::max() - 64) / 2;
    // Dividing the limit keeps the test itself from overflowing, and times > 1 rules out division
    // by zero. The limit is 1073741791, so with 1000 repeats a text of 1073741 units passes and
    // one of 1073742 gives the null string.
    if (times > 1 && d_->size() > kMaxChars / times)
        return KwoString();
    // Zero or negative counts reach Qt, which returns an empty text.
    return KwoString(d_->repeated(times));
}
// Also reduces each inner run of whitespace to one space, so "  a   b " gives "a b"; trimmed()
// touches just the ends.
KwoString KwoString::simplified() const
{
    return KwoString(d_->simplified());
}
KwoString KwoString::trimmed() const
{
    return KwoString(d_->trimmed());
}
KwoString KwoString::toLower() const
{
    return KwoString(d_->toLower());
}
KwoString KwoString::toUpper() const
{
    return KwoString(d_->toUpper());
}

// A separator that does not occur gives one element holding the whole text.
KwoStringArray KwoString::split(const KwoChar& sep, KwoSplitBehavior behavior, KwoCaseSensitivity cs) const
{
    return toArray(d_->split(qc(sep), qsb(behavior), qcs(cs)));
}
KwoStringArray KwoString::split(const KwoString& sep, KwoSplitBehavior behavior, KwoCaseSensitivity cs) const
{
    return toArray(d_->split(q(sep), qsb(behavior), qcs(cs)));
}
KwoStringArray KwoString::split(const KwoRegExp& rx, KwoSplitBehavior behavior) const
{
    return toArray(d_->split(static_cast<const QRegExp&>(rxOf(rx)), qsb(behavior)));
}

// Parsing follows the C locale whatever the system setting, so "1.5" is read and "1,5" fails.
// Failure returns 0 and sets ok to false; ok may be null.
double KwoString::toDouble(bool* ok) const
{
    return d_->toDouble(ok);
}
float KwoString::toFloat(bool* ok) const
{
    return d_->toFloat(ok);
}
// Base 0 lets the prefix decide, so "0x1F" gives 31. A value out of range returns 0 with ok false,
// as in the other integer parsers.
long KwoString::toLong(bool* ok, int base) const
{
    return d_->toLong(ok, base);
}
long long KwoString::toLongLong(bool* ok, int base) const
{
    return d_->toLongLong(ok, base);
}
unsigned int KwoString::toUInt(bool* ok, int base) const
{
    return d_->toUInt(ok, base);
}
unsigned long KwoString::toULong(bool* ok, int base) const
{
    return d_->toULong(ok, base);
}
unsigned long long KwoString::toULongLong(bool* ok, int base) const
{
    return d_->toULongLong(ok, base);
}
// The range is checked, not wrapped: "65535" is read, while "65536" gives 0 and sets ok to false.
unsigned short KwoString::toUShort(bool* ok, int base) const
{
    return d_->toUShort(ok, base);
}

// Acts on the whole process, not on one string: later fromLocal8Bit() and toLocal8Bit() calls on
// other objects use the new codec too.
void KwoString::setLocalTextCodec(KwoEncoding code)
{
    const int i = static_cast<int>(code);
    // A number outside the table leaves the current codec in place.
    if (i < 0 || i >= static_cast<int>(std::size(kCodecNames)))
        return;
    // An unknown name gives no codec, and no codec puts the process back on the platform default.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName(kCodecNames[i]));
}

int KwoStringArray::indexOf(const KwoString& s, int from) const
{
    // Compares whole elements, not parts of them, and returns -1 if none is equal.
    return d_->list.indexOf(q(s), from);
}
int KwoStringArray::indexOf(const KwoRegExp& rx, int from) const
{
    // The expression must match an entire element, unlike KwoString::indexOf(), which finds a
    // match inside the text.
    return d_->list.indexOf(rxOf(rx), from);
}
int KwoStringArray::indexOf(KwoRegExp& rx, int from) const
{
    return d_->list.indexOf(rxOf(rx), from);
}
KwoString KwoStringArray::join(const KwoChar& sep) const
{
    // A null separator joins with nothing between the elements, so "a" and "b" give "ab" rather
    // than a text with U+0000 in the middle.
    return KwoInternal::str(sep.isNull() ? d_->list.join(QString()) : d_->list.join(qc(sep)));
}
KwoString KwoStringArray::join(const KwoString& sep) const
{
    return KwoInternal::str(d_->list.join(q(sep)));
}
