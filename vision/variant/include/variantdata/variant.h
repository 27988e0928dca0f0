// KwoVariant: one value of a tagged type in a reference-counted, copy-on-write record; KwoVariantArray.
#pragma once

#include "variantdata/array_contract.h"
#include "variantdata/kwo_string.h"
#include "variantdata/variant_types.h"

#include <memory>

class KwoVariantLock;
class KwoVariantArray;

// Pieces of the typed members, chosen by the columns of the type table.
#define KWO_VARIANT_CTOR_Y(Type) KwoVariant(const Type& v);
#define KWO_VARIANT_CTOR_N(Type)
#define KWO_VARIANT_CV_C const
#define KWO_VARIANT_CV_M
#define KWO_VARIANT_PTR_REF(Type, Name) bool to##Name##Ptr(Type*& out);
#define KWO_VARIANT_PTR_TEST(Type, Name) bool to##Name##Ptr(Type* unused);
#define KWO_VARIANT_PTR_NONE(Type, Name)

class VARIANTDATA_EXPORT KwoVariant {
public:
    // An empty variant: tag 2000.
    KwoVariant();
    // Shares the other's record.
    KwoVariant(const KwoVariant& other);
    // Shares the other's record and leaves its own; two handles may be assigned to each other on two
    // threads at once (the two handle locks are taken in one fixed order).
    KwoVariant& operator=(const KwoVariant& other);
    ~KwoVariant();

    int variantType() const;
    // A new variant with a record of its own holding a copy of the value.
    KwoVariant clone() const;

    // Per type: a constructor, a setter (copy-on-write: a shared record is left for a new one), a
    // value getter (false, output untouched, unless the tag is the type's) and a pointer getter that
    // lends the held value without copying (valid until the record's value changes or is freed).
#define KWO_VARIANT_DECLARE(tag, Type, Name, ctor, ptr, cv)                                                            \
    KWO_VARIANT_CTOR_##ctor(Type) void from##Name(const Type& v);                                                      \
    bool to##Name(Type* out) KWO_VARIANT_CV_##cv;                                                                      \
    KWO_VARIANT_PTR_##ptr(Type, Name)
    KWO_VARIANT_TYPES(KWO_VARIANT_DECLARE)
#undef KWO_VARIANT_DECLARE

    // Numbers (tag 1) from and to the plain types, through KwoNumber's conversions.
    KwoVariant(int v);
    KwoVariant(long v);
    KwoVariant(long long v);
    KwoVariant(float v);
    KwoVariant(double v);
    // Text (tag 2) from UTF-8.
    KwoVariant(const char* utf8);
    void fromInt(int v);
    void fromLong(long v);
    void fromLongLong(long long v);
    void fromFloat(float v);
    void fromDouble(double v);
    bool toInt(int* out) const;
    bool toLong(long* out) const;
    bool toLongLong(long long* out) const;
    bool toFloat(float* out) const;
    bool toDouble(double* out) const;

    // "iType:1,Max:..,Min:..,step:.." for numbers, "iType:2,length:.." for texts, the point's ranges
    // for points; empty for every other tag.
    KwoString attribute() const;

private:
    friend struct KwoInternal;
    std::unique_ptr<KwoVariantLock> d_;
};

class VARIANTDATA_EXPORT KwoVariantArray {
    KWO_ARRAY_CONTRACT_WITH_INDEX(KwoVariantArray, KwoVariant)
};
