// KwoOperator: the stand-in operator until the operator framework replaces it.
#include "visionbasics/kwo_operator.h"

#include "visionbasics/kwo_variable_private.h"

KwoOperator::KwoOperator(const KwoString& id, KwoOperator* section)
    : id_(id)
    , section_(section)
{
}

KwoOperator::~KwoOperator()
{
    for (int i = 0; i < outputs_.length(); ++i) {
        KwoVariablePrivate* v = outputs_[i].d_ptr();
        v->clearAllRelations();
        v->setInUse(false);
        v->setValid(false);
        v->setParent(nullptr);
    }
}

KwoString KwoOperator::secID() const
{
    return section_ ? section_->id() : KwoString();
}
