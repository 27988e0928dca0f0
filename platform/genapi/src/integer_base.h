// IntegerBase: the IInteger face shared by every integer-valued node type.
#pragma once

#include "fixed_limit.h"
#include "node.h"
#include "value_node.h"

#include <limits>

namespace GenApi_3_4::detail {

// Puts the IInteger interface on top of a few hooks that concrete integer nodes fill in. Callers
// enter through GetValue and SetValue, other nodes through getInt and setInt; both routes end in
// readValue and writeValue. The natural hooks supply limits, increment and representation where
// the description gives none.
class IntegerBase : public ValueNode<IInteger> {
public:
    using ValueNode::ValueNode;

    // Lets other nodes test for a number before they link here, as IntegerNode does with its
    // pValue target.
    bool hasNumericValue() const override { return true; }
    int64_t getInt(bool verify, bool ignoreCache) override;
    void setInt(int64_t value, bool verify) override;
    int64_t intMin() override;
    int64_t intMax() override;
    int64_t intInc() override;
    std::string getText(bool verify, bool ignoreCache) override;
    void setText(const std::string& text, bool verify) override;
    void resolve() override;

    void SetValue(int64_t Value, bool Verify = true) override;
    int64_t GetValue(bool Verify = false, bool IgnoreCache = false) override;
    int64_t GetMin() override;
    int64_t GetMax() override;
    EIncMode GetIncMode() override;
    int64_t GetInc() override;
    int64_autovector_t GetListOfValidValues(bool bounded = true) override;
    ERepresentation GetRepresentation() override;
    gcstring GetUnit() override;
    void ImposeMin(int64_t Value) override;
    void ImposeMax(int64_t Value) override;

protected:
    // The node's own value and natural limits, without access checks.
    virtual int64_t readValue(bool verify, bool ignoreCache) = 0;
    // setInt calls this with access already checked, and the range too if verify is set.
    virtual void writeValue(int64_t value, bool verify) = 0;
    virtual int64_t naturalMin() { return std::numeric_limits<int64_t>::min(); }
    virtual int64_t naturalMax() { return std::numeric_limits<int64_t>::max(); }
    virtual int64_t naturalInc() { return 1; }
    virtual ERepresentation naturalRepresentation() { return PureNumber; }
    void checkRange(int64_t value);

    // Null where the description has no such element; when set, the link takes precedence over the
    // fixed limit below.
    Node* pMin_ = nullptr;
    Node* pMax_ = nullptr;
    Node* pInc_ = nullptr;
    FixedLimit<int64_t> min_, max_, inc_;
    // The widest possible bounds, so they change nothing until a limit is imposed.
    int64_t imposedMin_ = std::numeric_limits<int64_t>::min();
    int64_t imposedMax_ = std::numeric_limits<int64_t>::max();
    std::vector<int64_t> validValues_;
};

// Text forms of integers by representation.
std::string integerToText(int64_t value, ERepresentation representation);
// Returns false for text in no known form and then leaves value untouched.
bool integerFromText(const std::string& text, int64_t& value);

} // namespace GenApi_3_4::detail
