// Preprocess elements and the chain that runs the enabled ones in order over an input.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_preprocessor.h"

// Applies a chain of preprocess elements to an image, a range image or a point cloud, feeding the
// result of each enabled element to the next. An element carries a parameter list whose last entry
// is its on/off flag, so the order of that list matters. The three exec overloads share one
// template and therefore treat ranges, disabled elements and failures alike. Handles assigned from
// one another share a single chain, so an edit through one shows in the other.
KwoPreprocessElement::KwoPreprocessElement(ElementType type)
    : type_(type)
{
}

bool KwoPreprocessElement::recognised() const
{
    // Types between the two ranges are not recognised; such an element reads as disabled and
    // ignores setEnabled().
    return (type_ >= FirstType && type_ <= LastType) || (type_ >= FirstExtendedType && type_ <= LastExtendedType);
}

// An element without parameters has no flag to read: it counts as not enabled.
bool KwoPreprocessElement::isEnabled() const
{
    if (!recognised() || params_.length() == 0)
        return false;
    KwoVariable last = params_[params_.length() - 1];
    KwoVariant v;
    last.getValue(&v);
    bool on = false;
    // Both the conversion and the value must be true, so a flag that cannot be read as a bool
    // counts as off.
    return v.toBool(&on) && on;
}

void KwoPreprocessElement::setEnabled(bool on)
{
    if (!recognised() || params_.length() == 0)
        return;
    KwoVariable last = params_[params_.length() - 1];
    last.setValue(KwoVariant(on));
}

bool KwoPreprocessElement::setParam(KwoVariableArray& params)
{
    const int n = params.length(), m = params_.length();
    // Equal lengths mean a full replacement by position: one differing type refuses the whole list
    // and leaves the old one untouched.
    if (n == m) {
        for (int i = 0; i < n; ++i)
            if (params[i].variableType() != params_[i].variableType())
                return false;
        params_ = params;
        return true;
    }
    // Other lengths mean a partial update by name and type. With five own parameters and two
    // given, at most two are replaced; a given one without a match is skipped and the result is
    // still true.
    for (int g = 0; g < n; ++g) {
        KwoVariable given = params[g];
        for (int i = 0; i < m; ++i) {
            KwoVariable own = params_[i];
            if (own.name() == given.name() && own.variableType() == given.variableType()) {
                params_.replace(i, given);
                break;
            }
        }
    }
    return true;
}

bool KwoPreprocessorPrivate::insert(int i, const KwoPreprocessElement& e)
{
    // The index must name an existing element, so i equal to count() is refused and an empty chain
    // accepts no insert.
    if (i < 0 || i >= count())
        return false;
    elements_.insert(i, e);
    return true;
}

bool KwoPreprocessorPrivate::removeAt(int i)
{
    if (i < 0 || i >= count())
        return false;
    elements_.removeAt(i);
    return true;
}

bool KwoPreprocessorPrivate::replace(int i, const KwoPreprocessElement& e)
{
    if (i < 0 || i >= count())
        return false;
    elements_[i] = e;
    return true;
}

bool KwoPreprocessorPrivate::select(int i, KwoPreprocessElement* out) const
{
    if (i < 0 || i >= count())
        return false;
    *out = elements_[i];
    return true;
}

bool KwoPreprocessorPrivate::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count())
        return false;
    elements_.move(from, to);
    return true;
}

// Every kind of input runs alike: disabled elements are skipped, and when no enabled element lies in
// the range the input passes through rather than an empty object being reported as the result.
template <class T> bool KwoPreprocessorPrivate::run(T& in, KwoShape& region, T& out, int first, int last)
{
    int enabled = 0;
    for (const KwoPreprocessElement& e : elements_)
        enabled += e.isEnabled() ? 1 : 0;
    // The count covers the whole chain and comes before the range check, so with everything
    // disabled even an out-of-range request succeeds and copies the input.
    if (enabled == 0) {
        out = in;
        return true;
    }
    // Negative bounds mean the ends of the chain. With four elements, (-1, -1) runs 0 to 3 and (2,
    // -1) runs 2 to 3, while (1, 9) is refused rather than clipped.
    const int start = first > 0 ? first : 0, end = last >= 0 ? last : count() - 1;
    if (start >= count() || end >= count() || end < start)
        return false;
    T work;
    T* current = &in;
    for (int i = start; i <= end; ++i) {
        if (!elements_[i].isEnabled())
            continue;
        // From the second enabled element on, current already points to work, so exec must cope
        // with input and output being the same object.
        if (elements_[i].exec(*current, region, work) != 0)
            return false;
        current = &work;
    }
    // The output is written only after the last element succeeded. If none in the range was
    // enabled, current still points to the input.
    out = *current;
    return true;
}

bool KwoPreprocessorPrivate::exec(KwoImage& in, KwoShape& region, KwoImage& out, int first, int last)
{
    return run(in, region, out, first, last);
}

bool KwoPreprocessorPrivate::exec(KwoRangeImage& in, KwoShape& region, KwoRangeImage& out, int first, int last)
{
    return run(in, region, out, first, last);
}

bool KwoPreprocessorPrivate::exec(KwoPointCloud& in, KwoShape& region, KwoPointCloud& out, int first, int last)
{
    return run(in, region, out, first, last);
}

KwoPreprocessor::KwoPreprocessor()
    : d_(std::make_shared<KwoPreprocessorPrivate>())
{
}

KwoPreprocessor& KwoPreprocessor::operator=(const KwoPreprocessor& other)
{
    // Only the pointer is copied: both handles now refer to the same chain, and the previous one
    // is freed if no other handle holds it.
    d_ = other.d_;
    return *this;
}

KwoPreprocessor::~KwoPreprocessor() = default;
