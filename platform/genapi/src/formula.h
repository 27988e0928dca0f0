// Formula: the expression language of SwissKnife and Converter nodes, parsed once and evaluated often.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace GenApi_3_4::detail {

// A value of the expression language: integer or floating point. Trivial, so that the evaluator's value
// stack costs nothing to set up, and sixteen bytes, so that it passes in registers.
struct Number {
    union {
        int64_t i;
        double d;
    };
    bool isFloat;

    static Number ofInt(int64_t v)
    {
        Number n;
        n.i = v;
        n.isFloat = false;
        return n;
    }
    static Number ofFloat(double v)
    {
        Number n;
        n.d = v;
        n.isFloat = true;
        return n;
    }
    double asFloat() const { return isFloat ? d : static_cast<double>(i); }
    // Integers pass inline; a float is clamped out of line.
    int64_t asInt() const { return isFloat ? floatAsInt() : i; }
    int64_t floatAsInt() const;
};

class Formula {
public:
    // Maps a variable name (with any suffix such as ".Max") to an id; returns -1 for an unknown name.
    using Resolver = std::function<int(const std::string& name)>;

    // Parses text; throws a GenICam exception for a malformed expression, an unknown function or variable.
    Formula(const std::string& text, const Resolver& resolve);
    Formula() = default;

    // Evaluates; floatMode makes every operand floating point (SwissKnife), otherwise integers stay integers.
    // The parsed tree runs as a flat program of steps over a value stack, so evaluation never recurses.
    // fetch(id) gives the value of a variable.
    // Callers include formula_typed.h, which holds the typed evaluator.
    template <class Fetch> Number evaluate(Fetch&& fetch, bool floatMode) const
    {
        if (const Typed& t = typed_[floatMode]; !t.program.empty())
            return runTyped(t, fetch);
        using F = std::remove_reference_t<Fetch>;
        return run([](void* f, int id) { return (*static_cast<F*>(f))(id); },
            const_cast<void*>(static_cast<const void*>(&fetch)), floatMode);
    }
    // Where the variables' types are known (typeOf gives 'i' or 'f' for an id, 0 where it may vary),
    // compiles for each mode a program whose steps know their operands' types, which then runs instead.
    // Formulas with branches or functions keep the general program alone.
    void specialize(const std::function<char(int id)>& typeOf);
    // As evaluate, for a caller that keeps its variables' values by value stamps: the typed steps run over
    // numbered cells instead of a stack, a variable's cell is fetched again only when its stamp moved, and
    // parts of the formula that do not depend on each other no longer wait for each other. The source gives
    // fetch(id) and, once, typeOf(id) and stampAt(id) (where the variable's stamp lives; a zero stamp there
    // means fetch every time). Variables are fetched in the order the formula first uses them. Once, the
    // source's handTo(id, slot, isFloat) may give a variable's node a slot to hand its written values to;
    // a value handed there under the stamp the node still has is taken without a fetch where
    // source.mayTake() allows it.
    template <class Source> Number evaluateKept(Source& source, bool floatMode);
    // Tells the flat form the map's stamp count once the owner stamped the value of a kept evaluation.
    void settle(bool floatMode, uint64_t stampCount)
    {
        if (Flat* f = flat_[floatMode].get()) {
            f->settled = f->maySettle && stampCount == f->endCount + 1 ? stampCount : kNoStamp;
            f->maySettle = false;
        }
    }
    const std::string& text() const { return text_; }
    // Ids of the variables the formula uses, in first-use order.
    const std::vector<int>& variables() const { return variables_; }

    enum class Op : uint8_t;
    struct Term {
        Op op;
        int a = -1, b = -1, c = -1; // operand term indexes
        int64_t i = 0;
        double d = 0;
        int var = -1;
        int depth = 1; // height of the sub-tree, bounded so that compiling it cannot exhaust the stack
    };

    struct Step {
        Op op;
        int arg = -1; // variable id, jump target or argument count
        Number value = Number::ofInt(0); // of a constant
    };

    enum class TypedOp : uint8_t;
    union Cell {
        int64_t i;
        double d;
    };
    // Where a binary step takes its right operand: from the stack, from the step, or from a variable.
    enum class Operand : uint8_t { Stack, Constant, Variable };
    struct TypedStep {
        TypedOp op;
        Operand right = Operand::Stack;
        int arg = 0; // variable id, or how deep below the top a conversion works
        Cell k; // a constant
    };
    struct Typed {
        std::vector<TypedStep> program; // empty where the formula has no typed form
        int maxStack = 0;
        bool floatResult = false;
    };
    struct FlatStep {
        TypedOp op;
        bool chained = false; // in a variable's path: a is the cell the step before wrote
        uint16_t dst = 0, a = 0, b = 0; // cells
    };
    // A stamp no node hands out: a variable's cell that holds it is fetched at the next run.
    static constexpr uint64_t kNoStamp = ~uint64_t { 0 };
    // A variable's value as its node handed it over when written, in the cell's type; good while the node's
    // stamp is still `stamp`.
    struct Flat;
    struct Handed {
        uint64_t stamp = kNoStamp;
        Cell cell {};
        Flat* flat = nullptr;
        uint32_t var = 0; // its index in the flat's variables
    };
    struct FlatVar {
        int id = 0;
        uint16_t cell = 0;
        bool isFloat = false; // of the cell
    };
    // Formulas up to this many steps keep, by cell, the set of steps that read the cell at any depth.
    static constexpr int kMaxMaskWords = 4;
    struct Flat {
        enum class State : uint8_t { None, Ready } state = State::None;
        bool mayFault = false; // divides, so a fault may come before a variable is first used
        bool floatResult = false;
        uint16_t result = 0;
        // Words of each cell's step set; 0 where the formula has more steps, and every run computes all.
        uint16_t words = 0;
        std::vector<FlatStep> steps;
        std::vector<FlatVar> vars;
        // By variable, where its stamp lives and the stamp it had when its cell was filled; apart from
        // `vars` so that the scan of every run reads them alone, and one more each, which never match, so
        // that the scan needs no bound.
        std::vector<const uint64_t*> stampAt;
        std::vector<uint64_t> stamps;
        std::vector<Handed> handed; // by variable; never moved, as the nodes keep pointers into it
        // Where nothing but one handed-over variable changed since the last run, that run's successor
        // needs no scan. `settled` is the map's stamp count after the last whole run and its owner's stamp,
        // where every variable then had the stamp its cell was filled under (kNoStamp, which no count
        // reaches, where not so); a write that began at that count, changed only its register's stamp and
        // nothing the formula reads beside it, leaves its variable and the count it ended at in `soleVar`
        // and `soleAt`.
        uint64_t settled = kNoStamp;
        uint64_t soleAt = kNoStamp;
        uint32_t soleVar = 0;
        // Of the last run: whether it may settle, and the map's stamp count at its end.
        bool maySettle = false;
        uint64_t endCount = 0;
        std::vector<Cell> cells; // variables, constants and intermediate results
        // A run computes only the steps that a changed variable reaches, unless the cells do not hold a
        // whole earlier run (the first, or one that a fault ended).
        std::vector<uint64_t> reach; // by cell, `words` words
        // By variable (in `vars` order), the steps its cell reaches, in formula order: a run after a change
        // of one variable alone walks them without the step sets. Empty where the paths would be too long.
        std::vector<FlatStep> paths;
        std::vector<uint32_t> pathStart; // variable k's path is paths[pathStart[k], pathStart[k + 1])
        std::vector<uint8_t> pathChained; // by variable: every step of its path after the first is chained
        bool whole = false;
    };

private:
    Number run(Number (*fetch)(void*, int), void* state, bool floatMode) const;
    template <class Fetch> Number runTyped(const Typed& typed, Fetch& fetch) const;
    char compileTyped(int term, bool floatMode, const std::function<char(int)>& typeOf, Typed& out) const;
    int compileFlat(int term, bool floatMode, const std::function<char(int)>& typeOf, Flat& out, char& type) const;
    void flatten(
        bool floatMode, const std::function<char(int)>& typeOf, const std::function<const uint64_t*(int)>& stampAt);
    // Computes the steps in `dirty` (words of the step set), or every step where dirty is null.
    Number runFlat(Flat& flat, const uint64_t* dirty) const;
    // Computes the path of variable k alone.
    Number runPath(Flat& flat, size_t k) const;
    template <class Source> Number evaluateUnflat(Source& source, bool floatMode);
    template <class Source> int refetch(Source& source, Flat& f, size_t k);
    static int take(Flat& f, size_t k);
    void compile(int term);
    int emit(Step s);
    Number apply(const Step& s, const Number* args) const;

    std::string text_;
    std::vector<Term> terms_;
    std::vector<int> variables_;
    std::vector<Step> program_;
    int maxStack_ = 0;
    int root_ = -1;
    Typed typed_[2]; // by floatMode
    // By floatMode, built at the first evaluateKept: most formulas are never evaluated that way, and a
    // formula stays small where it is built.
    std::unique_ptr<Flat> flat_[2];
};

} // namespace GenApi_3_4::detail
