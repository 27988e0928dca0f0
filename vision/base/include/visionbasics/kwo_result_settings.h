// Result settings of an operator: filter conditions, sort keys and graphic elements, and their lists.
#pragma once

#include "variantdata/image.h"
#include "variantdata/shape.h"
#include "visionbasics/kwo_element_list.h"
#include "visionbasics/kwo_variable.h"

#include <array>
#include <cstdint>

// A filter condition: a variable, a range and a logic type and priority; stored only.
class VISIONBASICS_EXPORT KwoFilterElement {
public:
    enum LogicType : int { LogicAnd = 0, LogicOr = 1 };

    KwoFilterElement();
    // The parameter is a non-const reference, so a const handle or a temporary does not compile
    // here; callers need a named KwoVariable.
    void setVariable(KwoVariable& v) { variable_ = v; }
    // Writes through out unconditionally, as the other getters of this class do, so out must point
    // to an existing object.
    void getVariable(KwoVariable* out) const { *out = variable_; }
    // The bounds are not checked against each other. Starting from 0 and 100, setMinimum(200)
    // leaves the range 200 to 100 until setMaximum(300) follows, so code that reads the pair
    // between the two calls sees an inverted range.
    void setMinimum(double v) { minimum_ = v; }
    void getMinimum(double* out) const { *out = minimum_; }
    void setMaximum(double v) { maximum_ = v; }
    void getMaximum(double* out) const { *out = maximum_; }
    void setLogicPriority(unsigned int p) { priority_ = p; }
    void getLogicPriority(unsigned int* out) const { *out = priority_; }
    void setLogicType(LogicType t) { logic_ = t; }
    void getLogicType(LogicType* out) const { *out = logic_; }

private:
    KwoVariable variable_;
    double minimum_ = 0.0;
    double maximum_ = 100.0;
    unsigned int priority_ = 0;
    LogicType logic_ = LogicAnd;
};

// A sort key: a variable and an order; stored only.
class VISIONBASICS_EXPORT KwoSorterElement {
public:
    enum SortOrder : int { Ascending = 0, Descending = 1 };

    KwoSorterElement();
    void setVariable(KwoVariable& v) { variable_ = v; }
    void getVariable(KwoVariable* out) const { *out = variable_; }
    void setOrder(SortOrder o) { order_ = o; }
    void getOrder(SortOrder* out) const { *out = order_; }

private:
    KwoVariable variable_;
    SortOrder order_ = Ascending;
};

// Display settings of one shape kind; which of them apply depends on the kind.
class VISIONBASICS_EXPORT KwoGraphicElement {
public:
    using Rgba = std::array<std::uint8_t, 4>;

    // The kind has no default and no setter, so it must be given here, and changing it means
    // making a new element.
    explicit KwoGraphicElement(int shapeKind);

    // The braces fill the array in the order red, green, blue, alpha. read() relies on the same
    // order, so change both together.
    void setPenColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { pen_ = { r, g, b, a }; }
    void getPenColor(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) const { read(pen_, r, g, b, a); }
    void setNGPenColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { ngPen_ = { r, g, b, a }; }
    void getNGPenColor(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) const { read(ngPen_, r, g, b, a); }
    void setBrushColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { brush_ = { r, g, b, a }; }
    void getBrushColor(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) const { read(brush_, r, g, b, a); }
    void setNGBrushColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { ngBrush_ = { r, g, b, a }; }
    void getNGBrushColor(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) const { read(ngBrush_, r, g, b, a); }
    void setFont(const KwoFont& f) { font_ = f; }
    void getFont(KwoFont* out) const { *out = font_; }
    // Sizes and widths are kept as given: zero and negative values are neither refused nor
    // clamped.
    void setPointSize(int s) { pointSize_ = s; }
    int pointSize() const { return pointSize_; }
    void setArrowSize(int s) { arrowSize_ = s; }
    int arrowSize() const { return arrowSize_; }
    void setLineWidth(int w) { lineWidth_ = w; }
    int lineWidth() const { return lineWidth_; }
    void setShapeArray(const KwoShapeArray& s) { shapes_ = s; }
    void getShapeArray(KwoShapeArray* out) const { *out = shapes_; }
    void setName(const KwoString& n) { name_ = n; }
    void getName(KwoString* out) const { *out = name_; }
    void enableDisplay(bool on) { display_ = on; }
    bool isEnableDisplay() const { return display_; }

    // These queries tell which settings apply to the kind. The setters do not consult them, so a
    // font or arrow size can be stored on an element whose kind has no use for it.
    bool penColorEnabled() const;
    bool brushColorEnabled() const;
    bool FontEnabled() const;
    bool pointSizeEnabled() const;
    bool arrowSizeEnabled() const;

private:
    // Shared by the four colour getters. All four pointers are written, so none may be null even
    // when a caller wants only one channel. With the initial pen_ the caller receives 0, 255, 0,
    // 255.
    static void read(const Rgba& c, uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a)
    {
        *r = c[0];
        *g = c[1];
        *b = c[2];
        *a = c[3];
    }
    Rgba pen_ { 0, 255, 0, 255 };
    Rgba ngPen_ { 255, 0, 0, 255 };
    Rgba brush_;
    Rgba ngBrush_;
    int pointSize_ = 5;
    int arrowSize_ = 7;
    int lineWidth_ = 0;
    KwoShapeArray shapes_;
    KwoString name_;
    bool display_ = true;
    KwoFont font_;
    int kind_;
};

class VISIONBASICS_EXPORT KwoOperatorFilter : public KwoElementList<KwoFilterElement> {
public:
    KwoOperatorFilter()
        : KwoElementList(true)
    {
    }
};

// Passes false to the list base, while the filter and graphics lists pass true; keep that
// difference when merging or copying these classes.
class VISIONBASICS_EXPORT KwoOperatorSorter : public KwoElementList<KwoSorterElement> {
public:
    KwoOperatorSorter()
        : KwoElementList(false)
    {
    }
};

class VISIONBASICS_EXPORT KwoOperatorGraphics : public KwoElementList<KwoGraphicElement> {
public:
    KwoOperatorGraphics()
        : KwoElementList(true)
    {
    }
};
