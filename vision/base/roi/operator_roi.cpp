// The operator ROI: elements with their shape, format and value variables, and the default ROI.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_operator_roi.h"
#include "visionbasics/kwo_ref_format.h"
#include "visionbasics/kwo_variable_private.h"
#include "visionbasics/roi_references.h"

namespace {

// Text of the default ROI, a rectangle centred at (500, 500) and 1000 by 1000 in size, so its
// corners come out at (0, 0) and (1000, 1000): 500 - 0.5 * 1000 and 500 + 0.5 * 1000. The closing
// "@@" is required, because readShapeText reads a record only when that separator follows it.
const char* const kDefaultText
    = "ShapeType:02;Data:{CenterX:C500.00000,CenterY:C500.000000,Width:C1000.000000,Height:C1000.000000}@@";

// Callers that replace a variable pass its former name here so that the name outlives the
// exchange; the others get an empty name.
KwoVariable fresh(KwoVariable::VariableType type, const KwoString& name = KwoString(""))
{
    return KwoVariable(type, name, KwoString(""), nullptr);
}

// A new variable with source's type, name, value and references, replacing target.
void copyVariable(KwoVariable& target, KwoVariable source)
{
    // Target's references go first, before source is read, so the two must not be the same
    // variable; the d_ptr comparisons in the element's operator= rule that out.
    target.clearReference();
    KwoVariable copy(source.variableType(), source.name(), source.description(), nullptr);
    copy.setEnabled(source.enabled());
    // The flag is saved and switched off so that getValue is asked for the variable's own value
    // and not for the referenced one. It is put back on source after the read, and the copy gets
    // the same setting.
    const bool useRef = source.useReference();
    source.setUseReference(false);
    KwoVariant value;
    source.getValue(&value);
    copy.setValue(value);
    source.setUseReference(useRef);
    copy.setUseReference(useRef);
    // References are copied only when they are in use; a source with the flag off hands over its
    // value alone.
    for (int i = 0; useRef && i < source.referenceCount(); ++i) {
        KwoVariable to(static_cast<KwoOperator*>(nullptr));
        KwoRefFormat format = KwoRefFormat::PToP();
        // A reference whose info cannot be read is skipped, so the copy can hold fewer: of three
        // references with the second unreadable, two arrive and the third moves to index 1.
        if (source.getReferenceInfo(i, to, &format))
            copy.addReference(to, format);
    }
    target = copy;
}

} // namespace

KwoOperatorROIElementPrivate::KwoOperatorROIElementPrivate()
    : shape_(fresh(KwoVariable::Shape))
    , format_(fresh(KwoVariable::String))
{
}

KwoOperatorROIElementPrivate& KwoOperatorROIElementPrivate::operator=(const KwoOperatorROIElementPrivate& other)
{
    mask_ = other.mask_;
    // Equal pointers mean both sides hold one and the same variable, as in self-assignment. Going
    // on would let copyVariable clear the references it is about to copy.
    if (shape_.d_ptr() == other.shape_.d_ptr())
        return *this;
    copyVariable(shape_, other.shape_);
    useVal_ = other.useVal_;
    // The same guard for the format variable, which copyVariable would otherwise clear before
    // reading.
    if (format_.d_ptr() == other.format_.d_ptr())
        return *this;
    copyVariable(format_, other.format_);
    values_ = other.values_;
    return *this;
}

// Returns false when the variable has no value or the value does not convert to a shape, so check
// the result before using out.
bool KwoOperatorROIElementPrivate::getShape(KwoShape* out) const
{
    KwoVariant v;
    return shape_.getValue(&v) && v.toShape(out);
}

bool KwoOperatorROIElementPrivate::setShape(KwoShape& shape)
{
    // The reference is switched off first, so that the shape stored next is the one in effect and
    // not the value of an earlier reference.
    shape_.setUseReference(false);
    shape_.setValue(KwoVariant(shape));
    return true;
}

// Links the shape to source instead of copying its value. A new variable takes the place of the
// old one because the type may change between single shape and shape array; only the name is
// carried over.
void KwoOperatorROIElementPrivate::setVariable(const KwoVariable& source)
{
    KwoVariable src = source;
    shape_.clearReference();
    // Any type other than ShapeArray is linked as a single shape, so the variable type and the
    // reference format have to be chosen together.
    const bool array = src.variableType() == KwoVariable::ShapeArray;
    KwoVariable next = fresh(array ? KwoVariable::ShapeArray : KwoVariable::Shape, shape_.name());
    next.addReference(src, array ? KwoRefFormat::ShapeArrToShapeArr() : KwoRefFormat::ShapeToShape());
    next.setUseReference(true);
    shape_ = next;
}

void KwoOperatorROIElementPrivate::setName(KwoString& name)
{
    shape_.d_ptr()->setName(name);
}

// The format text is held as a value of its own: a reference that comes with the given variable is
// switched off here, and getFormatVariable does the same before it hands the variable out.
void KwoOperatorROIElementPrivate::setFormatVariable(const KwoVariable& v)
{
    format_ = v;
    format_.setUseReference(false);
}

void KwoOperatorROIElementPrivate::getFormatVariable(KwoVariable* out)
{
    // This changes the member itself, not just the result, which is why the method is not const.
    format_.setUseReference(false);
    *out = format_;
}

// Links the first value variable to source, as setVariable does for the shape. Entry 0 is
// replaced, or created when the list is empty; further entries stay as they are.
void KwoOperatorROIElementPrivate::setValVariable(const KwoVariable& source)
{
    KwoVariable src = source;
    // With an empty list a new unnamed variable stands in, so the name taken below is simply
    // empty.
    KwoVariable first = values_.length() > 0 ? values_[0] : fresh(KwoVariable::Number);
    first.clearReference();
    // A string array is linked as an array, and every other type as a single string.
    const bool list = src.variableType() == KwoVariable::StringArray;
    KwoVariable next = fresh(list ? KwoVariable::StringArray : KwoVariable::String, first.name());
    next.addReference(src, list ? KwoRefFormat::SArrToSArr(0, -1) : KwoRefFormat::SToS());
    next.setUseReference(true);
    if (values_.length() > 0)
        values_.replace(0, next);
    else
        values_.push_back(next);
}

void KwoOperatorROIElementPrivate::getValVariable(KwoVariable* out) const
{
    // With no value variables, out keeps what the caller put into it.
    if (values_.length() > 0)
        *out = values_[0];
}

KwoOperatorROIElement::KwoOperatorROIElement()
    : d_(std::make_unique<KwoOperatorROIElementPrivate>())
{
}

// Delegating to the default constructor creates the private object first; the assignment in the
// body needs one to write to. Each element thus owns its own private object.
KwoOperatorROIElement::KwoOperatorROIElement(const KwoOperatorROIElement& other)
    : KwoOperatorROIElement()
{
    *d_ = *other.d_;
}

KwoOperatorROIElement& KwoOperatorROIElement::operator=(const KwoOperatorROIElement& other)
{
    *d_ = *other.d_;
    return *this;
}

KwoOperatorROIElement::~KwoOperatorROIElement() = default;

KwoOperatorROIPrivate::KwoOperatorROIPrivate()
    : roiAlign_(fresh(KwoVariable::ROIAlignment))
    , maskAlign_(fresh(KwoVariable::ROIAlignment))
{
}

// Assigns field by field, and the copy constructor of KwoOperatorROI relies on it too. A field
// added to the class must be added here, or copies will lose it.
KwoOperatorROIPrivate& KwoOperatorROIPrivate::operator=(const KwoOperatorROIPrivate& other)
{
    multi_ = other.multi_;
    supported_ = other.supported_;
    elements_ = other.elements_;
    roiAlign_ = other.roiAlign_;
    maskAlign_ = other.maskAlign_;
    enabled_ = other.enabled_;
    roiAlignOn_ = other.roiAlignOn_;
    maskAlignOn_ = other.maskAlignOn_;
    sync_ = other.sync_;
    base_ = other.base_;
    baseMask_ = other.baseMask_;
    maskEnabled_ = other.maskEnabled_;
    return *this;
}

// A variable of another type is ignored without a report, and the alignment set before stays in
// place.
void KwoOperatorROIPrivate::setROIAlignReference(const KwoVariable& v)
{
    KwoVariable given = v;
    if (given.variableType() == KwoVariable::ROIAlignment)
        roiAlign_ = given;
}

void KwoOperatorROIPrivate::setMaskAlignReference(const KwoVariable& v)
{
    KwoVariable given = v;
    if (given.variableType() == KwoVariable::ROIAlignment)
        maskAlign_ = given;
}

// The index must name an existing element: with three elements 0 to 2 are accepted and 3 is
// refused. An empty list therefore refuses every index, and its first element has to come through
// addElement.
bool KwoOperatorROIPrivate::insertElement(int i, const KwoOperatorROIElement& e)
{
    if (i < 0 || i >= countElements())
        return false;
    elements_.insert(i, e);
    return true;
}

bool KwoOperatorROIPrivate::replaceElement(int i, const KwoOperatorROIElement& e)
{
    if (i < 0 || i >= countElements())
        return false;
    elements_[i] = e;
    return true;
}

bool KwoOperatorROIPrivate::removeElement(int i)
{
    if (i < 0 || i >= countElements())
        return false;
    elements_.removeAt(i);
    return true;
}

// Both positions must name existing elements; otherwise the order stays unchanged.
bool KwoOperatorROIPrivate::moveElement(int from, int to)
{
    if (from < 0 || from >= countElements() || to < 0 || to >= countElements())
        return false;
    elements_.move(from, to);
    return true;
}

// On false, out has not been touched.
bool KwoOperatorROIPrivate::getElement(int i, KwoOperatorROIElement* out) const
{
    if (i < 0 || i >= countElements())
        return false;
    *out = elements_.at(i);
    return true;
}

// Does nothing when elements exist, so it can be called again without adding a second default or
// overwriting the user's elements.
void KwoOperatorROIPrivate::setDefaultROI()
{
    if (!elements_.isEmpty())
        return;
    KwoOperatorROIElement e;
    // Only a placeholder, overwritten by the element's format variable in the next step. That
    // variable then gets the default text and is handed back through setFormatVariable, so the
    // element has the text even if the one handed out was a separate copy.
    KwoVariable format(static_cast<KwoOperator*>(nullptr));
    e.d_ptr()->getFormatVariable(&format);
    format.setValue(KwoVariant(KwoString(kDefaultText)));
    e.d_ptr()->setFormatVariable(format);
    addElement(e);
}

// Reads the shape text with the value variables of element index as the targets of its references.
KwoShapeArray KwoOperatorROIPrivate::getShape(const QString& text, int index) const
{
    // For an index outside the list this stays empty: constants in the text are still read, while
    // a number reference yields 0.0 and references to points or shapes yield empty lists.
    KwoVariableArray values;
    if (index >= 0 && index < countElements()) {
        KwoVariableArray* own = nullptr;
        elements_.at(index).d_ptr()->getValVariableArr(&own);
        values = *own;
    }
    return visionbase::readShapeText(text, visionbase::ValueVariables(values));
}

void KwoOperatorROIPrivate::getVarialbeName(KwoVariable& source, QString& path, KwoRefFormat& format)
{
    visionbase::variablePath(source, path, format);
}

double KwoOperatorROIPrivate::getFormatInfotoNuble(KwoVariable source, KwoRefFormat& format)
{
    return visionbase::referencedNumber(source, format);
}

bool KwoOperatorROIPrivate::getValueShapeArray(KwoVariable& source, KwoRefFormat& format, KwoShapeArray& out)
{
    return visionbase::referencedShapes(source, format, out);
}

KwoOperatorROI::KwoOperatorROI()
    : d_(std::make_unique<KwoOperatorROIPrivate>())
{
}

KwoOperatorROI::KwoOperatorROI(const KwoOperatorROI& other)
    : KwoOperatorROI()
{
    *d_ = *other.d_;
}

KwoOperatorROI& KwoOperatorROI::operator=(const KwoOperatorROI& other)
{
    *d_ = *other.d_;
    return *this;
}

KwoOperatorROI::~KwoOperatorROI() = default;
