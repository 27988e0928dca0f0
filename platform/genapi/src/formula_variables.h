// FormulaVariables: the names a formula node's expressions may use (pVariable, Constant, Expression, TO/FROM).
#pragma once

#include "formula.h"
#include "int_reg_node.h"
#include "node.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace GenApi_3_4::detail {

class FormulaVariables {
public:
    // Reads pVariable, Constant and Expression elements; withSlot adds the converter's TO and FROM.
    void resolve(Node& owner, bool withSlot);
    Formula parse(const std::string& text);
    // The value of one variable id, as the formula sees it; ignoreCache reads the variables afresh. With
    // keep, a variable whose node still keeps the value it gave last time (the same value stamp) is not
    // read again: the owner passes it only where nothing it reads changes without notice.
    Number fetch(int id, bool floatMode, bool ignoreCache = false, bool keep = false);
    auto fetcher(bool floatMode, bool ignoreCache = false, bool keep = false)
    {
        const bool kept = keep && !ignoreCache;
        return [this, floatMode, ignoreCache, keep, kept](int id) {
            // A kept value is taken here, where the evaluator inlines it; the rest goes through fetch.
            const Var& v = vars_[static_cast<size_t>(id)];
            if (kept && v.kind == Kind::Value && v.stamp != 0 && v.stamp == v.node->valueStamp())
                return v.last;
            return fetch(id, floatMode, ignoreCache, keep);
        };
    }
    // What Formula::evaluateKept reads the variables through; only for an owner that may keep them.
    struct Kept {
        FormulaVariables& vars;
        bool floatMode;
        const NodeContext& map;
        Number fetch(int id) { return vars.fetchKept(id, floatMode); }
        char typeOf(int id) const { return vars.typeOf(id); }
        const uint64_t* stampAt(int id) const;
        // A variable that reads an integer register alone gets the values written to it.
        void handTo(int id, Formula::Handed& slot, bool isFloat);
        // A handed value stands for a read that enters no evaluation, but the read would be one level deeper.
        bool mayTake() const { return map.canEnter(); }
        uint64_t stampCount() const { return map.stampCount(); }
    };
    Kept kept(bool floatMode) { return Kept { *this, floatMode, owner_->context() }; }
    // A variable's value for an evaluation that keeps the values itself: a node's value is read straight.
    Number fetchKept(int id, bool floatMode)
    {
        const Var& v = vars_[static_cast<size_t>(id)];
        if (v.kind != Kind::Value)
            return fetch(id, floatMode, false, true);
        if (int64_t kept = 0; v.reg && v.reg->keptValue(kept))
            return Number::ofInt(kept);
        return v.isFloat ? Number::ofFloat(v.node->getFloat(false, false))
                         : Number::ofInt(v.node->getInt(false, false));
    }
    void setSlot(Number value) { slot_ = value; }
    const std::vector<Node*>& nodes() const { return nodes_; }

private:
    enum class Kind { Value, Min, Max, Inc, Constant, Expression, Slot };
    struct Var {
        Kind kind = Kind::Value;
        Node* node = nullptr;
        Number constant = Number::ofInt(0);
        int expression = -1;
        bool isFloat = false; // of the node, which its type decides
        IntRegNode* reg = nullptr; // the node where it is an integer register, read without a call
        uint64_t stamp = 0; // of the node when it gave `last`
        Number last = Number::ofInt(0);
    };
    struct Expression {
        std::string name;
        std::string text;
        Formula formula;
        bool parsed = false;
        bool parsing = false;
        bool evaluating = false;
    };
    int resolveName(const std::string& name);
    char typeOf(int id) const;
    int add(const std::string& name, Var v);

    Node* owner_ = nullptr;
    bool withSlot_ = false;
    std::vector<Var> vars_;
    std::unordered_map<std::string, int> ids_;
    std::vector<std::pair<std::string, Node*>> variables_;
    std::vector<std::pair<std::string, Number>> constants_;
    std::vector<Expression> expressions_;
    std::vector<Node*> nodes_;
    Number slot_ = Number::ofInt(0);
};

} // namespace GenApi_3_4::detail
