// Result settings: the defaults of filter conditions, sort keys and graphic elements, and which
// display settings apply to a shape kind.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_result_settings.h"

namespace {

constexpr int kRegion = 10;
constexpr int kNone = 99;

} // namespace

KwoFilterElement::KwoFilterElement()
    : variable_(KwoVariable::Number, KwoString(""), KwoString(""), nullptr)
{
}

KwoSorterElement::KwoSorterElement()
    : variable_(KwoVariable::Number, KwoString(""), KwoString(""), nullptr)
{
}

// A region fills opaquely by default; every other kind's fill is transparent.
KwoGraphicElement::KwoGraphicElement(int shapeKind)
    : brush_ { 0, 255, 0, static_cast<uint8_t>(shapeKind == kRegion ? 255 : 0) }
    , ngBrush_ { 255, 0, 0, static_cast<uint8_t>(shapeKind == kRegion ? 255 : 0) }
    , kind_(shapeKind)
{
}

bool KwoGraphicElement::penColorEnabled() const
{
    return kind_ != kRegion && kind_ != kNone;
}

bool KwoGraphicElement::brushColorEnabled() const
{
    switch (kind_) {
    case KwoShape::Rect1:
    case KwoShape::Circle:
    case KwoShape::Torus:
    case KwoShape::Rect2:
    case KwoShape::Ellipse:
    case KwoShape::Polygon:
    case KwoShape::Region:
        return true;
    default:
        return kind_ >= 100 && kind_ <= 299;
    }
}

bool KwoGraphicElement::FontEnabled() const
{
    return kind_ == KwoShape::Text;
}

bool KwoGraphicElement::pointSizeEnabled() const
{
    return kind_ == KwoShape::Point || kind_ == 100;
}

bool KwoGraphicElement::arrowSizeEnabled() const
{
    return kind_ == KwoShape::Arrow;
}
