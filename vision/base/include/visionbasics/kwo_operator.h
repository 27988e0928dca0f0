// KwoOperator: the least of an operator that variables and validator lists need (id, section, outputs).
#pragma once

#include "visionbasics/kwo_validator.h"
#include "visionbasics/kwo_variable.h"

class VISIONBASICS_EXPORT KwoOperator {
public:
    explicit KwoOperator(const KwoString& id = KwoString(), KwoOperator* section = nullptr);
    // Takes each output variable out of the reference graph and out of use, and forgets being its owner.
    virtual ~KwoOperator();
    KwoOperator(const KwoOperator&) = delete;
    KwoOperator& operator=(const KwoOperator&) = delete;

    KwoString id() const { return id_; }
    KwoString secID() const;
    KwoOperator* parent() const { return section_; }
    KwoVariableArray& outputs() { return outputs_; }
    KwoVariableArray& inputs() { return inputs_; }
    void getValidator(KwoOperatorValidator** out) { *out = &validator_; }
    void setOutPutPageVisible(bool on) { validator_.setEnabled(on); }
    bool OutPutPageVisible() const { return validator_.enabled(); }

private:
    KwoString id_;
    KwoOperator* section_;
    KwoVariableArray inputs_;
    KwoVariableArray outputs_;
    KwoOperatorValidator validator_;
};
