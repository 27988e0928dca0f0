// KwoEnum: names, parallel numbers and a current position; and its list.
#include "variantdata/enum_value.h"

#include "list_array.h"

KwoEnumPrivate::~KwoEnumPrivate() = default;

KwoEnum::KwoEnum()
    : d_(std::make_unique<KwoEnumPrivate>())
{
}
// Delegating first makes d_ exist before the lists are stored. Their lengths are not compared, so
// the caller must keep names and numbers in step.
KwoEnum::KwoEnum(const KwoStringArray& names, const KwoNumberArray& numbers)
    : KwoEnum()
{
    d_->names = names;
    d_->numbers = numbers;
}
KwoEnum::KwoEnum(const KwoEnum& other)
    : d_(std::make_unique<KwoEnumPrivate>(*other.d_))
{
}
KwoEnum& KwoEnum::operator=(const KwoEnum& other)
{
    *d_ = *other.d_;
    return *this;
}
KwoEnum::~KwoEnum() = default;

// Stores the position unchecked. It is a place in the lists, not one of the enum's numbers.
void KwoEnum::setCurrentVal(int position)
{
    d_->current = position;
}
int KwoEnum::currentVal() const
{
    return d_->current;
}
int KwoEnum::setCurrentValStr(const KwoString& name)
{
    // The search result becomes the position whether or not the name was found, and the caller
    // gets the same value.
    d_->current = d_->names.indexOf(name, 0);
    return d_->current;
}
KwoString KwoEnum::currentValStr() const
{
    // Starts as an empty text, which is the answer if select writes nothing for the current
    // position.
    KwoString name("");
    d_->names.select(d_->current, &name);
    return name;
}
// Replaces both lists but keeps the current position, which from then on refers to the new lists;
// set it again if the order changed.
void KwoEnum::setEnumInf(const KwoNumberArray& numbers, const KwoStringArray& names)
{
    d_->numbers = numbers;
    d_->names = names;
}
void KwoEnum::getEnumStringList(KwoStringArray& out) const
{
    out = d_->names;
}
void KwoEnum::getEnumIndexList(KwoNumberArray& out) const
{
    out = d_->numbers;
}

KWO_DEFINE_LIST_ARRAY(KwoEnumArray, KwoEnum, false)
KWO_DEFINE_LIST_INDEX(KwoEnumArray, KwoEnum)
