// ValueSource: where a value node keeps its value (Value, pValue, indexed values) and where it writes copies.
#pragma once

#include "node.h"

#include <string>
#include <vector>

namespace GenApi_3_4::detail {

class ValueSource {
public:
    enum class Kind { None, Constant, Pointer, Indexed };

    // Reads Value/pValue/pValueIndexed/ValueIndexed/pIndex/ValueDefault/pValueDefault/pValueCopy of owner.
    void resolve(Node& owner, bool isFloat);
    Kind kind() const { return kind_; }
    bool present() const { return kind_ != Kind::None; }
    // The node that currently holds the value, null for a constant.
    Node* target(bool verify) const;
    // The pValue node, known without evaluating anything (null unless the kind is Pointer).
    Node* pointer() const { return kind_ == Kind::Pointer ? own_.node : nullptr; }
    EAccessMode access() const;
    bool cacheValid() const;

    int64_t getInt(bool verify, bool ignoreCache) const;
    double getFloat(bool verify, bool ignoreCache) const;
    std::string getText(bool verify, bool ignoreCache) const;
    void setInt(int64_t value, bool verify);
    void setFloat(double value, bool verify);
    void setText(const std::string& value, bool verify);
    bool isFloatValued() const;

private:
    struct Slot {
        int64_t index = 0;
        Node* node = nullptr;
        int64_t i = 0;
        double d = 0;
        std::string s;
    };
    Slot* slot(bool verify) const;

    Node* owner_ = nullptr;
    Kind kind_ = Kind::None;
    Slot own_; // Value / pValue
    Node* index_ = nullptr;
    std::vector<Slot> indexed_;
    Slot default_;
    bool hasDefault_ = false;
    std::vector<Node*> copies_;
};

} // namespace GenApi_3_4::detail
