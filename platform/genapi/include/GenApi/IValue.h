// IValue: a node whose value has a text form.
#pragma once

#include "GenApi/INode.h"

namespace GenApi_3_4 {

struct GENAPI_EXPORT IValue : virtual public IBase {
    virtual INode* GetNode() = 0;
    virtual gcstring ToString(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual void FromString(const gcstring& ValueStr, bool Verify = true) = 0;
    virtual bool IsValueCacheValid() const = 0;
};

} // namespace GenApi_3_4
