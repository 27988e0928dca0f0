// KwoEnum and KwoEnumArray: entry names with parallel entry numbers and a current position.
#pragma once

#include "variantdata/kwo_string.h"
#include "variantdata/number.h"

#include <memory>

class VARIANTDATA_EXPORT KwoEnumPrivate {
public:
    KwoEnumPrivate() = default;
    KwoEnumPrivate(const KwoEnumPrivate&) = default;
    KwoEnumPrivate& operator=(const KwoEnumPrivate&) = default;
    ~KwoEnumPrivate();

    KwoNumberArray numbers;
    KwoStringArray names;
    int current = -1;
};

class VARIANTDATA_EXPORT KwoEnum {
public:
    KwoEnum();
    KwoEnum(const KwoStringArray& names, const KwoNumberArray& numbers);
    KwoEnum(const KwoEnum& other);
    KwoEnum& operator=(const KwoEnum& other);
    ~KwoEnum();

    // Stored unchecked.
    void setCurrentVal(int position);
    int currentVal() const;
    // The first exact match, -1 when absent; returns the new position.
    int setCurrentValStr(const KwoString& name);
    // Empty when the position is outside the name list.
    KwoString currentValStr() const;
    // Numbers first, names second; the position is kept.
    void setEnumInf(const KwoNumberArray& numbers, const KwoStringArray& names);
    void getEnumStringList(KwoStringArray& out) const;
    void getEnumIndexList(KwoNumberArray& out) const;

private:
    std::unique_ptr<KwoEnumPrivate> d_;
};

class VARIANTDATA_EXPORT KwoEnumArray {
    KWO_ARRAY_CONTRACT_WITH_INDEX(KwoEnumArray, KwoEnum)
};
