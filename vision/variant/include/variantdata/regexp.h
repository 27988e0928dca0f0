// KwoRegExp: the regular expression of string searches and validators, over Qt's QRegExp.
#pragma once

#include "variantdata/kwo_string.h"

#include <memory>

// Keeps a Qt QRegExp behind a unique_ptr, so including code needs only this forward declaration. A
// match call leaves its result in the object, and matchedLength, cap, capturedTexts and pos read
// it back, so they belong after the match they ask about and before the next one.
class QRegExp;

class VARIANTDATA_EXPORT KwoRegExp {
public:
    // All three are handed to Qt unchanged.
    enum KwoCaseSensitivity : int { CaseInsensitive = 0, CaseSensitive = 1 };
    // Renumbering a value here would select another syntax in Qt without a compile error.
    enum KwoPatternSyntax : int {
        RegExp = 0,
        Wildcard = 1,
        FixedString = 2,
        RegExp2 = 3,
        WildcardUnix = 4,
        W3CXmlSchema11 = 5,
    };
    enum KwoCaretMode : int { CaretAtZero = 0, CaretAtOffset = 1, CaretWontMatch = 2 };

    KwoRegExp();
    explicit KwoRegExp(
        const KwoString& pattern, KwoCaseSensitivity cs = CaseSensitive, KwoPatternSyntax syntax = RegExp);
    // This also leaves the class without a move constructor, so a copy starts from a
    // default-constructed object that is then assigned.
    KwoRegExp(const KwoRegExp&) = delete;
    KwoRegExp& operator=(const KwoRegExp& other);
    KwoRegExp& operator=(KwoRegExp&& other);
    ~KwoRegExp();

    // All three record the match.
    bool exactMatch(const KwoString& text);
    int indexIn(const KwoString& text, int offset = 0, KwoCaretMode caret = CaretAtZero);
    int lastIndexIn(const KwoString& text, int offset = -1, KwoCaretMode caret = CaretAtZero);

    int matchedLength() const;
    // Group 0 is the whole match: (\d+)-(\d+) on "12-34" gives cap(0) "12-34" and cap(1) "12".
    KwoString cap(int n = 0) const;
    KwoStringArray capturedTexts() const;
    int pos(int n = 0) const;
    int captureCount() const;

    KwoString pattern() const;
    void setPattern(const KwoString& pattern);
    KwoCaseSensitivity caseSensitivity() const;
    void setCaseSensitivity(KwoCaseSensitivity cs);
    KwoPatternSyntax patternSyntax() const;
    void setPatternSyntax(KwoPatternSyntax syntax);
    bool isMinimal() const;
    void setMinimal(bool minimal);
    bool isEmpty() const;
    bool isValid() const;
    KwoString errorString() const;

    void swap(KwoRegExp& other);
    bool operator==(const KwoRegExp& o) const;
    bool operator!=(const KwoRegExp& o) const;

private:
    friend struct KwoInternal;
    std::unique_ptr<QRegExp> d_;
};
