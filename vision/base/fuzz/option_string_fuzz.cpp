// libFuzzer target: stored option strings through getFormatInfo and the Bool and Number conversions.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_ref_format.h"
#include "visionbasics/kwo_variable_private.h"

#include <cstddef>
#include <cstdint>

namespace {

KwoVariable sourceOf(const KwoVariant& value)
{
    KwoVariable v(static_cast<KwoVariable::VariableType>(value.variantType()), "s", "", nullptr);
    v.setValue(value);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KwoString text;
    text.fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    KwoStringArray keys;
    KwoVariantArray values;
    KwoRefFormat::FromFormatString(KwoVariable::Number, KwoVariable::Number, text).getFormatInfo(&keys, &values);

    static KwoPointArray points = [] {
        KwoPointArray a;
        a.push_back(KwoPoint());
        return a;
    }();
    static KwoBoolArray flags = [] {
        KwoBoolArray a;
        a.push_back(true);
        return a;
    }();
    const KwoVariant sources[] = { KwoVariant(KwoPoint()), KwoVariant(points), KwoVariant(flags),
        KwoVariant(KwoPlane3D()), KwoVariant(KwoPlane3DArray()), KwoVariant(2.5) };
    for (const KwoVariant& value : sources) {
        KwoVariable s = sourceOf(value);
        bool b = false;
        KwoNumber n;
        KwoVariablePrivate::getRefValBool(s.d_ptr(), text, b);
        KwoVariablePrivate::getRefValNumber(s.d_ptr(), text, n);
    }
    return 0;
}
