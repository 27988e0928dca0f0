// KwoRegExp: every operation forwarded to QRegExp, whose match state the searches record.
#include "variantdata/regexp.h"

#include "internal.h"

#include <QRegExp>
#include <QStringList>

namespace {
// The result is a reference, so it must not be kept longer than the string it came from.
const QString& q(const KwoString& s)
{
    return KwoInternal::of(s);
}
} // namespace

KwoRegExp::KwoRegExp()
    : d_(std::make_unique<QRegExp>())
{
}
// A case value other than CaseInsensitive counts as case sensitive. The syntax is cast by number,
// so KwoPatternSyntax has to keep the same values as QRegExp::PatternSyntax.
KwoRegExp::KwoRegExp(const KwoString& pattern, KwoCaseSensitivity cs, KwoPatternSyntax syntax)
    : d_(std::make_unique<QRegExp>(q(pattern), cs == CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive,
        static_cast<QRegExp::PatternSyntax>(syntax)))
{
}
KwoRegExp& KwoRegExp::operator=(const KwoRegExp& other)
{
    *d_ = *other.d_;
    return *this;
}
// Assigns by copying, so the source keeps its QRegExp and remains usable; the other methods
// dereference d_ without a test.
KwoRegExp& KwoRegExp::operator=(KwoRegExp&& other)
{
    *d_ = *other.d_;
    return *this;
}
KwoRegExp::~KwoRegExp() = default;

// The whole text has to match: a+ fails on "baa" here, while indexIn finds it at position 1.
bool KwoRegExp::exactMatch(const KwoString& text)
{
    return d_->exactMatch(q(text));
}
// Gives the position of the match, or -1 for none. The caret mode is cast by number, so its values
// must agree with QRegExp::CaretMode.
int KwoRegExp::indexIn(const KwoString& text, int offset, KwoCaretMode caret)
{
    return d_->indexIn(q(text), offset, static_cast<QRegExp::CaretMode>(caret));
}
int KwoRegExp::lastIndexIn(const KwoString& text, int offset, KwoCaretMode caret)
{
    return d_->lastIndexIn(q(text), offset, static_cast<QRegExp::CaretMode>(caret));
}

// Refers to the latest match attempt on this object, as cap, capturedTexts and pos do, so another
// search replaces the answer.
int KwoRegExp::matchedLength() const
{
    return d_->matchedLength();
}
KwoString KwoRegExp::cap(int n) const
{
    return KwoInternal::str(d_->cap(n));
}
KwoStringArray KwoRegExp::capturedTexts() const
{
    // Entry n equals cap(n), and entry 0 is the whole match: (\d+)x on "12x" gives "12x", then
    // "12".
    KwoStringArray out;
    for (const QString& s : d_->capturedTexts())
        out.push_back(KwoInternal::str(s));
    return out;
}
int KwoRegExp::pos(int n) const
{
    return d_->pos(n);
}
int KwoRegExp::captureCount() const
{
    return d_->captureCount();
}

KwoString KwoRegExp::pattern() const
{
    return KwoInternal::str(d_->pattern());
}
void KwoRegExp::setPattern(const KwoString& pattern)
{
    d_->setPattern(q(pattern));
}
KwoRegExp::KwoCaseSensitivity KwoRegExp::caseSensitivity() const
{
    return d_->caseSensitivity() == Qt::CaseInsensitive ? CaseInsensitive : CaseSensitive;
}
void KwoRegExp::setCaseSensitivity(KwoCaseSensitivity cs)
{
    d_->setCaseSensitivity(cs == CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}
KwoRegExp::KwoPatternSyntax KwoRegExp::patternSyntax() const
{
    return static_cast<KwoPatternSyntax>(d_->patternSyntax());
}
void KwoRegExp::setPatternSyntax(KwoPatternSyntax syntax)
{
    d_->setPatternSyntax(static_cast<QRegExp::PatternSyntax>(syntax));
}
bool KwoRegExp::isMinimal() const
{
    return d_->isMinimal();
}
void KwoRegExp::setMinimal(bool minimal)
{
    d_->setMinimal(minimal);
}
bool KwoRegExp::isEmpty() const
{
    return d_->isEmpty();
}
bool KwoRegExp::isValid() const
{
    return d_->isValid();
}
KwoString KwoRegExp::errorString() const
{
    return KwoInternal::str(d_->errorString());
}

// Exchanges the contents of the two QRegExp objects; each wrapper keeps its own pointer.
void KwoRegExp::swap(KwoRegExp& other)
{
    d_->swap(*other.d_);
}
// Compares the expressions and their settings; the results of earlier searches play no part.
bool KwoRegExp::operator==(const KwoRegExp& o) const
{
    return *d_ == *o.d_;
}
bool KwoRegExp::operator!=(const KwoRegExp& o) const
{
    return *d_ != *o.d_;
}
