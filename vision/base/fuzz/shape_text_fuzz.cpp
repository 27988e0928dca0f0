// libFuzzer target: any text through the ROI shape text reader, references answered from fixed values.
#include "variantdata/variantdata.h"
#include "visionbasics/roi_shape_text.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

// Index 0 a number, 1 the fail value, 2 a point list, 3 a shape list; others address nothing.
class FixedValues : public visionbase::ShapeTextResolver {
public:
    double number(int i) const override { return i == 0 ? 3.5 : i == 1 ? visionbase::kFailValue : 0.0; }
    KwoPointArray points(int i) const override
    {
        KwoPointArray a;
        for (int k = 0; i == 2 && k < 6; ++k) {
            KwoPoint p;
            p.setX(k * 10.0);
            p.setY(k * 5.0);
            a.push_back(p);
        }
        return a;
    }
    KwoShapeArray shapes(int i) const override
    {
        KwoShapeArray a;
        if (i == 3) {
            KwoShape s;
            s.fromCircle(KwoPoint(), 2);
            a.push_back(s);
        }
        return a;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const FixedValues values;
    visionbase::ShapeTextLimits limits;
    limits.maxShapes = 2000;
    limits.maxGridCells = 2000;
    const KwoShapeArray shapes = visionbase::readShapeText(text, values, limits);
    if (shapes.length() > limits.maxShapes)
        __builtin_trap();
    return 0;
}
