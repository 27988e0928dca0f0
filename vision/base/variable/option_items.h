// Reading a reference option string by position: items split at "_*", each a key and a value split at "::".
#pragma once

#include "variantdata/kwo_string.h"

class OptionItems {
public:
    explicit OptionItems(const KwoString& options)
        : items_(options.split(KwoString("_*")))
    {
    }
    // The integer of item pos when its key is exactly key; false when the item is missing or malformed.
    bool intAt(int pos, const char* key, int& out) const
    {
        KwoString item;
        if (!items_.select(pos, &item))
            return false;
        const KwoStringArray parts = item.split(KwoString("::"));
        if (parts.length() < 2 || parts[0] != KwoString(key))
            return false;
        out = static_cast<int>(parts[1].toLong(nullptr, 10));
        return true;
    }

private:
    KwoStringArray items_;
};
