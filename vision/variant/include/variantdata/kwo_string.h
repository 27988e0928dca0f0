// KwoString: the text value (UTF-16 over a Qt string), its codecs and its editing operations.
#pragma once

#include "variantdata/buffer.h"
#include "variantdata/kwo_char.h"

#include <memory>

class QString;
class KwoRegExp;

// The local 8-bit encodings that setLocalTextCodec chooses from: X(code, name looked up).
// Codes 11, 12 and 13 name families, not codecs: the lookup finds none for them.
#define KWO_TEXT_CODECS(X)                                                                                             \
    X(0, "Big5")                                                                                                       \
    X(1, "Big5-HKSCS")                                                                                                 \
    X(2, "CP949")                                                                                                      \
    X(3, "EUC-JP")                                                                                                     \
    X(4, "EUC-KR")                                                                                                     \
    X(5, "GB18030")                                                                                                    \
    X(6, "HP-ROMAN8")                                                                                                  \
    X(7, "IBM 850")                                                                                                    \
    X(8, "IBM 866")                                                                                                    \
    X(9, "IBM 874")                                                                                                    \
    X(10, "ISO 2022-JP")                                                                                               \
    X(11, "ISO 8859-1 to 10")                                                                                          \
    X(12, "ISO 8859-13 to 16")                                                                                         \
    X(13, "Iscii-Bng, Dev, Gjr, Knd, Mlm, Ori, Pnj, Tlg, and Tml")                                                     \
    X(14, "KOI8-R")                                                                                                    \
    X(15, "KOI8-U")                                                                                                    \
    X(16, "Macintosh")                                                                                                 \
    X(17, "Shift-JIS")                                                                                                 \
    X(18, "TIS-620")                                                                                                   \
    X(19, "TSCII")                                                                                                     \
    X(20, "UTF-8")                                                                                                     \
    X(21, "UTF-16")                                                                                                    \
    X(22, "UTF-16BE")                                                                                                  \
    X(23, "UTF-16LE")                                                                                                  \
    X(24, "UTF-32")                                                                                                    \
    X(25, "UTF-32BE")                                                                                                  \
    X(26, "UTF-32LE")

class VARIANTDATA_EXPORT KwoString {
public:
    enum KwoCaseSensitivity : int { CaseInsensitive = 0, CaseSensitive = 1 };
    enum KwoSplitBehavior : int { KeepEmptyParts = 0, SkipEmptyParts = 1 };
    // 0 the general format ('g'); any other code fixed point ('f').
    enum KwoConversionFormat : int { General = 0, Fixed = 1 };
    enum KwoEncoding : int {
#define KWO_ENCODING_CODE(code, name) Encoding##code = code,
        KWO_TEXT_CODECS(KWO_ENCODING_CODE)
#undef KWO_ENCODING_CODE
    };

    KwoString();
    KwoString(const KwoChar& c);
    KwoString(const KwoString& other);
    // UTF-8 up to the terminating zero; null gives the null string.
    KwoString(const char* utf8);
    // UTF-16 units; size -1 reads up to the terminating zero unit.
    KwoString(const unsigned short* unicode, int size = -1);
    // The bytes up to the first zero byte, as UTF-8.
    KwoString(const KwoBuffer& utf8);
    ~KwoString();
    KwoString& operator=(const KwoString& other);
    KwoString& operator=(const char* utf8);
    KwoString& operator=(const unsigned short* unicode);
    // A null buffer gives the null string.
    KwoString& operator=(const KwoBuffer& utf8);

    // Size -1 with a non-null pointer reads up to the terminating zero.
    KwoString& fromLatin1(const char* s, int size = -1);
    KwoString& fromLocal8Bit(const char* s, int size = -1);
    KwoString& fromUtf8(const char* s, int size = -1);
    KwoString& fromUtf16(const unsigned short* s, int size = -1);
    KwoBuffer toLatin1() const;
    KwoBuffer toLocal8Bit() const;
    KwoBuffer toUtf8() const;
    // The string's own zero-terminated units, valid until the string changes.
    const unsigned short* toUtf16() const;

    bool operator==(const KwoString& o) const;
    bool operator!=(const KwoString& o) const;
    bool operator!=(const char* utf8) const;
    bool operator!=(const KwoBuffer& utf8) const;

    int length();
    int size() const;
    bool isEmpty() const;
    bool isNull() const;
    // The position must be below the length; outside the text it gives the null character.
    KwoChar at(int i) const;

    KwoString arg(const KwoString& a, int fieldWidth = 0, const KwoChar& fill = KwoChar(' ')) const;
    KwoString arg(int a, int fieldWidth = 0, int base = 10, const KwoChar& fill = KwoChar(' ')) const;
    KwoString arg(unsigned int a, int fieldWidth = 0, int base = 10, const KwoChar& fill = KwoChar(' ')) const;
    KwoString arg(short a, int fieldWidth = 0, int base = 10, const KwoChar& fill = KwoChar(' ')) const;
    KwoString arg(unsigned short a, int fieldWidth = 0, int base = 10, const KwoChar& fill = KwoChar(' ')) const;
    KwoString arg(long a, int fieldWidth = 0, int base = 10, const KwoChar& fill = KwoChar(' ')) const;
    KwoString arg(unsigned long a, int fieldWidth = 0, int base = 10, const KwoChar& fill = KwoChar(' ')) const;
    KwoString arg(long long a, int fieldWidth = 0, int base = 10, const KwoChar& fill = KwoChar(' ')) const;
    KwoString arg(unsigned long long a, int fieldWidth = 0, int base = 10, const KwoChar& fill = KwoChar(' ')) const;
    KwoString arg(double a, int fieldWidth = 0, KwoConversionFormat format = General, int precision = -1,
        const KwoChar& fill = KwoChar(' ')) const;
    KwoString arg(char a, int fieldWidth = 0, const KwoChar& fill = KwoChar(' ')) const;
    // A null character is inserted as empty text.
    KwoString arg(const KwoChar& a, int fieldWidth = 0, const KwoChar& fill = KwoChar(' ')) const;

    bool contains(const KwoString& s, KwoCaseSensitivity cs = CaseSensitive) const;
    bool startsWith(const KwoString& s, KwoCaseSensitivity cs = CaseSensitive) const;
    bool endsWith(const KwoString& s, KwoCaseSensitivity cs = CaseSensitive) const;
    int indexOf(const KwoString& s, int from = 0, KwoCaseSensitivity cs = CaseSensitive) const;
    int lastIndexOf(const KwoString& s, int from = -1, KwoCaseSensitivity cs = CaseSensitive) const;
    // The expression forms record the match in the expression, whichever reference they get.
    bool contains(const KwoRegExp& rx) const;
    bool contains(KwoRegExp& rx) const;
    int indexOf(const KwoRegExp& rx, int from = 0) const;
    int indexOf(KwoRegExp& rx, int from = 0) const;
    int lastIndexOf(const KwoRegExp& rx, int from = -1) const;
    int lastIndexOf(KwoRegExp& rx, int from = -1) const;

    KwoString& insert(int i, const KwoString& s);
    KwoString& insert(int i, const char* utf8);
    KwoString& insert(int i, const KwoBuffer& utf8);
    KwoString& push_back(const KwoString& s);
    KwoString& push_front(const KwoString& s);
    KwoString& remove(int pos, int n);
    KwoString& remove(const KwoString& s, KwoCaseSensitivity cs = CaseSensitive);
    // Expression edits leave the expression's recorded match as it was.
    KwoString& remove(const KwoRegExp& rx);
    KwoString& replace(int pos, int n, const KwoString& after);
    KwoString& replace(const KwoString& before, const KwoString& after, KwoCaseSensitivity cs = CaseSensitive);
    // In the text a backslash and a digit 1 to 9 stand for that capture.
    KwoString& replace(const KwoRegExp& rx, const KwoString& after);
    KwoString& truncate(int n);
    void swap(KwoString& other);
    KwoString& setNum(int n, int base = 10);
    KwoString& setNum(unsigned short n, int base = 10);
    KwoString& setNum(short n, int base = 10);
    KwoString& setNum(unsigned int n, int base = 10);
    KwoString& setNum(long n, int base = 10);
    KwoString& setNum(unsigned long n, int base = 10);
    KwoString& setNum(long long n, int base = 10);
    KwoString& setNum(unsigned long long n, int base = 10);
    KwoString& setNum(float n, KwoConversionFormat format = General, int precision = 6);
    KwoString& setNum(double n, KwoConversionFormat format = General, int precision = 6);

    KwoString left(int n) const;
    KwoString right(int n) const;
    KwoString mid(int pos, int n = -1) const;
    KwoString repeated(int times) const;
    KwoString simplified() const;
    KwoString trimmed() const;
    KwoString toLower() const;
    KwoString toUpper() const;

    KwoStringArray split(
        const KwoChar& sep, KwoSplitBehavior behavior = KeepEmptyParts, KwoCaseSensitivity cs = CaseSensitive) const;
    KwoStringArray split(
        const KwoString& sep, KwoSplitBehavior behavior = KeepEmptyParts, KwoCaseSensitivity cs = CaseSensitive) const;
    KwoStringArray split(const KwoRegExp& rx, KwoSplitBehavior behavior = KeepEmptyParts) const;

    // Failure gives 0 and false in ok; base 0 takes the base from a 0x or 0 prefix.
    double toDouble(bool* ok = nullptr) const;
    float toFloat(bool* ok = nullptr) const;
    long toLong(bool* ok = nullptr, int base = 10) const;
    long long toLongLong(bool* ok = nullptr, int base = 10) const;
    unsigned int toUInt(bool* ok = nullptr, int base = 10) const;
    unsigned long toULong(bool* ok = nullptr, int base = 10) const;
    unsigned long long toULongLong(bool* ok = nullptr, int base = 10) const;
    unsigned short toUShort(bool* ok = nullptr, int base = 10) const;

    // Process-wide; a code above 26 changes nothing, a name without a codec restores the default.
    static void setLocalTextCodec(KwoEncoding code);

private:
    friend struct KwoInternal;
    explicit KwoString(const QString& text);
    std::unique_ptr<QString> d_;
};

class VARIANTDATA_EXPORT KwoStringArray {
    KWO_ARRAY_CONTRACT_WITH_INDEX(KwoStringArray, KwoString)
    // Unlike the other arrays, an index equal to the length appends.
    // First index at or after from (negative: counted from the end) holding exactly s; -1 when none.
    int indexOf(const KwoString& s, int from = 0) const;
    // An element counts when the whole of it matches; the expression keeps the last element's match.
    int indexOf(const KwoRegExp& rx, int from = 0) const;
    int indexOf(KwoRegExp& rx, int from = 0) const;
    // A null character joins without a separator.
    KwoString join(const KwoChar& sep) const;
    KwoString join(const KwoString& sep) const;
};
