// IBoolean: an on/off feature.
#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_4 {

// Lets a boolean feature be used like a variable: assignment calls SetValue with Verify on, while
// the call and star operators call GetValue without verification and with the cache allowed.
struct GENAPI_EXPORT IBoolean : virtual public IValue {
    virtual void SetValue(bool Value, bool Verify = true) = 0;
    virtual bool GetValue(bool Verify = false, bool IgnoreCache = false) const = 0;

    IBoolean& operator=(bool Value)
    {
        SetValue(Value);
        return *this;
    }
    bool operator()() const { return GetValue(); }
    bool operator*() const { return GetValue(); }
};

} // namespace GenApi_3_4
