// Exceptions end at the C boundary as error codes, and a reference taken for a call is given back on every way out.
#pragma once

#include <GenTL/GenTL.h>
#include <new>

namespace GenTL {

// A failed allocation answers the standard's resource code; anything else a plain error.
template <typename F> GC_ERROR NoThrow(F&& call) noexcept
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return GC_ERR_RESOURCE_EXHAUSTED;
    } catch (...) {
        return GC_ERR_ERROR;
    }
}

// Holds one reference of `T` (anything with UnRef) until the end of the scope.
template <typename T> class Held {
public:
    explicit Held(T* object)
        : object_(object)
    {
    }
    ~Held()
    {
        if (object_ != nullptr) {
            object_->UnRef();
        }
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_;
};

} // namespace GenTL
