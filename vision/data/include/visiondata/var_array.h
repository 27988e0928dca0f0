// LyxVarArray and Lyx2DVarArray: ordered lists of tagged values and lists of such lists.
#pragma once

#include "visiondata/array_core.h"
#include "visiondata/var.h"

class VISIONDATA1_EXPORT LyxVarArray : public lyx_vision::ArrayCore<LyxVarArray, LyxVar> {
public:
    LyxVarArray() = default;
    explicit LyxVarArray(const LyxVar& v) { Append(v); }
    explicit LyxVarArray(long v)
        : LyxVarArray(LyxVar(v))
    {
    }
    explicit LyxVarArray(int v)
        : LyxVarArray(LyxVar(v))
    {
    }
    explicit LyxVarArray(double v)
        : LyxVarArray(LyxVar(v))
    {
    }
    explicit LyxVarArray(float v)
        : LyxVarArray(LyxVar(v))
    {
    }
    explicit LyxVarArray(const char* v)
        : LyxVarArray(LyxVar(v))
    {
    }
    explicit LyxVarArray(const wchar_t* v)
        : LyxVarArray(LyxVar(v))
    {
    }

    void Copy(const LyxVarArray& other) { *this = other; }
    // Destroys every value; the handle stays usable (an empty list).
    void Reset() { Clear(); }

    LyxVarArray operator+(const LyxVarArray& other) const;
    // Unequal when the lengths differ or some pair of values is unequal; incomparable pairs never count.
    bool operator!=(const LyxVarArray& other) const;
    bool operator==(const LyxVarArray& other) const { return !(*this != other); }

    // First index >= start (negative start counts as 0) holding an equal value; -1 when none.
    int IndexOf(const LyxVar& value, int start) const;
    void Invert();
    // Appends values of kind none or drops values from the end; a negative size raises std::length_error.
    using ArrayCore::SetSize;
};

class VISIONDATA1_EXPORT Lyx2DVarArray : public lyx_vision::ArrayCore<Lyx2DVarArray, LyxVarArray> { };
