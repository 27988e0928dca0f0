// KwoChar: one UTF-16 code unit with the classification and case operations of Qt's character.
#pragma once

#include "variantdata/array_contract.h"

#include <memory>

// Queries answered by Qt's character for a unit or a code point: X(name, result type).
#define KWO_CHAR_QUERIES(X)                                                                                            \
    X(category, int)                                                                                                   \
    X(combiningClass, unsigned char)                                                                                   \
    X(decompositionTag, int)                                                                                           \
    X(digitValue, int)                                                                                                 \
    X(direction, int)                                                                                                  \
    X(hasMirrored, bool)                                                                                               \
    X(isDigit, bool)                                                                                                   \
    X(isHighSurrogate, bool)                                                                                           \
    X(isLetter, bool)                                                                                                  \
    X(isLetterOrNumber, bool)                                                                                          \
    X(isLowSurrogate, bool)                                                                                            \
    X(isLower, bool)                                                                                                   \
    X(isMark, bool)                                                                                                    \
    X(isNonCharacter, bool)                                                                                            \
    X(isNumber, bool)                                                                                                  \
    X(isPrint, bool)                                                                                                   \
    X(isPunct, bool)                                                                                                   \
    X(isSpace, bool)                                                                                                   \
    X(isSurrogate, bool)                                                                                               \
    X(isSymbol, bool)                                                                                                  \
    X(isTitleCase, bool)                                                                                               \
    X(isUpper, bool)                                                                                                   \
    X(script, int)                                                                                                     \
    X(unicodeVersion, int)

// Case mappings: a character for a unit, a code point for a code point.
#define KWO_CHAR_MAPPINGS(X) X(mirroredChar) X(toCaseFolded) X(toLower) X(toTitleCase) X(toUpper)

// Each object owns one 16-bit unit on the heap through d_, so a character above 0xffff takes two
// objects, a high and a low surrogate. The member queries see just this unit; the static forms
// take a whole code point.
class VARIANTDATA_EXPORT KwoChar {
public:
    // Handed to Qt unchanged.
    enum KwoSpecialCharacter : int {
        // The enum has a fixed int type and is unscoped, so its names are reached as KwoChar::Null
        // and convert to int without a cast.
        Null = 0x0000,
        Tabulation = 0x0009,
        LineFeed = 0x000a,
        CarriageReturn = 0x000d,
        Space = 0x0020,
        Nbsp = 0x00a0,
        SoftHyphen = 0x00ad,
        ReplacementCharacter = 0xfffd,
        ObjectReplacementCharacter = 0xfffc,
        ByteOrderMark = 0xfeff,
        ByteOrderSwapped = 0xfffe,
        ParagraphSeparator = 0x2029,
        LineSeparator = 0x2028,
        // Needs 21 bits, so no single unit can hold it: in UTF-16 it is the pair 0xdbff, 0xdfff.
        // Use it as a bound for the code point functions.
        LastValidCodePoint = 0x10ffff,
    };

    KwoChar();
    // The byte as Latin-1 (0 to 255).
    KwoChar(char c);
    KwoChar(unsigned char c);
    // In Qt's convention the cell is the low byte and the row the high byte: cell 0xac with row
    // 0x20 names 0x20ac. Swapping the arguments still compiles.
    KwoChar(unsigned char cell, unsigned char row);
    // The low 16 bits of the value.
    KwoChar(unsigned short u);
    KwoChar(short u);
    KwoChar(unsigned int u);
    // None of these constructors is explicit, so an int or a char converts silently wherever a
    // KwoChar is expected. A long matches no overload better than the others and is ambiguous;
    // cast it first.
    KwoChar(int u);
    KwoChar(KwoSpecialCharacter s);
    // Has to be written out because the unique_ptr member makes the implicit copy unavailable.
    // Declaring it also suppresses the implicit move, so std::move on a KwoChar still copies.
    KwoChar(const KwoChar& other);
    KwoChar& operator=(const KwoChar& other);
    ~KwoChar();

    // Latin-1 codes equal the first 256 code points, so byte 0xe9 means 0x00e9. Where char is
    // signed, that byte is -23 and must be widened as unsigned, or it would become 0xffe9.
    static KwoChar fromLatin1(char c);

#define KWO_CHAR_MEMBER_QUERY(name, R) R name() const;
    // Expands the shared list into const members, for example int category() const. The same list
    // is expanded again below for the static forms, so a new row needs two definitions.
    KWO_CHAR_QUERIES(KWO_CHAR_MEMBER_QUERY)
#undef KWO_CHAR_MEMBER_QUERY
#define KWO_CHAR_MEMBER_MAPPING(name) KwoChar name() const;
    KWO_CHAR_MAPPINGS(KWO_CHAR_MEMBER_MAPPING)
#undef KWO_CHAR_MEMBER_MAPPING
    // Causing 3, dual 1, right 2, anything else 0.
    int joining() const;
    unsigned char cell() const;
    unsigned char row() const;
    bool isNull() const;
    // The unit below 256, else 0.
    char toLatin1() const;
    unsigned short unicode() const;
    // Chosen on a non-const object even for plain reading. Writing through the reference changes
    // this character, and the reference must not outlive the object.
    unsigned short& unicode();
    // Qt's decomposition passed through the local 8-bit encoding (what it lacks is lost).
    KwoString decomposition() const;

// A code point argument reaches characters that one unit cannot express: 0x1f600 is classified as
// itself here, while its halves 0xd83d and 0xde00 are each just a surrogate to the member queries.
#define KWO_CHAR_STATIC_QUERY(name, R) static R name(unsigned int ucs4);
    KWO_CHAR_QUERIES(KWO_CHAR_STATIC_QUERY)
#undef KWO_CHAR_STATIC_QUERY
#define KWO_CHAR_STATIC_MAPPING(name) static unsigned int name(unsigned int ucs4);
    KWO_CHAR_MAPPINGS(KWO_CHAR_STATIC_MAPPING)
#undef KWO_CHAR_STATIC_MAPPING
    static int joining(unsigned int ucs4);
    static int currentUnicodeVersion();
    static KwoString decomposition(unsigned int ucs4);

    // Meaningful for 0x10000 to 0x10ffff. For 0x1f600, subtracting 0x10000 leaves 0xf600; its
    // upper ten bits, 0x3d, give 0xd83d, and its lower ten, 0x200, give the low half 0xde00.
    static unsigned short highSurrogate(unsigned int ucs4);
    static unsigned short lowSurrogate(unsigned int ucs4);
    // Reverses the split: 0x3d * 0x400 + 0x200 + 0x10000 is 0x1f600. Test the halves with
    // isHighSurrogate and isLowSurrogate first, since the arithmetic means nothing for other
    // units.
    static unsigned int surrogateToUcs4(unsigned short high, unsigned short low);
    static unsigned int surrogateToUcs4(const KwoChar& high, const KwoChar& low);
    static bool requiresSurrogates(unsigned int ucs4);

    bool operator==(const KwoChar& o) const;
    bool operator!=(const KwoChar& o) const;
    // Qt orders characters by unit number, not by language rules: 'Z' (0x5a) comes before 'a'
    // (0x61).
    bool operator<(const KwoChar& o) const;
    bool operator<=(const KwoChar& o) const;
    bool operator>(const KwoChar& o) const;
    bool operator>=(const KwoChar& o) const;

private:
    // Sole owner of the unit. Because the object holds a pointer, an array of KwoChar is not a
    // UTF-16 buffer and cannot be passed as one.
    std::unique_ptr<unsigned short> d_;
};
