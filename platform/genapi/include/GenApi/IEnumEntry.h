// IEnumEntry: one named value of an enumeration.
#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_4 {

struct GENAPI_EXPORT IEnumEntry : virtual public IValue {
    virtual int64_t GetValue() = 0;
    virtual gcstring GetSymbolic() const = 0;
    virtual double GetNumericValue() = 0;
    virtual bool IsSelfClearing() = 0;
};

} // namespace GenApi_3_4
