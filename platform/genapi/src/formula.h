// Formula: the expression language of SwissKnife and Converter nodes, parsed once and evaluated often.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace GenApi_3_4::detail {

// A value of the expression language: integer or floating point.
struct Number {
    bool isFloat = false;
    int64_t i = 0;
    double d = 0;

    static Number ofInt(int64_t v) { return { false, v, static_cast<double>(v) }; }
    static Number ofFloat(double v) { return { true, static_cast<int64_t>(v), v }; }
    double asFloat() const { return isFloat ? d : static_cast<double>(i); }
    int64_t asInt() const;
};

class Formula {
public:
    // Maps a variable name (with any suffix such as ".Max") to an id; returns -1 for an unknown name.
    using Resolver = std::function<int(const std::string& name)>;
    using Fetcher = std::function<Number(int id)>;

    // Parses text; throws a GenICam exception for a malformed expression, an unknown function or variable.
    Formula(const std::string& text, const Resolver& resolve);
    Formula() = default;

    // Evaluates; floatMode makes every operand floating point (SwissKnife), otherwise integers stay integers.
    // The parsed tree runs as a flat program of steps over a value stack, so evaluation never recurses.
    Number evaluate(const Fetcher& fetch, bool floatMode) const;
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
        int64_t i = 0;
        double d = 0;
    };

private:
    void compile(int term);
    int emit(Step s);
    Number apply(const Step& s, const Number* args) const;

    std::string text_;
    std::vector<Term> terms_;
    std::vector<int> variables_;
    std::vector<Step> program_;
    int maxStack_ = 0;
    int root_ = -1;
};

} // namespace GenApi_3_4::detail
