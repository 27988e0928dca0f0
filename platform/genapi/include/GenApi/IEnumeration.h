// IEnumeration: a feature that takes one of a list of named entries.
#pragma once

#include "GenApi/IEnumEntry.h"

namespace GenApi_3_4 {

// Offers the current choice as a number, as an entry object or, through the inherited FromString
// and ToString, as text.
struct GENAPI_EXPORT IEnumeration : virtual public IValue {
    virtual void GetSymbolics(StringList_t& Symbolics) = 0;
    virtual void GetEntries(NodeList_t& Entries) = 0;
    virtual void SetIntValue(int64_t Value, bool Verify = true) = 0;
    virtual int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual IEnumEntry* GetEntryByName(const gcstring& Symbolic) = 0;
    virtual IEnumEntry* GetEntry(int64_t IntValue) = 0;
    virtual IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) = 0;

    // Selects by text with Verify at its default of true; use SetIntValue to select by number.
    IEnumeration& operator=(const gcstring& ValueStr)
    {
        FromString(ValueStr);
        return *this;
    }
    // Yields the entry object, not its number; GetIntValue gives the number.
    IEnumEntry* operator*() { return GetCurrentEntry(); }
};

} // namespace GenApi_3_4
