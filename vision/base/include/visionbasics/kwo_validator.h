// KwoVariableValidator, the criteria mode, the limit pair, KwoOperatorValidator and KwoVarScriptValidator.
#pragma once

#include "visionbasics/kwo_variable.h"

#include <vector>

class VISIONBASICS_EXPORT KwoVariableValidator {
public:
    enum KwoCriteriaMode : int { KwoCriteriaWhole = 0, KwoCriteriaPart = 1 };
    KwoVariableValidator() = default;
    virtual ~KwoVariableValidator();
    virtual int type() = 0;
    virtual bool validate() = 0;
};

// One less-than / greater-than pair with its switches.
struct VISIONBASICS_EXPORT KwoLimitPair {
    double lessThan;
    bool lessThanOn = false;
    double greaterThan;
    bool greaterThanOn = false;
    bool anyOn() const { return lessThanOn || greaterThanOn; }
    // Limits included; a value that is not a number fails an enabled limit.
    bool inclusive(double q) const;
    // Limits excluded; a value that is not a number never meets them.
    bool strict(double q) const;
};

class VISIONBASICS_EXPORT KwoOperatorValidator {
public:
    KwoOperatorValidator();
    ~KwoOperatorValidator();
    KwoOperatorValidator(const KwoOperatorValidator&) = delete;
    KwoOperatorValidator& operator=(const KwoOperatorValidator&) = delete;
    void add(KwoVariableValidator* v);
    bool remove(KwoVariableValidator* v);
    void clear();
    int count() const;
    KwoVariableValidator* at(int i) const;
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    bool validate();

private:
    std::vector<KwoVariableValidator*> list_;
    bool enabled_ = true;
};

class VISIONBASICS_EXPORT KwoVarScriptValidator : public KwoVariableValidator {
public:
    KwoVarScriptValidator();
    ~KwoVarScriptValidator() override;
    KwoString script() const { return script_; }
    void setScript(const KwoString& s) { script_ = s; }
    void setReferedVariables(const KwoVariableArray& vars) { vars_ = vars; }
    void getReferedVariables(KwoVariableArray* out) { *out = vars_; }
    int type() override { return 8; }
    // No script evaluation exists: every validation fails.
    bool validate() override { return false; }

private:
    KwoVariableArray vars_;
    KwoString script_;
};
