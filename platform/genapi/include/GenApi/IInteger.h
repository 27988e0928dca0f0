// IInteger: a 64-bit integer feature with limits, increment and representation.
#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_4 {

// Lets an integer feature be set and read like a variable; writes through the operator verify,
// reads do not and may come from the cache.
struct GENAPI_EXPORT IInteger : virtual public IValue {
    virtual void SetValue(int64_t Value, bool Verify = true) = 0;
    virtual int64_t GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual int64_t GetMin() = 0;
    virtual int64_t GetMax() = 0;
    virtual EIncMode GetIncMode() = 0;
    // Unlike IFloat there is no HasInc here, so GetIncMode is the way to learn whether a step or a
    // list applies.
    virtual int64_t GetInc() = 0;
    virtual int64_autovector_t GetListOfValidValues(bool bounded = true) = 0;
    virtual ERepresentation GetRepresentation() = 0;
    virtual gcstring GetUnit() = 0;
    virtual void ImposeMin(int64_t Value) = 0;
    virtual void ImposeMax(int64_t Value) = 0;

    IInteger& operator=(int64_t Value)
    {
        SetValue(Value);
        return *this;
    }
    int64_t operator()() { return GetValue(); }
    int64_t operator*() { return GetValue(); }
};

} // namespace GenApi_3_4
