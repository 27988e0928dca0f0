// FloatBase: the IFloat face shared by every floating-point node type.
#pragma once

#include "fixed_limit.h"
#include "node.h"
#include "value_node.h"

#include <limits>

namespace GenApi_3_4::detail {

// Implements the numeric, text and limit handling once, leaving derived classes to supply
// readValue and writeValue. The public IFloat methods that touch the value or limits lock and then
// call the lower-case ones, which other nodes use directly. Derived classes may also override the
// natural limits and step, which are consulted when the description gives none. A derived resolve
// must call this one, or the limit links stay unset.
class FloatBase : public ValueNode<IFloat> {
public:
    using ValueNode::ValueNode;

    bool hasNumericValue() const override { return true; }
    bool isFloatValued() const override { return true; }
    int64_t getInt(bool verify, bool ignoreCache) override;
    // Integers beyond 2^53 may lose their last digits in the conversion: 9007199254740993 becomes
    // 9007199254740992.
    void setInt(int64_t value, bool verify) override { setFloat(static_cast<double>(value), verify); }
    double getFloat(bool verify, bool ignoreCache) override;
    void setFloat(double value, bool verify) override;
    int64_t intMin() override;
    int64_t intMax() override;
    double floatMin() override;
    double floatMax() override;
    bool floatHasInc() override;
    double floatInc() override;
    std::string getText(bool verify, bool ignoreCache) override;
    void setText(const std::string& text, bool verify) override;
    void resolve() override;

    void SetValue(double Value, bool Verify = true) override;
    double GetValue(bool Verify = false, bool IgnoreCache = false) override;
    double GetMin() override;
    double GetMax() override;
    bool HasInc() override;
    EIncMode GetIncMode() override;
    double GetInc() override;
    double_autovector_t GetListOfValidValues(bool bounded = true) override;
    ERepresentation GetRepresentation() override;
    gcstring GetUnit() const override;
    EDisplayNotation GetDisplayNotation() const override;
    int64_t GetDisplayPrecision() const override;
    void ImposeMin(double Value) override;
    void ImposeMax(double Value) override;

protected:
    // Called by getFloat after the access check and under Busy; range checking is left to the
    // caller.
    virtual double readValue(bool verify, bool ignoreCache) = 0;
    // What a read with Verify checks: the value within the limits.
    void checkReadRange(double v);
    // Receives a value that has passed the checks in setFloat, but without verify it may lie
    // outside the limits.
    virtual void writeValue(double value, bool verify) = 0;
    // The default bounds span all finite doubles, so a checked write still refuses infinity.
    virtual double naturalMin() { return std::numeric_limits<double>::lowest(); }
    virtual double naturalMax() { return std::numeric_limits<double>::max(); }
    virtual bool naturalHasInc() { return false; }
    virtual double naturalInc() { return 0; }

    Node* pMin_ = nullptr;
    Node* pMax_ = nullptr;
    Node* pInc_ = nullptr;
    FixedLimit<double> min_, max_, inc_;
    // The starting values are neutral: taking the larger minimum and smaller maximum leaves the
    // node's own limits unchanged.
    double imposedMin_ = std::numeric_limits<double>::lowest();
    double imposedMax_ = std::numeric_limits<double>::max();
};

} // namespace GenApi_3_4::detail
