// What a referenced variable gives an ROI: its path text, one number, or shapes; and a resolver over
// an element's value variables for the shape text reader.
#pragma once

#include "visionbasics/kwo_ref_format.h"
#include "visionbasics/kwo_variable.h"
#include "visionbasics/roi_shape_text.h"

#include <QString>

namespace visionbase {

// "Section.Operator.Name", "Env.Name" or "Vars.Name", with ".x", "[i]" or "[i].y" for what the format selects.
VISIONBASICS_EXPORT void variablePath(KwoVariable& source, QString& path, KwoRefFormat& format);
// The number the format selects of the source's value, or kFailValue.
VISIONBASICS_EXPORT double referencedNumber(KwoVariable source, KwoRefFormat& format);
// Appends the source's shape, its shapes, or the one its format's index selects.
VISIONBASICS_EXPORT bool referencedShapes(KwoVariable& source, KwoRefFormat& format, KwoShapeArray& out);

// References of a shape text answered by an element's value variables, each through its first reference.
class VISIONBASICS_EXPORT ValueVariables : public ShapeTextResolver {
public:
    explicit ValueVariables(const KwoVariableArray& values)
        : values_(values)
    {
    }
    double number(int index) const override;
    KwoPointArray points(int index) const override;
    KwoShapeArray shapes(int index) const override;
    KwoPointArray contourPoints(int index) const override;

private:
    // The source and format of value variable index's first reference; false when there is none.
    bool source(int index, KwoVariable& src, KwoRefFormat& format) const;
    KwoVariableArray values_;
};

} // namespace visionbase
