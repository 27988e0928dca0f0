// Reading a reference option string by position: items split at "_*", each a key and a value split at "::".
#pragma once

#include "variantdata/buffer.h"
#include "variantdata/kwo_char.h"
#include "variantdata/kwo_string.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

// A whole number of an option value, base 10. Text that is no whole number reads as 0 (stored options
// have always read so); one past an int reads as the nearest bound, so that a huge index or width never
// wraps into a small one.
inline int wholeNumber(const KwoString& text)
{
    bool ok = false;
    const long long v = text.toLongLong(&ok, 10);
    if (ok)
        return static_cast<int>(
            std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    const KwoBuffer bytes = text.trimmed().toUtf8();
    const char* c = bytes.constData();
    const int n = bytes.size();
    const int sign = n > 0 && (c[0] == '-' || c[0] == '+') ? 1 : 0;
    if (n == sign || !std::all_of(c + sign, c + n, [](char d) { return d >= '0' && d <= '9'; }))
        return 0;
    return c[0] == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
}

class OptionItems {
public:
    explicit OptionItems(const KwoString& options)
        : items_(options.split(KwoString("_*")))
    {
    }
    // The value text of item pos when its key is exactly key (or, with trim, key after trimming); false
    // when the item is missing, has another key or no value.
    bool valueAt(int pos, const char* key, KwoString& out, bool trim = false) const
    {
        KwoString item;
        if (!items_.select(pos, &item))
            return false;
        const KwoStringArray parts = item.split(KwoString("::"));
        if (parts.length() < 2 || (trim ? parts[0].trimmed() : parts[0]) != KwoString(key))
            return false;
        out = parts[1];
        return true;
    }
    // The integer of item pos as wholeNumber reads it.
    bool intAt(int pos, const char* key, int& out) const
    {
        KwoString value;
        if (!valueAt(pos, key, value))
            return false;
        out = wholeNumber(value);
        return true;
    }
    // Does item pos carry this key? Chooses between the forms of a source.
    bool keyIs(int pos, const char* key) const
    {
        KwoString item;
        return items_.select(pos, &item) && item.split(KwoString("::"))[0] == KwoString(key);
    }
    bool empty() const { return items_.length() == 1 && items_[0].isEmpty(); }

private:
    KwoStringArray items_;
};

// The values of one layout: the keys expected at consecutive positions, read all or not at all.
class LayoutValues {
public:
    // True when items first, first + 1, ... carry exactly these keys, each with a value. trimmedKey, when
    // given, is compared after trimming the item's key.
    bool read(const OptionItems& items, std::initializer_list<const char*> keys, int first = 0,
        const char* trimmedKey = nullptr)
    {
        int pos = first;
        for (const char* key : keys) {
            KwoString value;
            if (!items.valueAt(pos++, key, value, trimmedKey && std::strcmp(key, trimmedKey) == 0))
                return false;
            values_.emplace_back(key, value);
        }
        return true;
    }
    int integer(const char* key) const { return wholeNumber(text(key)); }
    // The value's first character; an empty value is the null character.
    KwoChar character(const char* key) const
    {
        const KwoString t = text(key);
        return t.isEmpty() ? KwoChar() : t.at(0);
    }

private:
    KwoString text(const char* key) const
    {
        for (const auto& [k, v] : values_)
            if (std::strcmp(k, key) == 0)
                return v;
        return KwoString();
    }
    std::vector<std::pair<const char*, KwoString>> values_;
};
