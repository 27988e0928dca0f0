// KwoRefFormat: source and destination types of a reference and its option string; the factories.
#pragma once

#include "variantdata/buffer.h"
#include "variantdata/kwo_string.h"
#include "visionbasics/kwo_variable.h"
#include "visionbasics/ref_format_table.h"

class VISIONBASICS_EXPORT KwoRefFormat {
public:
    enum Dim2D : int { Dim2D_X = 0, Dim2D_Y = 1 };
    enum Dim3D : int { Dim3D_X = 0, Dim3D_Y = 1, Dim3D_Z = 2, Dim3D_D = 3 };
    enum DataFormat : int { Int8, Int16, Int32, Int64, UInt8, UInt16, UInt32, UInt64, Float32, Float64 };
    enum BoolStringType : int { BoolUpperCase = 0, BoolLowerCase = 1, BoolDigit = 2 };

    KwoRefFormat(KwoVariable::VariableType src, KwoVariable::VariableType dst, const KwoString& options);
    KwoRefFormat(const KwoRefFormat& other);
    KwoRefFormat& operator=(const KwoRefFormat& other);
    ~KwoRefFormat();

    KwoVariable::VariableType srcType() const { return src_; }
    KwoVariable::VariableType dstType() const { return dst_; }
    KwoString formatString() const { return options_; }

    static KwoRefFormat FromFormatString(
        KwoVariable::VariableType src, KwoVariable::VariableType dst, KwoString& options);
    // Keys are appended to keys; values is emptied first. False at the first unknown or malformed item.
    bool getFormatInfo(KwoStringArray* keys, KwoVariantArray* values) const;

#define KWO_FACTORY_PARAM(key) KWO_KEY_T_##key key
#define KWO_FACTORY_DECLARE(name, src, dst, ...) static KwoRefFormat name(KWO_FOR_EACH(KWO_FACTORY_PARAM, __VA_ARGS__));
    KWO_REF_FORMAT_FACTORIES(KWO_FACTORY_DECLARE)
#undef KWO_FACTORY_DECLARE

private:
    KwoString options_;
    KwoVariable::VariableType src_;
    KwoVariable::VariableType dst_;
};
