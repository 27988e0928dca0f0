// KwoChar: one UTF-16 unit answered by Qt's character, with the surrogate arithmetic.
#include "variantdata/kwo_char.h"

#include "variantdata/kwo_string.h"

#include <QChar>
#include <QString>

namespace {

// Wider values wrap instead of being refused: just the low sixteen bits stay, so 0x1F600 becomes
// 0xF600.
unsigned short low16(unsigned int v)
{
    return static_cast<unsigned short>(v & 0xFFFFu);
}

// The codes are fixed here and differ from the values of Qt's own enum, so a plain cast of the
// joining type would return other numbers.
int joiningCode(QChar::JoiningType t)
{
    switch (t) {
    case QChar::Joining_Causing:
        return 3;
    case QChar::Joining_Dual:
        return 1;
    case QChar::Joining_Right:
        return 2;
    // Left-joining and transparent characters land here together with non-joining ones, so a
    // result of 0 does not tell them apart.
    default:
        return 0;
    }
}

// The decomposition goes through the local 8-bit encoding, as the text constructor expects bytes.
KwoString decomposed(const QString& text)
{
    // The byte array is a temporary that lives to the end of this statement, which is long enough
    // because the constructor builds its own QString from the bytes.
    return KwoString(text.toLocal8Bit().constData());
}

} // namespace

// A default character holds U+0000, the value isNull() tests for.
KwoChar::KwoChar()
    : d_(std::make_unique<unsigned short>(0))
{
}
// Going through unsigned char stops sign extension: where char is signed, the byte 0xE9 would
// otherwise become 0xFFE9 instead of 0x00E9.
KwoChar::KwoChar(char c)
    : d_(std::make_unique<unsigned short>(static_cast<unsigned char>(c)))
{
}
KwoChar::KwoChar(unsigned char c)
    : d_(std::make_unique<unsigned short>(c))
{
}
// The low byte comes first in the parameter list: cell 0x34 and row 0x12 give 0x1234. cell() and
// row() take the unit apart again.
KwoChar::KwoChar(unsigned char cell, unsigned char row)
    : d_(std::make_unique<unsigned short>(static_cast<unsigned short>(row * 256 + cell)))
{
}
KwoChar::KwoChar(unsigned short u)
    : d_(std::make_unique<unsigned short>(u))
{
}
// The bits are kept, so -1 becomes 0xFFFF.
KwoChar::KwoChar(short u)
    : d_(std::make_unique<unsigned short>(static_cast<unsigned short>(u)))
{
}
KwoChar::KwoChar(unsigned int u)
    : d_(std::make_unique<unsigned short>(low16(u)))
{
}
// A negative value is first reduced modulo 2^32 and then cut to sixteen bits, so -1 ends as
// 0xFFFF.
KwoChar::KwoChar(int u)
    : d_(std::make_unique<unsigned short>(low16(static_cast<unsigned int>(u))))
{
}
KwoChar::KwoChar(KwoSpecialCharacter s)
    : KwoChar(static_cast<int>(s))
{
}
KwoChar::KwoChar(const KwoChar& other)
    : d_(std::make_unique<unsigned short>(*other.d_))
{
}
// Writes into the unit this object already owns, so a reference taken earlier from unicode() stays
// valid and sees the new value.
KwoChar& KwoChar::operator=(const KwoChar& other)
{
    *d_ = *other.d_;
    return *this;
}
KwoChar::~KwoChar() = default;

KwoChar KwoChar::fromLatin1(char c)
{
    return KwoChar(c);
}

// The member form sees one unit, so half of a surrogate pair is classified as a surrogate. The
// static form below takes a whole code point and can answer for values above 0xFFFF.
#define KWO_CHAR_MEMBER_QUERY(name, R)                                                                                 \
    R KwoChar::name() const                                                                                            \
    {                                                                                                                  \
        return static_cast<R>(QChar(*d_).name());                                                                      \
    }
// The same lists are expanded once for members and once for statics, so a name added to a list
// needs both a QChar member and a static QChar overload taking a code point.
KWO_CHAR_QUERIES(KWO_CHAR_MEMBER_QUERY)
#undef KWO_CHAR_MEMBER_QUERY
#define KWO_CHAR_MEMBER_MAPPING(name)                                                                                  \
    KwoChar KwoChar::name() const                                                                                      \
    {                                                                                                                  \
        return KwoChar(QChar(*d_).name().unicode());                                                                   \
    }
KWO_CHAR_MAPPINGS(KWO_CHAR_MEMBER_MAPPING)
#undef KWO_CHAR_MEMBER_MAPPING
#define KWO_CHAR_STATIC_QUERY(name, R)                                                                                 \
    R KwoChar::name(unsigned int ucs4)                                                                                 \
    {                                                                                                                  \
        return static_cast<R>(QChar::name(ucs4));                                                                      \
    }
KWO_CHAR_QUERIES(KWO_CHAR_STATIC_QUERY)
#undef KWO_CHAR_STATIC_QUERY
#define KWO_CHAR_STATIC_MAPPING(name)                                                                                  \
    unsigned int KwoChar::name(unsigned int ucs4)                                                                      \
    {                                                                                                                  \
        return QChar::name(ucs4);                                                                                      \
    }
KWO_CHAR_MAPPINGS(KWO_CHAR_STATIC_MAPPING)
#undef KWO_CHAR_STATIC_MAPPING

int KwoChar::joining() const
{
    return joiningCode(QChar(*d_).joiningType());
}
int KwoChar::joining(unsigned int ucs4)
{
    return joiningCode(QChar::joiningType(ucs4));
}
int KwoChar::currentUnicodeVersion()
{
    return static_cast<int>(QChar::currentUnicodeVersion());
}
unsigned char KwoChar::cell() const
{
    return static_cast<unsigned char>(*d_ & 0xFF);
}
unsigned char KwoChar::row() const
{
    return static_cast<unsigned char>(*d_ >> 8);
}
bool KwoChar::isNull() const
{
    return *d_ == 0;
}
char KwoChar::toLatin1() const
{
    // Units from 256 up have no Latin-1 byte and give '\0', the same result as the null character:
    // 0x20AC gives '\0', while 0xE9 gives the byte 0xE9.
    return *d_ < 256 ? static_cast<char>(*d_) : '\0';
}
unsigned short KwoChar::unicode() const
{
    return *d_;
}
// Hands out the stored unit itself: a write through the reference changes this character, and the
// reference must not outlive it.
unsigned short& KwoChar::unicode()
{
    return *d_;
}
KwoString KwoChar::decomposition() const
{
    return decomposed(QChar(*d_).decomposition());
}
KwoString KwoChar::decomposition(unsigned int ucs4)
{
    return decomposed(QChar::decomposition(ucs4));
}

unsigned short KwoChar::highSurrogate(unsigned int ucs4)
{
    // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset after the shift. For 0x1F600
    // the shift gives 0x7D and the result is 0xD83D. The value must need surrogates; this is not
    // checked.
    return low16((ucs4 >> 10) + 0xD7C0u);
}
unsigned short KwoChar::lowSurrogate(unsigned int ucs4)
{
    // The low ten bits select the second unit: 0x1F600 leaves 0x200, giving 0xDE00.
    return low16((ucs4 & 0x3FFu) + 0xDC00u);
}
unsigned int KwoChar::surrogateToUcs4(unsigned short high, unsigned short low)
{
    // The constant joins both surrogate bases and the 0x10000 offset: (0xD800 << 10) + 0xDC00 -
    // 0x10000. So 0xD83D and 0xDE00 give 0x1F600. The units are not checked to be a real pair.
    return (static_cast<unsigned int>(high) << 10) + low - 0x35FDC00u;
}
unsigned int KwoChar::surrogateToUcs4(const KwoChar& high, const KwoChar& low)
{
    return surrogateToUcs4(*high.d_, *low.d_);
}
bool KwoChar::requiresSurrogates(unsigned int ucs4)
{
    return ucs4 >= 0x10000u;
}

// Comparisons go by the numeric value of the unit, with no locale or case rules.
bool KwoChar::operator==(const KwoChar& o) const
{
    return *d_ == *o.d_;
}
bool KwoChar::operator!=(const KwoChar& o) const
{
    return *d_ != *o.d_;
}
bool KwoChar::operator<(const KwoChar& o) const
{
    return *d_ < *o.d_;
}
bool KwoChar::operator<=(const KwoChar& o) const
{
    return *d_ <= *o.d_;
}
bool KwoChar::operator>(const KwoChar& o) const
{
    return *d_ > *o.d_;
}
bool KwoChar::operator>=(const KwoChar& o) const
{
    return *d_ >= *o.d_;
}
