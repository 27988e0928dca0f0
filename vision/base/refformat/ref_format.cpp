// KwoRefFormat: the record, getFormatInfo and the factories generated from the table.
#include "variantdata/variant.h"
#include "visionbasics/kwo_ref_format.h"

// Describes a conversion between two variable types together with its options, which are kept as
// one string. The generated factories write their arguments into that string as key and value
// items, and getFormatInfo() splits it again into keys and typed values. Both directions depend on
// the same separators and on the key tables below, so they have to be changed together.
KwoRefFormat::KwoRefFormat(KwoVariable::VariableType src, KwoVariable::VariableType dst, const KwoString& options)
    : options_(options)
    , src_(src)
    , dst_(dst)
{
}
KwoRefFormat::KwoRefFormat(const KwoRefFormat& other) = default;
KwoRefFormat& KwoRefFormat::operator=(const KwoRefFormat& other) = default;
KwoRefFormat::~KwoRefFormat() = default;

KwoRefFormat KwoRefFormat::FromFormatString(
    KwoVariable::VariableType src, KwoVariable::VariableType dst, KwoString& options)
{
    // The options are taken over unparsed; a malformed string shows only when getFormatInfo()
    // returns false.
    return KwoRefFormat(src, dst, options);
}

namespace {

// Values under these keys are read back as base 10 numbers, those under kCharKeys as a single
// character. A key in neither table makes getFormatInfo() fail.
const char* const kNumberKeys[] = { "dim", "indexStart", "num", "dataFormat", "sequence", "encoding", "index",
    "fieldWidth", "precision", "boolString", "sign" };
const char* const kCharKeys[] = { "filledChar", "head", "tail", "split", "arrayHead", "arrayTail", "arraySplit" };

template <size_t N> bool listed(const KwoString& key, const char* const (&keys)[N])
{
    for (const char* k : keys)
        if (key == KwoString(k))
            return true;
    return false;
}

// The text of one value; composed directly, so no value is read again as a placeholder.
KwoString valueText(int v)
{
    return KwoString().setNum(v);
}
KwoString valueText(bool v)
{
    // Digits rather than words, because a value under a number key is read back with toLong().
    return KwoString(v ? "1" : "0");
}
KwoString valueText(const KwoChar& c)
{
    // A null character is written as an empty value, and getFormatInfo() turns an empty value into
    // KwoChar().
    return c.isNull() ? KwoString("") : KwoString(c);
}

void appendItem(KwoString& out, const char* key, const KwoString& value)
{
    // The separator goes only between items: "dim" with 2 and then "num" with 10 gives
    // "dim::2_*num::10".
    if (!out.isEmpty())
        out.push_back("_*");
    out.push_back(key);
    out.push_back("::");
    out.push_back(value);
}

} // namespace

bool KwoRefFormat::getFormatInfo(KwoStringArray* keys, KwoVariantArray* values) const
{
    values->clear();
    if (options_.isEmpty())
        return true;
    const KwoStringArray items = options_.split(KwoString("_*"));
    for (int i = 0; i < items.length(); ++i) {
        const KwoStringArray parts = items[i].split(KwoString("::"));
        const KwoString key = parts[0];
        // The key is stored before its value is checked, so after a refusal the last entry in keys
        // is the offending one and has no partner in values.
        keys->push_back(key);
        // An item without "::" has no value: refused like an unknown key.
        if (parts.length() < 2)
            return false;
        KwoString value = parts[1];
        if (listed(key, kNumberKeys)) {
            values->push_back(KwoVariant(value.toLong(nullptr, 10)));
        } else if (listed(key, kCharKeys)) {
            // Only the first character counts; anything after it in the value is dropped.
            values->push_back(KwoVariant(value.isEmpty() ? KwoChar() : value.at(0)));
        } else {
            return false;
        }
    }
    return true;
}

// The parameter name does double duty: it is pasted into the name of the key constant and passed
// as the value. Its type picks the valueText overload, so a new parameter type needs a suitable
// one.
#define KWO_FACTORY_ITEM(key) appendItem(options, KWO_KEY_N_##key, valueText(key))
#define KWO_FACTORY_DEFINE(name, src, dst, ...)                                                                        \
    KwoRefFormat KwoRefFormat::name(KWO_FOR_EACH(KWO_FACTORY_PARAM, __VA_ARGS__))                                      \
    {                                                                                                                  \
        KwoString options("");                                                                                         \
        __VA_OPT__(KWO_FOR_EACH(KWO_FACTORY_ITEM, __VA_ARGS__);)                                                       \
        return KwoRefFormat(                                                                                           \
            static_cast<KwoVariable::VariableType>(src), static_cast<KwoVariable::VariableType>(dst), options);        \
    }
// Defines one factory for each entry the list passes to the macro. A factory without parameters
// leaves the options empty, which getFormatInfo() accepts as no items.
KWO_REF_FORMAT_FACTORIES(KWO_FACTORY_DEFINE)
