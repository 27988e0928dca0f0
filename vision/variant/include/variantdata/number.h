// KwoNumber: an integer or real value carried with the range and step that editors offer for it.
#pragma once

#include "variantdata/array_contract.h"

#include <memory>

class VARIANTDATA_EXPORT KwoNumber {
public:
    // Kind codes returned by numType.
    enum Kind : int { Integer = 0, Real = 1 };

    KwoNumber();
    KwoNumber(int v);
    KwoNumber(long v);
    KwoNumber(long long v);
    KwoNumber(float v);
    KwoNumber(double v);
    KwoNumber(const KwoNumber& other);
    KwoNumber& operator=(const KwoNumber& other);
    ~KwoNumber();

    // The range and step stay as they are.
    void fromInt(int v);
    void fromLong(long v);
    void fromLongLong(long long v);
    void fromFloat(float v);
    void fromDouble(double v);

    // Integers give their low 32 bits; reals truncate toward zero and saturate (NaN gives the lowest).
    int toInt() const;
    long toLong() const;
    long long toLongLong() const;
    float toFloat() const;
    double toDouble() const;

    // Attributes for editors and validators; the value never consults them.
    void setMaxValue(double v);
    void setMinValue(double v);
    void setStep(double v);
    double maxValue() const;
    double minValue() const;
    double step() const;

    int numType() const;

private:
    friend struct KwoInternal;
    struct Record;
    std::unique_ptr<Record> d_;
};

class VARIANTDATA_EXPORT KwoNumberArray {
    KWO_ARRAY_CONTRACT_WITH_INDEX(KwoNumberArray, KwoNumber)
    // The element itself, for bulk readers that must not copy each one; the index must be valid.
    const KwoNumber& at(int i) const;
};
