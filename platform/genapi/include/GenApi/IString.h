// IString: a text feature with a maximum length.
#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_4 {

// Lets a text feature be set and read like a variable, with Verify on for assignment and off for
// reads.
struct GENAPI_EXPORT IString : virtual public IValue {
    virtual void SetValue(const gcstring& Value, bool Verify = true) = 0;
    virtual gcstring GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual int64_t GetMaxLength() = 0;

    IString& operator=(const gcstring& Value)
    {
        SetValue(Value);
        return *this;
    }
    // The text comes back by value: store it in a gcstring before taking a const char* from it, or
    // the pointer dies with the temporary.
    gcstring operator()() { return GetValue(); }
    gcstring operator*() { return GetValue(); }
};

} // namespace GenApi_3_4
