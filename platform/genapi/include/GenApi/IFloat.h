// IFloat: a floating-point feature with limits, optional increment and display hints.
#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_4 {

// Lets a floating-point feature be set and read like a variable, on top of the virtual calls for
// value, limits and display.
struct GENAPI_EXPORT IFloat : virtual public IValue {
    virtual void SetValue(double Value, bool Verify = true) = 0;
    virtual double GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual double GetMin() = 0;
    virtual double GetMax() = 0;
    virtual bool HasInc() = 0;
    virtual EIncMode GetIncMode() = 0;
    // Ask HasInc or GetIncMode first: a single step belongs to fixedIncrement, a list of values to
    // listIncrement.
    virtual double GetInc() = 0;
    virtual double_autovector_t GetListOfValidValues(bool bounded = true) = 0;
    virtual ERepresentation GetRepresentation() = 0;
    virtual gcstring GetUnit() const = 0;
    virtual EDisplayNotation GetDisplayNotation() const = 0;
    virtual int64_t GetDisplayPrecision() const = 0;
    virtual void ImposeMin(double Value) = 0;
    virtual void ImposeMax(double Value) = 0;

    IFloat& operator=(double Value)
    {
        SetValue(Value);
        return *this;
    }
    // Both read operators leave Verify and IgnoreCache off; call GetValue(false, true) where a
    // cached value will not do.
    double operator()() { return GetValue(); }
    double operator*() { return GetValue(); }
};

} // namespace GenApi_3_4
