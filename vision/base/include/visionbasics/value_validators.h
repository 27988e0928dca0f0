// The value validators: number, point, 3D point, 3D plane and their arrays; bool and string and their arrays.
#pragma once

#include "variantdata/kwo_string.h"
#include "visionbasics/kwo_validator.h"

// Owns the handle of the connected variable; connect accepts a variable of the served type.
class VISIONBASICS_EXPORT KwoValueValidatorBase : public KwoVariableValidator {
public:
    // The override makes the compiler check that the base destructor is virtual, so deleting a
    // validator through a base pointer runs this one as well. The body is defined out of line.
    ~KwoValueValidatorBase() override;
    // Lends the pointer without handing over ownership: the caller must not delete it. It is null
    // until a variable has been connected.
    KwoVariable* getVariable() const { return var_; }

protected:
    // The one place where all connect methods below end up. Each passes the KwoVariable type it
    // serves and whether the variable must be in use, and hands the result back unchanged. A new
    // validator should connect through here too, so that the type check and the handling of the
    // handle stay in one place.
    bool connectTo(KwoVariable* v, int servedType, bool requireInUse);
    // Goes straight through var_, so a variable must be connected before this is called. The
    // result is that of getValue, and callers have to check it before using out.
    bool read(KwoVariant* out) { return var_->getValue(out); }
    // Shared by every validator through this base. Derived classes can reach it, but changing it
    // directly bypasses the type check and the handle's ownership, so leave that to connectTo.
    KwoVariable* var_ = nullptr;
};

// Accessors of a limit pair named Name (XLessThan, XLessThanEnabled, ...) over the member pair m.
#define KWO_LIMIT_ACCESSORS(Name, m)                                                                                   \
    void set##Name##LessThan(double v)                                                                                 \
    {                                                                                                                  \
        m.lessThan = v;                                                                                                \
    }                                                                                                                  \
    double Name##LessThan() const                                                                                      \
    {                                                                                                                  \
        return m.lessThan;                                                                                             \
    }                                                                                                                  \
    void set##Name##GreaterThan(double v)                                                                              \
    {                                                                                                                  \
        m.greaterThan = v;                                                                                             \
    }                                                                                                                  \
    double Name##GreaterThan() const                                                                                   \
    {                                                                                                                  \
        return m.greaterThan;                                                                                          \
    }                                                                                                                  \
    void enable##Name##LessThan(bool on)                                                                               \
    {                                                                                                                  \
        m.lessThanOn = on;                                                                                             \
    }                                                                                                                  \
    bool Name##LessThanEnabled() const                                                                                 \
    {                                                                                                                  \
        return m.lessThanOn;                                                                                           \
    }                                                                                                                  \
    void enable##Name##GreaterThan(bool on)                                                                            \
    {                                                                                                                  \
        m.greaterThanOn = on;                                                                                          \
    }                                                                                                                  \
    bool Name##GreaterThanEnabled() const                                                                              \
    {                                                                                                                  \
        return m.greaterThanOn;                                                                                        \
    }

// The unnamed pair of a number or number array (lessThan, lessThanEnabled, ...).
#define KWO_VALUE_ACCESSORS(m)                                                                                         \
    void setLessThan(double v)                                                                                         \
    {                                                                                                                  \
        m.lessThan = v;                                                                                                \
    }                                                                                                                  \
    double lessThan() const                                                                                            \
    {                                                                                                                  \
        return m.lessThan;                                                                                             \
    }                                                                                                                  \
    void setGreaterThan(double v)                                                                                      \
    {                                                                                                                  \
        m.greaterThan = v;                                                                                             \
    }                                                                                                                  \
    double greaterThan() const                                                                                         \
    {                                                                                                                  \
        return m.greaterThan;                                                                                          \
    }                                                                                                                  \
    void enableLessThan(bool on)                                                                                       \
    {                                                                                                                  \
        m.lessThanOn = on;                                                                                             \
    }                                                                                                                  \
    bool lessThanEnabled() const                                                                                       \
    {                                                                                                                  \
        return m.lessThanOn;                                                                                           \
    }                                                                                                                  \
    void enableGreaterThan(bool on)                                                                                    \
    {                                                                                                                  \
        m.greaterThanOn = on;                                                                                          \
    }                                                                                                                  \
    bool greaterThanEnabled() const                                                                                    \
    {                                                                                                                  \
        return m.greaterThanOn;                                                                                        \
    }

// Takes no name parameter, so a class can use it only once; a second use would define the same
// methods again. Lengths share the pair type of the value limits, which is why the getters cast
// back to int: setLengthLessThan(10) stores 10 in m.lessThan and lengthLessThan() returns 10.
// Setting a length does not switch its limit on; that takes the matching enable method. The
// setters do not compare the two limits or reject a negative length.
#define KWO_LENGTH_ACCESSORS(m)                                                                                        \
    void setLengthLessThan(int v)                                                                                      \
    {                                                                                                                  \
        m.lessThan = v;                                                                                                \
    }                                                                                                                  \
    int lengthLessThan() const                                                                                         \
    {                                                                                                                  \
        return static_cast<int>(m.lessThan);                                                                           \
    }                                                                                                                  \
    void setLengthGreaterThan(int v)                                                                                   \
    {                                                                                                                  \
        m.greaterThan = v;                                                                                             \
    }                                                                                                                  \
    int lengthGreaterThan() const                                                                                      \
    {                                                                                                                  \
        return static_cast<int>(m.greaterThan);                                                                        \
    }                                                                                                                  \
    void enableLengthLessThan(bool on)                                                                                 \
    {                                                                                                                  \
        m.lessThanOn = on;                                                                                             \
    }                                                                                                                  \
    bool lengthLessThanEnabled() const                                                                                 \
    {                                                                                                                  \
        return m.lessThanOn;                                                                                           \
    }                                                                                                                  \
    void enableLengthGreaterThan(bool on)                                                                              \
    {                                                                                                                  \
        m.greaterThanOn = on;                                                                                          \
    }                                                                                                                  \
    bool lengthGreaterThanEnabled() const                                                                              \
    {                                                                                                                  \
        return m.greaterThanOn;                                                                                        \
    }

// Holds one limit pair for a single number. A limit has a value and a switch that are set
// separately: after setLessThan(50) the value is 50, but lessThanEnabled() stays false until
// enableLessThan(true).
class VISIONBASICS_EXPORT KwoNumberValidator : public KwoValueValidatorBase {
public:
    // The ids in this header are 0 to 7 and 9 to 12, each used by one class. This id is separate
    // from the KwoVariable constant given to connect, so changing one does not change the other.
    int type() override { return 1; }
    bool validate() override;
    // Asks for a variable that is in use, as the bool validator does; the other validators here
    // pass false.
    virtual bool connect(KwoVariable* v) { return connectTo(v, KwoVariable::Number, true); }
    KWO_VALUE_ACCESSORS(pair_)

private:
    // Starts with the values 100 and 0 and both switches off. The accessors above may name this
    // member before its declaration because member function bodies are compiled as if the class
    // were already complete.
    KwoLimitPair pair_ { 100.0, false, 0.0, false };
};

// Keeps an independent limit pair for each coordinate, so X can be limited while Y is left open.
class VISIONBASICS_EXPORT KwoPointValidator : public KwoValueValidatorBase {
public:
    int type() override { return 3; }
    bool validate() override;
    // Passes false for requireInUse, so being in use is not a condition for connecting a point.
    virtual bool connect(KwoVariable* v) { return connectTo(v, KwoVariable::Point, false); }
    // Generates setXLessThan, XLessThan, enableXLessThan, XLessThanEnabled and the four
    // GreaterThan counterparts, all working on x_. The next use does the same for y_, so
    // setYGreaterThan(5) changes y_.greaterThan and leaves x_ alone.
    KWO_LIMIT_ACCESSORS(X, x_)
    KWO_LIMIT_ACCESSORS(Y, y_)

private:
    // Both coordinates start from the values 999 and 0 with all switches off, so no limit is
    // enabled on a new validator.
    KwoLimitPair x_ { 999.0, false, 0.0, false };
    KwoLimitPair y_ { 999.0, false, 0.0, false };
};

// Combines three settings that do not affect each other: a limit pair for the element values, one
// for the array length, and a mode for the values. A single pair covers all elements; there are no
// limits per index.
class VISIONBASICS_EXPORT KwoNumberArrayValidator : public KwoValueValidatorBase {
public:
    int type() override { return 5; }
    bool validate() override;
    // Takes only the array type. A single number goes to KwoNumberValidator, which has its own id
    // and also requires the variable to be in use.
    virtual bool connect(KwoVariable* v) { return connectTo(v, KwoVariable::NumberArray, false); }
    KWO_VALUE_ACCESSORS(pair_)
    KWO_LENGTH_ACCESSORS(length_)
    void setValueMode(KwoCriteriaMode m) { mode_ = m; }
    // The mode belongs to the value limits; the length pair has none.
    KwoCriteriaMode valueMode() const { return mode_; }

private:
    KwoLimitPair pair_ { 100.0, false, 0.0, false };
    // A separate pair from pair_, with other starting values: 10 and 1 instead of 100 and 0.
    // Enabling a value limit leaves the length switches off, and the reverse.
    KwoLimitPair length_ { 10.0, false, 1.0, false };
    KwoCriteriaMode mode_ = KwoCriteriaWhole;
};

// The array form of the point validator: the same X and Y pairs, plus a length pair and one mode
// per coordinate. Limits and modes are set per coordinate, so X and Y can follow different modes.
class VISIONBASICS_EXPORT KwoPointArrayValidator : public KwoValueValidatorBase {
public:
    int type() override { return 7; }
    bool validate() override;
    // A single point is a different variable type and belongs to KwoPointValidator.
    virtual bool connect(KwoVariable* v) { return connectTo(v, KwoVariable::PointArray, false); }
    KWO_LIMIT_ACCESSORS(X, x_)
    KWO_LIMIT_ACCESSORS(Y, y_)
    KWO_LENGTH_ACCESSORS(length_)
    void setValueXMode(KwoCriteriaMode m) { xMode_ = m; }
    // Reads the mode of the X limits only. Changing xMode_ leaves yMode_ as it was, so code that
    // wants one mode for the whole point has to set both.
    KwoCriteriaMode valueXMode() const { return xMode_; }
    void setValueYMode(KwoCriteriaMode m) { yMode_ = m; }
    KwoCriteriaMode valueYMode() const { return yMode_; }

private:
    KwoLimitPair x_ { 999.0, false, 0.0, false };
    KwoLimitPair y_ { 999.0, false, 0.0, false };
    // One pair for the array as a whole, since X and Y come from the same points and so have the
    // same count.
    KwoLimitPair length_ { 10.0, false, 1.0, false };
    // Both modes start as KwoCriteriaWhole, as do the modes of the other validators here.
    KwoCriteriaMode xMode_ = KwoCriteriaWhole;
    KwoCriteriaMode yMode_ = KwoCriteriaWhole;
};

// Has no limit pair and no enable switch: one condition is its entire setting, and it is in force
// from construction. Compare KwoBoolArrayValidator, where the condition has a switch.
class VISIONBASICS_EXPORT KwoBoolValidator : public KwoValueValidatorBase {
public:
    // The numbers are written out and the underlying type is fixed to int, so a mode can be kept
    // as a plain integer. Keep the values as they are if integers are exchanged with callers.
    // KwoBoolArrayValidator declares an enum with the same names and values, but it is a distinct
    // type and needs a cast to convert.
    enum ConditionMode : int { ConditionTrue = 0, ConditionFalse = 1, ConditionInvalid = 2 };
    int type() override { return 0; }
    bool validate() override;
    // Requires the variable to be in use, which the bool array validator does not.
    bool connect(KwoVariable* v) { return connectTo(v, KwoVariable::Bool, true); }
    void setConditon(ConditionMode c) { condition_ = c; }
    ConditionMode getCondition() const { return condition_; }

private:
    ConditionMode condition_ = ConditionTrue;
};

// Keeps a length pair and a text setting side by side. The text setting consists of value_, its
// switch, the regexp switch and the mode; each is stored on its own, and no setter changes
// another.
class VISIONBASICS_EXPORT KwoStringValidator : public KwoValueValidatorBase {
public:
    int type() override { return 2; }
    bool validate() override;
    virtual bool connect(KwoVariable* v) { return connectTo(v, KwoVariable::String, false); }
    KWO_LENGTH_ACCESSORS(length_)
    void setValueString(KwoString s) { value_ = s; }
    // Writes a copy into the caller's string, so out must point to an existing KwoString. The text
    // is delivered whether or not the value limit is enabled.
    void getValueString(KwoString* out) { *out = value_; }
    // Only flips the switch. The text stays in value_ while the limit is off and is there again
    // when it is switched back on.
    void enableValueLimit(bool on) { valueOn_ = on; }
    bool isValueLimitEnabled() const { return valueOn_; }
    // Independent of enableValueLimit: switching the regexp flag on does not enable the value
    // limit. The text is not examined here, so a malformed pattern goes unreported at this point.
    void enableRegexp(bool on) { regexpOn_ = on; }
    bool isRegexpEnabled() const { return regexpOn_; }
    void setValueMode(KwoCriteriaMode m) { mode_ = m; }
    KwoCriteriaMode valueMode() const { return mode_; }

private:
    // Both length values start at 1, unlike the 10 and 1 of the number and point arrays. Set the
    // lengths wanted before enabling either limit.
    KwoLimitPair length_ { 1.0, false, 1.0, false };
    KwoCriteriaMode mode_ = KwoCriteriaWhole;
    // One text serves both settings of regexpOn_; there is no separate field for a pattern, so a
    // caller changing that flag should also check that the text still fits.
    KwoString value_;
    bool valueOn_ = false;
    bool regexpOn_ = false;
};

// Offers the same settings as KwoStringValidator, but for an array. There is one reference text
// and one mode for the whole array, not one per element. The two classes share no code beyond the
// base, so a setting added to one has to be added to the other by hand.
class VISIONBASICS_EXPORT KwoStringArrayValidator : public KwoValueValidatorBase {
public:
    int type() override { return 6; }
    bool validate() override;
    // Accepts the array type only; a single string is served by KwoStringValidator.
    virtual bool connect(KwoVariable* v) { return connectTo(v, KwoVariable::StringArray, false); }
    KWO_LENGTH_ACCESSORS(length_)
    void setValueString(KwoString s) { value_ = s; }
    // As in the string validator, out must not be null, because it is assigned through directly.
    void getValueString(KwoString* out) { *out = value_; }
    void enableValueLimit(bool on) { valueOn_ = on; }
    bool isValueLimitEnabled() const { return valueOn_; }
    void enableRegexp(bool on) { regexpOn_ = on; }
    bool isRegexpEnabled() const { return regexpOn_; }
    void setValueMode(KwoCriteriaMode m) { mode_ = m; }
    KwoCriteriaMode valueMode() const { return mode_; }

private:
    // This class has no numeric value limits, so the length pair is the only one it holds.
    KwoLimitPair length_ { 1.0, false, 1.0, false };
    KwoCriteriaMode mode_ = KwoCriteriaWhole;
    KwoString value_;
    bool valueOn_ = false;
    bool regexpOn_ = false;
};

// Adds a length pair, a mode and an enable switch to the condition of the single bool validator.
// Choosing a condition is not enough here: after setConditon(ConditionFalse) the limit is still
// off until enableValueLimit(true).
class VISIONBASICS_EXPORT KwoBoolArrayValidator : public KwoValueValidatorBase {
public:
    // Repeats the enum of KwoBoolValidator with equal numbers. Keep both in step, so that an
    // integer converted to either type means the same condition.
    enum ConditionMode : int { ConditionTrue = 0, ConditionFalse = 1, ConditionInvalid = 2 };
    int type() override { return 4; }
    bool validate() override;
    virtual bool connect(KwoVariable* v) { return connectTo(v, KwoVariable::BoolArray, false); }
    void setConditon(ConditionMode c) { condition_ = c; }
    ConditionMode getCondition() const { return condition_; }
    void enableValueLimit(bool on) { valueOn_ = on; }
    // Named without the "is" that the string validators use for the same query, so code written
    // generically over these classes must allow for both spellings.
    bool valueLimitEnabled() const { return valueOn_; }
    void setValueMode(KwoCriteriaMode m) { mode_ = m; }
    KwoCriteriaMode valueMode() const { return mode_; }
    KWO_LENGTH_ACCESSORS(length_)

private:
    KwoLimitPair length_ { 1.0, false, 1.0, false };
    // Off at construction, so the initial ConditionTrue below is only a stored choice until the
    // limit is enabled.
    bool valueOn_ = false;
    ConditionMode condition_ = ConditionTrue;
    KwoCriteriaMode mode_ = KwoCriteriaWhole;
};

// Validators of 3D points and planes: one limit pair per coordinate or coefficient.
class VISIONBASICS_EXPORT Kwo3DPointValidator : public KwoValueValidatorBase {
public:
    // The 3D ids continue at 9, leaving 8 without a class in this header.
    int type() override { return 9; }
    bool validate() override;
    // Serves Point3D only; a two-coordinate point has its own type and validator.
    virtual bool connect(KwoVariable* v) { return connectTo(v, KwoVariable::Point3D, false); }
    // The accessors fix the meaning of the array positions: 0 is X, 1 is Y and 2 is Z. For
    // example, enableYLessThan(true) sets c_[1].lessThanOn. Code that walks c_ has to take the
    // coordinates in this order.
    KWO_LIMIT_ACCESSORS(X, c_[0])
    KWO_LIMIT_ACCESSORS(Y, c_[1])
    KWO_LIMIT_ACCESSORS(Z, c_[2])

private:
    // An array instead of named members lets one loop handle all coordinates. Every entry needs
    // its own initializer: leaving one out would not give it the 999 and 0 of the others.
    KwoLimitPair c_[3] = { { 999.0, false, 0.0, false }, { 999.0, false, 0.0, false }, { 999.0, false, 0.0, false } };
};

// Limits the four plane coefficients one by one. They are treated as plain numbers here, and the
// setters neither normalize them nor relate one to another.
class VISIONBASICS_EXPORT Kwo3DPlaneValidator : public KwoValueValidatorBase {
public:
    int type() override { return 10; }
    bool validate() override;
    // Takes a single plane; an array of planes goes to Kwo3DPlaneArrayValidator.
    virtual bool connect(KwoVariable* v) { return connectTo(v, KwoVariable::Plane3D, false); }
    // Positions 0 to 3 stand for A, B, C and D, so setDGreaterThan(-2) stores -2 in
    // c_[3].greaterThan. The plane array validator uses the same order.
    KWO_LIMIT_ACCESSORS(A, c_[0])
    KWO_LIMIT_ACCESSORS(B, c_[1])
    KWO_LIMIT_ACCESSORS(C, c_[2])
    KWO_LIMIT_ACCESSORS(D, c_[3])

private:
    KwoLimitPair c_[4] = { { 999.0, false, 0.0, false }, { 999.0, false, 0.0, false }, { 999.0, false, 0.0, false },
        { 999.0, false, 0.0, false } };
};

// Extends the limits of a 3D point to an array, with a mode per coordinate and a length pair for
// the whole array.
class VISIONBASICS_EXPORT Kwo3DPointArrayValidator : public KwoValueValidatorBase {
public:
    int type() override { return 11; }
    bool validate() override;
    // Connects without requiring the variable to be in use, like the other array validators.
    virtual bool connect(KwoVariable* v) { return connectTo(v, KwoVariable::Point3DArray, false); }
    KWO_LIMIT_ACCESSORS(X, c_[0])
    KWO_LIMIT_ACCESSORS(Y, c_[1])
    KWO_LIMIT_ACCESSORS(Z, c_[2])
    KWO_LENGTH_ACCESSORS(length_)
    void setValueXMode(KwoCriteriaMode m) { mode_[0] = m; }
    // mode_ uses the same index as c_: entry 0 holds the mode for the limits in c_[0], and so on.
    // Both arrays must be reordered together, or a mode would apply to another coordinate's
    // limits.
    KwoCriteriaMode valueXMode() const { return mode_[0]; }
    void setValueYMode(KwoCriteriaMode m) { mode_[1] = m; }
    KwoCriteriaMode valueYMode() const { return mode_[1]; }
    void setValueZMode(KwoCriteriaMode m) { mode_[2] = m; }
    KwoCriteriaMode valueZMode() const { return mode_[2]; }

private:
    KwoLimitPair c_[3] = { { 999.0, false, 0.0, false }, { 999.0, false, 0.0, false }, { 999.0, false, 0.0, false } };
    // Not part of the per-coordinate arrays, because all three coordinates share one element
    // count.
    KwoLimitPair length_ { 10.0, false, 1.0, false };
    // Each entry is written out because an omitted one would be value-initialized to zero, which
    // need not be KwoCriteriaWhole.
    KwoCriteriaMode mode_[3] = { KwoCriteriaWhole, KwoCriteriaWhole, KwoCriteriaWhole };
};

// The widest validator here: four coefficient pairs, four modes and a length pair, all set
// independently. Configuring it fully means setting a value, a switch and a mode for each
// coefficient that matters.
class VISIONBASICS_EXPORT Kwo3DPlaneArrayValidator : public KwoValueValidatorBase {
public:
    int type() override { return 12; }
    bool validate() override;
    // The accepted type must match what validate reads, so change the constant and the validation
    // code together.
    virtual bool connect(KwoVariable* v) { return connectTo(v, KwoVariable::Plane3DArray, false); }
    KWO_LIMIT_ACCESSORS(A, c_[0])
    KWO_LIMIT_ACCESSORS(B, c_[1])
    KWO_LIMIT_ACCESSORS(C, c_[2])
    KWO_LIMIT_ACCESSORS(D, c_[3])
    KWO_LENGTH_ACCESSORS(length_)
    void setValueAMode(KwoCriteriaMode m) { mode_[0] = m; }
    // Modes follow the coefficients in the order A, B, C, D. With setValueCMode only mode_[2]
    // changes, the entry that goes with the limits in c_[2].
    KwoCriteriaMode valueAMode() const { return mode_[0]; }
    void setValueBMode(KwoCriteriaMode m) { mode_[1] = m; }
    KwoCriteriaMode valueBMode() const { return mode_[1]; }
    void setValueCMode(KwoCriteriaMode m) { mode_[2] = m; }
    KwoCriteriaMode valueCMode() const { return mode_[2]; }
    void setValueDMode(KwoCriteriaMode m) { mode_[3] = m; }
    KwoCriteriaMode valueDMode() const { return mode_[3]; }

private:
    // The size 4 has to agree with mode_ below and with the highest index used by the accessors,
    // which is 3 for D.
    KwoLimitPair c_[4] = { { 999.0, false, 0.0, false }, { 999.0, false, 0.0, false }, { 999.0, false, 0.0, false },
        { 999.0, false, 0.0, false } };
    // Starts at 10 and 1 with both switches off, the same as the other number and point arrays.
    KwoLimitPair length_ { 10.0, false, 1.0, false };
    KwoCriteriaMode mode_[4] = { KwoCriteriaWhole, KwoCriteriaWhole, KwoCriteriaWhole, KwoCriteriaWhole };
};
