// libFuzzer target: stored option strings through getFormatInfo and the Bool, Number, text and byte conversions.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_ref_format.h"
#include "visionbasics/kwo_variable_private.h"

#include <cstddef>
#include <cstdint>

namespace {

// Decodes the input bytes once as UTF-8 text and runs that text against a fixed table of source
// values, so the sources are the same for every input. Each source is wrapped in a variable by
// sourceOf, read through four scalar readers, then referenced by four array-typed variables.
// Return values and results are dropped, so a run shows crashes and sanitizer reports, not wrong
// conversions.
KwoVariable sourceOf(const KwoVariant& value)
{
    // The cast relies on the variant and variable enumerations using the same numbers for the
    // types in the table.
    KwoVariable v(static_cast<KwoVariable::VariableType>(value.variantType()), "s", "", nullptr);
    v.setValue(value);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KwoString text;
    // The length goes along because the input has no terminating zero and may contain zero bytes.
    text.fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    KwoStringArray keys;
    KwoVariantArray values;
    KwoRefFormat::FromFormatString(KwoVariable::Number, KwoVariable::Number, text).getFormatInfo(&keys, &values);

    // The static arrays are built on the first call and shared by all later inputs.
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
    static KwoNumberArray numbers = [] {
        KwoNumberArray a;
        // A negative number, zero, and a finite number far beyond any integer type.
        for (double v : { -1.5, 0.0, 1e300 })
            a.push_back(KwoNumber(v));
        return a;
    }();
    static KwoStringArray texts = [] {
        KwoStringArray a;
        a.push_back(KwoString("a"));
        a.push_back(KwoString());
        return a;
    }();
    const KwoVariant sources[] = { KwoVariant(KwoPoint()), KwoVariant(points), KwoVariant(flags),
        KwoVariant(KwoPlane3D()), KwoVariant(KwoPlane3DArray()), KwoVariant(2.5), KwoVariant(numbers),
        KwoVariant(texts), KwoVariant(KwoString("text")), KwoVariant(true), KwoVariant(KwoPoint3D()) };
    for (const KwoVariant& value : sources) {
        KwoVariable s = sourceOf(value);
        bool b = false;
        KwoNumber n;
        KwoString str;
        KwoBuffer bytes;
        KwoVariablePrivate::getRefValBool(s.d_ptr(), text, b);
        KwoVariablePrivate::getRefValNumber(s.d_ptr(), text, n);
        KwoVariablePrivate::getRefValString(s.d_ptr(), text, str);
        KwoVariablePrivate::getRefValBuffer(s.d_ptr(), text, bytes);
        // The array readers through a reference of this option string, whatever its types.
        for (KwoVariable::VariableType reader :
            { KwoVariable::StringArray, KwoVariable::BufferArray, KwoVariable::NumberArray, KwoVariable::PointArray }) {
            KwoVariable r(reader, "r", "", nullptr);
            KwoString options = text;
            // A refused reference is a normal outcome for arbitrary text; that reader is skipped.
            if (r.addReference(s, KwoRefFormat::FromFormatString(s.variableType(), reader, options))) {
                r.setUseReference(true);
                KwoVariant out;
                r.getValue(&out);
            }
        }
    }
    return 0;
}
