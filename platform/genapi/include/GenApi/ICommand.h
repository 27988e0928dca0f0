// ICommand: a feature that starts an action in the device and tells when it has finished.
#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_4 {

struct GENAPI_EXPORT ICommand : virtual public IValue {
    virtual void Execute(bool Verify = true) = 0;
    virtual bool IsDone(bool Verify = true) = 0;

    void operator()() { Execute(); }
};

} // namespace GenApi_3_4
