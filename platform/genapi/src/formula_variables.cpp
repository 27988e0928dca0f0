// Binding of formula names to nodes, constants and named sub-expressions.
#include "formula_variables.h"

#include "enumeration_node.h"
#include "formula_typed.h"

namespace GenApi_3_4::detail {

// Sorts the owner's properties into lists by name and binds no variable until the loop is done.
// Each pVariable's node also goes into nodes_, twice if two names share it. Properties of other
// names are skipped.
void FormulaVariables::resolve(Node& owner, bool withSlot)
{
    owner_ = &owner;
    withSlot_ = withSlot;
    for (const auto& p : owner.desc().properties) {
        const std::string* varName = p.attribute("Name");
        if (p.name == "pVariable") {
            if (!varName)
                throw PROPERTY_EXCEPTION("Node '%s': pVariable without Name", owner.name().c_str());
            Node* n = owner.lookup(p.text, "pVariable");
            owner.dependOn(n);
            variables_.emplace_back(*varName, n);
            nodes_.push_back(n);
        } else if (p.name == "Constant") {
            if (!varName)
                throw PROPERTY_EXCEPTION("Node '%s': Constant without Name", owner.name().c_str());
            int64_t i = 0;
            double d = 0;
            // The integer form is tried first, and typeOf later reports 'i' or 'f' by which of the
            // two parsers took the text.
            if (parseInteger(p.text, i)) {
                constants_.emplace_back(*varName, Number::ofInt(i));
            } else if (parseNumber(p.text, d)) {
                constants_.emplace_back(*varName, Number::ofFloat(d));
            } else {
                throw PROPERTY_EXCEPTION(
                    "Node '%s': Constant %s is not a number", owner.name().c_str(), varName->c_str());
            }
        } else if (p.name == "Expression") {
            if (!varName)
                throw PROPERTY_EXCEPTION("Node '%s': Expression without Name", owner.name().c_str());
            // Only the text is stored here, as it may use names declared further down.
            expressions_.push_back(Expression { *varName, p.text, {}, false, false, false });
        }
    }
    // Runs once all names are known, so order of declaration does not matter. An expression
    // already bound through an earlier one returns at once from ids_. The list no longer grows, so
    // the references resolveName holds into it survive its recursion.
    for (size_t k = 0; k < expressions_.size(); ++k)
        resolveName(expressions_[k].name);
}

// The id is the index in vars_, which only grows, so ids stay valid for every formula parsed here.
// Appending may move the elements: hold no Var reference across a call.
int FormulaVariables::add(const std::string& name, Var v)
{
    v.isFloat = v.node && v.node->isFloatValued();
    // Null where the node is no integer register; Min, Max and Inc leave it null as well.
    if (v.kind == Kind::Value)
        v.reg = dynamic_cast<IntRegNode*>(v.node);
    vars_.push_back(v);
    const int id = static_cast<int>(vars_.size()) - 1;
    ids_[name] = id;
    return id;
}

// The first match wins: a name already bound, the slot, constants, expressions, then variables
// with their suffix. A constant thus hides a variable of the same name. An unknown name gives -1.
int FormulaVariables::resolveName(const std::string& name)
{
    if (auto it = ids_.find(name); it != ids_.end())
        return it->second;
    if (withSlot_ && (name == "TO" || name == "FROM"))
        return add(name, Var { Kind::Slot });
    for (const auto& [n, c] : constants_)
        if (n == name)
            return add(name, Var { Kind::Constant, nullptr, c });
    for (size_t k = 0; k < expressions_.size(); ++k) {
        Expression& e = expressions_[k];
        if (e.name != name)
            continue;
        // The name enters ids_ only after its parse, so this flag is what ends a cycle: with A
        // using B and B using A, parsing B asks for A while A is still marked.
        if (e.parsing)
            throw INVALID_ARGUMENT_EXCEPTION(
                "Node '%s': expression %s refers to itself", owner_->name().c_str(), name.c_str());
        e.parsing = true;
        Formula f(e.text, [this](const std::string& n) { return resolveName(n); });
        f.specialize([this](int id) { return typeOf(id); });
        e.parsing = false;
        e.formula = std::move(f);
        e.parsed = true;
        Var v { Kind::Expression };
        v.expression = static_cast<int>(k);
        return add(name, v);
    }
    // Split at the first dot: "A.B.C" gives base "A" and suffix "B.C".
    const auto dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string suffix = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (const auto& [n, node] : variables_) {
        if (n != base)
            continue;
        Var v { Kind::Value, node };
        if (suffix.empty() || suffix == "Value")
            return add(name, v);
        // Tested before the enumeration entries, so an entry called Min, Max or Inc cannot be
        // reached by this syntax.
        if (suffix == "Min" || suffix == "Max" || suffix == "Inc") {
            v.kind = suffix == "Min" ? Kind::Min : (suffix == "Max" ? Kind::Max : Kind::Inc);
            return add(name, v);
        }
        if (auto* e = dynamic_cast<EnumerationNode*>(node)) {
            if (EnumEntryNode* entry = e->entryByName(suffix)) {
                // The entry's value is read now and frozen as a constant.
                return add(name, Var { Kind::Constant, nullptr, Number::ofInt(entry->value()) });
            }
        }
        return -1;
    }
    return -1;
}

Formula FormulaVariables::parse(const std::string& text)
{
    Formula f(text, [this](const std::string& n) { return resolveName(n); });
    f.specialize([this](int id) { return typeOf(id); });
    return f;
}

char FormulaVariables::typeOf(int id) const
{
    const Var& v = vars_[static_cast<size_t>(id)];
    switch (v.kind) {
    case Kind::Constant:
        return v.constant.isFloat ? 'f' : 'i';
    case Kind::Expression:
    case Kind::Slot:
        return 0; // the type of what they hold may change from one evaluation to the next
    default:
        return v.isFloat ? 'f' : 'i';
    }
}

const uint64_t* FormulaVariables::Kept::stampAt(int id) const
{
    // Other kinds keep nothing: a stamp that stays zero fetches them every time.
    static const uint64_t never = 0;
    const Var& v = vars.vars_[static_cast<size_t>(id)];
    return v.kind == Kind::Value ? v.node->valueStampAt() : &never;
}

// The register may keep the addresses of slot and of nodes_, so neither may move afterwards.
void FormulaVariables::Kept::handTo(int id, Formula::Handed& slot, bool isFloat)
{
    const Var& v = vars.vars_[static_cast<size_t>(id)];
    if (v.kind == Kind::Value && v.reg)
        v.reg->handTo(slot, isFloat, vars.nodes_);
}

Number FormulaVariables::fetch(int id, bool floatMode, bool ignoreCache, bool keep)
{
    Var& v = vars_[static_cast<size_t>(id)];
    switch (v.kind) {
    case Kind::Constant:
        return v.constant;
    case Kind::Slot:
        return slot_;
    case Kind::Expression: {
        Expression& e = expressions_[static_cast<size_t>(v.expression)];
        if (e.evaluating)
            throw LOGICAL_ERROR_EXCEPTION(
                "Node '%s': expression %s refers to itself", owner_->name().c_str(), e.name.c_str());
        e.evaluating = true;
        // Clears the flag on a throw too, such as a division by zero; otherwise the next
        // evaluation would report a self-reference.
        struct Reset {
            bool& b;
            ~Reset() { b = false; }
        } reset { e.evaluating };
        return e.formula.evaluate(fetcher(floatMode, ignoreCache, keep), floatMode);
    }
    case Kind::Min:
        return v.isFloat ? Number::ofFloat(v.node->floatMin()) : Number::ofInt(v.node->intMin());
    case Kind::Max:
        return v.isFloat ? Number::ofFloat(v.node->floatMax()) : Number::ofInt(v.node->intMax());
    case Kind::Inc:
        return v.isFloat ? Number::ofFloat(v.node->floatInc()) : Number::ofInt(v.node->intInc());
    case Kind::Value:
    default: {
        if (keep && !ignoreCache && v.stamp != 0 && v.stamp == v.node->valueStamp())
            return v.last;
        v.last = v.isFloat ? Number::ofFloat(v.node->getFloat(false, ignoreCache))
                           : Number::ofInt(v.node->getInt(false, ignoreCache));
        // Taken after the read, which may itself change the stamp. If the read throws, the old
        // value and stamp stay paired.
        v.stamp = v.node->valueStamp();
        return v.last;
    }
    }
}

} // namespace GenApi_3_4::detail
