// KwoVariableArray: a list of variable handles shared between copies until one of them changes.
#include "visionbasics/kwo_variable.h"

// Copies share one list through the shared pointer d_, and a null d_ stands for the empty list.
// Changes to elements go through detach, which first gives this object a list of its own, so other
// copies keep what they had. The elements are handles: even separate lists still lead to the same
// variables.
KwoVariableArray::KwoVariableArray() = default;
KwoVariableArray::KwoVariableArray(const KwoVariableArray& other)
    : d_(other.d_)
{
}
KwoVariableArray& KwoVariableArray::operator=(const KwoVariableArray& other)
{
    if (d_ != other.d_)
        d_ = other.d_;
    return *this;
}
KwoVariableArray::~KwoVariableArray() = default;

KwoVariableArray::List& KwoVariableArray::detach()
{
    // A null d_ becomes a new empty list. Copying a shared one copies handles only, so a value set
    // through an element still shows in the other lists.
    if (!d_)
        d_ = std::make_shared<List>();
    else if (d_.use_count() > 1)
        d_ = std::make_shared<List>(*d_);
    return *d_;
}

int KwoVariableArray::length() const
{
    return d_ ? static_cast<int>(d_->size()) : 0;
}
void KwoVariableArray::push_back(const KwoVariable& v)
{
    detach().push_back(v);
}
void KwoVariableArray::push_back(const KwoVariableArray& other)
{
    const List copy = other.d_ ? *other.d_ : List(); // other may be this list
    List& list = detach();
    list.insert(list.end(), copy.begin(), copy.end());
}
bool KwoVariableArray::removeAt(int i)
{
    if (!inRange(i))
        return false;
    List& list = detach();
    list.erase(list.begin() + i);
    return true;
}
bool KwoVariableArray::select(int i, KwoVariable* out) const
{
    if (out == nullptr || !inRange(i))
        return false;
    *out = (*d_)[i];
    return true;
}
bool KwoVariableArray::replace(int i, const KwoVariable& v)
{
    if (!inRange(i))
        return false;
    // The same variable is already at i, so a shared list need not be copied.
    if ((*d_)[i].d_ptr() == v.d_ptr())
        return true;
    detach()[i] = v;
    return true;
}
bool KwoVariableArray::insert(int i, const KwoVariable& v)
{
    // i must name an existing element: with 3 elements, 3 fails. Appending, or filling an empty
    // list, takes push_back.
    if (!inRange(i))
        return false;
    List& list = detach();
    list.insert(list.begin() + i, v);
    return true;
}
void KwoVariableArray::clear()
{
    // Gives up this object's share only; other copies keep their elements.
    d_.reset();
}
bool KwoVariableArray::swap(int i, int j)
{
    if (!inRange(i) || !inRange(j))
        return false;
    List& list = detach();
    std::swap(list[i], list[j]);
    return true;
}
KwoVariable KwoVariableArray::operator[](int i) const
{
    // Outside the list: a new variable of no type, as a default handle is.
    return inRange(i) ? (*d_)[i] : KwoVariable();
}
