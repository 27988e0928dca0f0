// LyxVar: the tagged scalar of the vision data types (integer, real, narrow or wide text, or none).
#pragma once

#include "visiondata1_export.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace lyx_vision {

// A text computed on first read and kept until reset; concurrent first reads agree on one copy.
template <class Text> class VISIONDATA1_EXPORT OnceText {
public:
    OnceText() = default;
    OnceText(const OnceText&) = delete;
    OnceText& operator=(const OnceText&) = delete;
    ~OnceText() { reset(); }

    template <class Make> const typename Text::value_type* get(Make make) const
    {
        if (Text* kept = kept_.load(std::memory_order_acquire))
            return kept->c_str();
        auto fresh = std::make_unique<Text>(make());
        Text* expected = nullptr;
        if (kept_.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel)) {
            return fresh.release()->c_str();
        }
        return expected->c_str();
    }
    // Only while no reader holds the kept text: a writer of the owning value calls it.
    void reset()
    {
        // Most values never had a text of the other width made: no locked exchange for them.
        if (kept_.load(std::memory_order_relaxed) != nullptr) {
            std::unique_ptr<Text> old(kept_.exchange(nullptr));
        }
    }

private:
    mutable std::atomic<Text*> kept_ { nullptr };
};

} // namespace lyx_vision

class VISIONDATA1_EXPORT LyxVar {
public:
    // Kind codes returned by ValType.
    enum Kind : int { Integer = 0, Real = 1, Narrow = 2, Wide = 3, None = 4 };

    LyxVar() = default;
    LyxVar(long v)
        : value_(static_cast<int64_t>(v))
    {
    }
    LyxVar(long long v)
        : value_(static_cast<int64_t>(v))
    {
    }
    LyxVar(int v)
        : value_(static_cast<int64_t>(v))
    {
    }
    LyxVar(unsigned v)
        : value_(static_cast<int64_t>(v))
    {
    }
    LyxVar(unsigned long v)
        : value_(static_cast<int64_t>(v))
    {
    }
    LyxVar(double v)
        : value_(v)
    {
    }
    LyxVar(float v)
        : value_(static_cast<double>(v))
    {
    }
    // A null text is taken as the empty text.
    LyxVar(const char* text);
    LyxVar(const wchar_t* text);
    LyxVar(const LyxVar& other);
    LyxVar(LyxVar&& other) noexcept
        : value_(std::move(other.value_))
    {
        other.value_ = std::monostate {};
    }
    LyxVar& operator=(const LyxVar& other)
    {
        CopyCtrlVal(other);
        return *this;
    }
    LyxVar& operator=(LyxVar&& other) noexcept;
    ~LyxVar() = default;

    void CopyCtrlVal(const LyxVar& other);
    // Drops the value; the variable holds none afterwards.
    void ClearCtrlVal();

    int ValType() const { return static_cast<int>(value_.index()); }

    // Numeric reads: reals truncate toward zero (saturating), integers convert; strings and none give 0.
    int I() const;
    long L() const;
    double D() const;
    float F() const;
    // Text reads: a text of the other width is converted under the environment's locale and kept
    // until the value changes; numbers and none give null. Safe to call from several readers at once.
    const char* S() const;
    const wchar_t* WS() const;

    explicit operator int() const { return I(); }
    explicit operator long() const { return L(); }
    explicit operator double() const { return D(); }
    explicit operator const char*() const { return S(); }
    explicit operator const wchar_t*() const { return WS(); }

    // Integers wrap modulo 2^64; a real operand makes the operation real; any none gives none.
    LyxVar operator+(const LyxVar& o) const;
    LyxVar operator-(const LyxVar& o) const;
    LyxVar operator*(const LyxVar& o) const;
    LyxVar operator/(const LyxVar& o) const;
    LyxVar operator%(const LyxVar& o) const;
    // Both are false for pairs that cannot be compared (none, text against number, narrow against wide).
    bool operator==(const LyxVar& o) const;
    bool operator!=(const LyxVar& o) const;

private:
    // The index of each alternative is its kind code.
    using Value = std::variant<int64_t, double, std::string, std::wstring, std::monostate>;
    explicit LyxVar(Value v)
        : value_(std::move(v))
    {
    }
    void changed()
    {
        narrowKept_.reset();
        wideKept_.reset();
    }

    Value value_ { std::monostate {} };
    lyx_vision::OnceText<std::string> narrowKept_;
    lyx_vision::OnceText<std::wstring> wideKept_;
};

// GCC 12 with sanitizers sees libstdc++'s variant copy read the strings of alternatives it does not hold.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
inline LyxVar::LyxVar(const LyxVar& other)
    : value_(other.value_)
{
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
