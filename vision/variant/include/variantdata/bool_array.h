// KwoBoolArray: the list of bool values a variant can hold.
#pragma once

#include "variantdata/array_contract.h"

class VARIANTDATA_EXPORT KwoBoolArray {
    KWO_ARRAY_CONTRACT(KwoBoolArray, bool)
    // Both forms hand out the element itself, after giving this array its own copy of shared data;
    // the index is unchecked (the caller checks it against length()).
    bool& operator[](int i);
    bool& operator[](int i) const;
};
