// LyxString and the array family over their heap records.
#include <LYXSDK/LyxTypes.h>
#include <cstring>
#include <string>
#include <vector>

namespace LYXSDK {

// The heap record behind a LyxString. Each string owns exactly one from construction to
// destruction and never shares or gives it away, so the other methods use m_private without a null
// check.
class LyxStringPrivate {
public:
    std::string text;
};

namespace {
// Turns null into an empty text, since building a std::string from a null pointer is undefined.
// The result is an independent copy, which the assigning and appending methods below rely on.
std::string TextOf(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}
} // namespace

LyxString::LyxString()
    : m_private(new LyxStringPrivate)
{
}
// Copies the text into a new record. Sharing the pointer would make both destructors delete the
// same record.
LyxString::LyxString(const LyxString& other)
    : m_private(new LyxStringPrivate { other.m_private->text })
{
}
// The second argument is ignored: the length is taken from the terminating zero, so the text must
// have one unless it is null.
LyxString::LyxString(const char* text, std::uint32_t)
    : m_private(new LyxStringPrivate { TextOf(text) })
{
}
LyxString::~LyxString()
{
    delete m_private;
}

LyxString& LyxString::operator=(const char* text)
{
    // The new text is built in full before the old one is replaced, so a pointer into this
    // string's own text may be passed: with "abcd", assigning getStr() + 2 leaves "cd".
    m_private->text = TextOf(text);
    return *this;
}

LyxString& LyxString::operator=(const LyxString& other)
{
    if (this != &other) {
        m_private->text = TextOf(other.getStr());
    }
    return *this;
}

// The source keeps its text, as with a copy.
LyxString& LyxString::operator=(LyxString&& other)
{
    // Forwards to the copy assignment, so each string keeps its own record and the source stays
    // usable and can be destroyed as usual.
    return *this = static_cast<const LyxString&>(other);
}

LyxString& LyxString::operator=(char c)
{
    // Makes a text of exactly one character, whatever was stored before.
    m_private->text.assign(1, c);
    return *this;
}

// The pointer belongs to the string and holds until the string is changed or destroyed; callers
// who need the text longer must copy it.
const char* LyxString::getStr() const
{
    return m_private->text.c_str();
}
void LyxString::setStr(const char* text)
{
    *this = text;
}
std::uint32_t LyxString::length() const
{
    // Counts bytes without the terminating zero, so a character encoded in several bytes counts
    // several times.
    return static_cast<std::uint32_t>(m_private->text.size());
}
void LyxString::clear()
{
    m_private->text.clear();
}
bool LyxString::operator==(const LyxString& other) const
{
    // Compares bytes, so upper and lower case differ.
    return m_private->text == TextOf(other.getStr());
}
bool LyxString::operator!=(const LyxString& other) const
{
    return !(*this == other);
}

// Works on a copy, so neither operand changes: "ab" + "cd" returns "abcd" and leaves both as they
// were.
LyxString LyxString::operator+(const LyxString& other) const
{
    LyxString sum(*this);
    sum += other;
    return sum;
}

LyxString& LyxString::operator+=(const LyxString& other)
{
    // The text to append is copied first, so adding a string to itself doubles it.
    m_private->text += TextOf(other.getStr());
    return *this;
}

// The heap record of a LyxArray. As with strings, each array owns one record, and copying an array
// copies the elements and not the pointer.
template <class T> class LyxCameraBaseDataTemplate1 {
public:
    LyxCameraBaseDataTemplate1() = default;
    virtual ~LyxCameraBaseDataTemplate1() = default;

    std::vector<T> m_vector;
};

template <class T>
LyxArray<T>::LyxArray()
    : m_data(new LyxCameraBaseDataTemplate1<T>)
{
}

template <class T>
LyxArray<T>::LyxArray(const T& element)
    : LyxArray()
{
    // The delegated constructor has already finished here, so if copying the element throws, the
    // destructor still runs and frees the record.
    m_data->m_vector.push_back(element);
}

template <class T>
LyxArray<T>::LyxArray(const LyxArray& other)
    : LyxArray()
{
    // Assigns into the fresh record made by the default constructor; later changes to either array
    // do not show in the other.
    m_data->m_vector = other.m_data->m_vector;
}

template <class T> LyxArray<T>& LyxArray<T>::operator=(const LyxArray& other)
{
    if (this != &other) {
        m_data->m_vector = other.m_data->m_vector;
    }
    return *this;
}

template <class T> LyxArray<T>::~LyxArray()
{
    delete m_data;
    m_data = nullptr;
}

template <class T> std::int32_t LyxArray<T>::length() const
{
    // The count is returned as signed 32-bit, matching the index type of operator[], while the
    // checked methods below take unsigned indexes.
    return static_cast<std::int32_t>(m_data->m_vector.size());
}

template <class T> void LyxArray<T>::push_back(const T& element)
{
    m_data->m_vector.push_back(element);
}

template <class T> void LyxArray<T>::push_back(const LyxArray& other)
{
    // A copy first, so appending an array to itself doubles it.
    const std::vector<T> elements = other.m_data->m_vector;
    m_data->m_vector.insert(m_data->m_vector.end(), elements.begin(), elements.end());
}

// Later elements move down by one, so removing index 0 from a, b, c leaves b at index 0. A caller
// removing in a loop must allow for the shift. A negative index converts to a large unsigned one
// and is refused.
template <class T> bool LyxArray<T>::removeAt(std::uint32_t i)
{
    if (i >= m_data->m_vector.size()) {
        return false;
    }
    m_data->m_vector.erase(m_data->m_vector.begin() + i);
    return true;
}

template <class T> bool LyxArray<T>::select(std::uint32_t i, T* element) const
{
    // On failure the target is left untouched, so the caller must look at the result before using
    // it.
    if (i >= m_data->m_vector.size() || element == nullptr) {
        return false;
    }
    *element = m_data->m_vector[i];
    return true;
}

template <class T> bool LyxArray<T>::replace(std::uint32_t i, const T& element)
{
    if (i >= m_data->m_vector.size()) {
        return false;
    }
    m_data->m_vector[i] = element;
    return true;
}

template <class T> bool LyxArray<T>::insert(std::uint32_t i, const T& element)
{
    // The index must name an existing element, which then moves up by one. An index equal to the
    // length is refused, so an empty array accepts no insert; push_back adds at the end.
    if (i >= m_data->m_vector.size()) {
        return false;
    }
    m_data->m_vector.insert(m_data->m_vector.begin() + i, element);
    return true;
}

template <class T> void LyxArray<T>::clear()
{
    m_data->m_vector.clear();
}

template <class T> bool LyxArray<T>::swap(std::uint32_t i, std::uint32_t j)
{
    // Both indexes are checked before anything moves, so a refused swap changes nothing. Equal
    // valid indexes succeed and leave the order as it is.
    if (i >= m_data->m_vector.size() || j >= m_data->m_vector.size()) {
        return false;
    }
    std::swap(m_data->m_vector[i], m_data->m_vector[j]);
    return true;
}

template <class T> void LyxArray<T>::setSize(std::uint32_t n)
{
    m_data->m_vector.reserve(n);
    // Growing adds default-constructed elements and shrinking drops the tail: from two elements, a
    // size of 5 adds three and a size of 1 removes the second.
    m_data->m_vector.resize(n);
}

// There is no range check, unlike in select and replace: the index must be from 0 to length() - 1,
// and a negative one becomes a huge offset. The reference ends its life when the array is
// destroyed or reallocates while growing.
template <class T> T& LyxArray<T>::operator[](std::int32_t i)
{
    return m_data->m_vector[static_cast<std::size_t>(i)];
}

// Returns a copy, so changing the result does not touch the array. The index rule is that of the
// non-const form.
template <class T> T LyxArray<T>::operator[](std::int32_t i) const
{
    return m_data->m_vector[static_cast<std::size_t>(i)];
}

template <class T> LyxArray<T> LyxArray<T>::operator+(const LyxArray& other)
{
    push_back(other);
    return *this;
}

template <class T> LyxArray<T> LyxArray<T>::operator+=(const LyxArray& other)
{
    push_back(other);
    return *this;
}

template <class T> bool LyxArray<T>::operator==(const LyxArray& other) const
{
    // Strings are compared element by element, in order and in number. The branch is settled at
    // compile time, so handle types need no operator== of their own. For them a copied array
    // differs from its source, because each array has its own record.
    if constexpr (std::is_same_v<T, LyxString>) {
        return m_data->m_vector == other.m_data->m_vector;
    } else {
        // Arrays of handles are equal only to themselves.
        return m_data == other.m_data;
    }
}

template <class T> bool LyxArray<T>::operator!=(const LyxArray& other) const
{
    return !(*this == other);
}

// The template bodies are defined in this source file, so other sources can link just the element
// types instantiated here. A further element type needs its own line.
template class LyxArray<LyxString>;
template class LyxArray<LyxCamera>;
template class LyxArray<Lyx3DCamera>;
template class LyxArray<LyxNode>;

} // namespace LYXSDK
