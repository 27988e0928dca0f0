// RegisterBacked: a node held in a device register, which also answers as IRegister (bytes, address, length).
#pragma once

#include "register_core.h"

#include <cstring>

namespace GenApi_3_4::detail {

// Adds a byte-level register interface to a node class by passing access mode, cache state and
// data to one RegisterCore. Set and Get take the lock, mark the node busy, check access and then
// the buffer before any bytes move. Deriving classes call reg_.resolve from their own resolve,
// since address, length and port are unknown until then.
template <class Base> class RegisterBacked : public Base, public IRegister {
public:
    using Base::Base;

    EAccessMode baseAccess() const override { return reg_.access(); }
    bool shallowBaseAccess() const override { return true; }
    void dropCache() override { reg_.drop(); }
    bool ownCacheValid() const override { return reg_.valid(); }

    void Set(const uint8_t* pBuffer, int64_t Length, bool = true) override
    {
        auto lk = this->lock();
        typename Base::Busy busy(*this);
        this->checkWritable();
        checkBuffer(pBuffer, Length);
        reg_.write(pBuffer, static_cast<size_t>(Length));
        // Reached only if the write did not throw, so a failed write announces no change.
        this->changed();
    }
    void Get(uint8_t* pBuffer, int64_t Length, bool = false, bool IgnoreCache = false) override
    {
        auto lk = this->lock();
        typename Base::Busy busy(*this);
        this->checkReadable();
        checkBuffer(pBuffer, Length);
        // This refers to the core's own buffer, which the next access may overwrite, so the bytes
        // are copied out while the lock is held.
        const std::vector<uint8_t>& bytes = reg_.read(IgnoreCache);
        std::memcpy(pBuffer, bytes.data(), bytes.size());
    }
    int64_t GetLength() override
    {
        auto lk = this->lock();
        return reg_.length();
    }
    int64_t GetAddress() override
    {
        auto lk = this->lock();
        return reg_.address();
    }

protected:
    void checkBuffer(const uint8_t* buffer, int64_t length)
    {
        // The length must match exactly: 3 bytes for a 4-byte register throw. A null buffer is
        // refused even for length zero.
        if (!buffer || length != reg_.length())
            throw OUT_OF_RANGE_EXCEPTION("Node '%s': buffer of %lld bytes for a register of %lld", this->name().c_str(),
                static_cast<long long>(length), static_cast<long long>(reg_.length()));
    }

    RegisterCore reg_;
};

} // namespace GenApi_3_4::detail
