// Formula nodes: SwissKnife and IntSwissKnife (read-only results) and Converter and IntConverter (two-way).
#pragma once

#include "float_base.h"
#include "formula_variables.h"
#include "integer_base.h"

#include <memory>

namespace GenApi_3_4::detail {

// The last result of a formula node, kept while nothing it reads changes; never kept when it reads a
// register that must not be cached, since such a value changes without notice.
class FormulaCache {
public:
    const Number* get(const Node& owner, bool ignoreCache);
    // Keeps the value unless the node reads something volatile; tells whether it did.
    bool store(Number value);
    void drop() { valid_ = false; }
    bool valid() const { return valid_; }
    // Whether nothing the node reads changes without notice (known after the first get), so that the
    // formula may keep its variables' values by their stamps.
    bool keeps() const { return kind_ == Kind::Cachable; }

private:
    Number value_ = Number::ofInt(0);
    bool valid_ = false;
    enum class Kind : uint8_t { Unknown, Cachable, Volatile } kind_ = Kind::Unknown;
};

// What a SwissKnife node holds: its variables, its formula and its last result.
struct KnifeFormula {
    FormulaVariables vars;
    Formula formula;
    FormulaCache cache;

    void resolve(Node& owner);
    // The formula's value, from the variables' kept values where nothing it reads is volatile.
    Number evaluate(bool floatMode, bool ignoreCache);
    void drop(Node& owner)
    {
        cache.drop();
        owner.unstampValue();
    }
};

class IntSwissKnifeNode final : public IntegerBase {
public:
    IntSwissKnifeNode(NodeContext& map, NodeDesc desc)
        : IntegerBase(map, std::move(desc), intfIInteger)
    {
    }
    void resolve() override;
    // As IntegerBase's, with this type's access and value taken without virtual calls.
    int64_t getInt(bool verify, bool ignoreCache) override;
    int64_t GetValue(bool Verify = false, bool IgnoreCache = false) override;
    EAccessMode baseAccess() const override { return RO; }
    bool shallowBaseAccess() const override { return true; }
    void dropCache() override { knife_.drop(*this); }
    bool ownCacheValid() const override { return knife_.cache.valid(); }

protected:
    int64_t readValue(bool verify, bool ignoreCache) override;
    void writeValue(int64_t value, bool verify) override;

private:
    int64_t value(bool verify, bool ignoreCache);
    KnifeFormula knife_;
};

class SwissKnifeNode final : public FloatBase {
public:
    SwissKnifeNode(NodeContext& map, NodeDesc desc)
        : FloatBase(map, std::move(desc), intfIFloat)
    {
    }
    void resolve() override;
    // As FloatBase's, with this type's access and value taken without virtual calls.
    double getFloat(bool verify, bool ignoreCache) override;
    double GetValue(bool Verify = false, bool IgnoreCache = false) override;
    EAccessMode baseAccess() const override { return RO; }
    bool shallowBaseAccess() const override { return true; }
    void dropCache() override { knife_.drop(*this); }
    bool ownCacheValid() const override { return knife_.cache.valid(); }

protected:
    double readValue(bool verify, bool ignoreCache) override;
    void writeValue(double value, bool verify) override;

private:
    double value(bool verify, bool ignoreCache);
    KnifeFormula knife_;
};

// The two formulas of a converter: FormulaFrom turns the device value TO into the feature value,
// FormulaTo turns the feature value FROM into the device value.
class ConverterCore {
public:
    void resolve(Node& owner);
    EAccessMode access() const { return value_->accessMode(); }
    Number read(bool floatMode, bool verify, bool ignoreCache);
    void write(Number value, bool floatMode, bool verify);
    // Feature limits from the device value's limits, ordered by the slope.
    std::pair<Number, Number> limits(bool floatMode);
    Node* valueNode() const { return value_; }

private:
    Number from(Number raw, bool floatMode);

    Node* owner_ = nullptr;
    Node* value_ = nullptr;
    FormulaVariables vars_;
    Formula to_;
    Formula from_;
    std::string slope_;
};

class ConverterNode : public FloatBase {
public:
    ConverterNode(NodeContext& map, NodeDesc desc)
        : FloatBase(map, std::move(desc), intfIFloat)
    {
    }
    void resolve() override;
    EAccessMode baseAccess() const override { return core_.access(); }
    bool ownCacheValid() const override { return core_.valueNode()->ownCacheValid(); }

protected:
    double readValue(bool verify, bool ignoreCache) override;
    void writeValue(double value, bool verify) override;
    double naturalMin() override { return core_.limits(true).first.asFloat(); }
    double naturalMax() override { return core_.limits(true).second.asFloat(); }

private:
    ConverterCore core_;
};

class IntConverterNode : public IntegerBase {
public:
    IntConverterNode(NodeContext& map, NodeDesc desc)
        : IntegerBase(map, std::move(desc), intfIInteger)
    {
    }
    void resolve() override;
    EAccessMode baseAccess() const override { return core_.access(); }
    bool ownCacheValid() const override { return core_.valueNode()->ownCacheValid(); }

protected:
    int64_t readValue(bool verify, bool ignoreCache) override;
    void writeValue(int64_t value, bool verify) override;
    int64_t naturalMin() override { return core_.limits(false).first.asInt(); }
    int64_t naturalMax() override { return core_.limits(false).second.asInt(); }

private:
    ConverterCore core_;
};

} // namespace GenApi_3_4::detail
