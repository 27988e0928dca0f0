// KwoSection: identity, name and the signal object that tells operators of a new name.
#include "visionbasics/kwo_section.h"

#include <QUuid>

KwoSection::KwoSection()
    : id_(QUuid::createUuid().toString().toUtf8().constData())
    , d_(std::make_unique<KwoSectionPrivate>())
{
}

KwoSection::KwoSection(KwoString& id)
    : id_(id)
    , d_(std::make_unique<KwoSectionPrivate>())
{
}

KwoSection::~KwoSection()
{
    d_->disconnect();
}

void KwoSection::setName(const KwoString& name)
{
    if (name == name_)
        return;
    name_ = name;
    emit d_->nameChanged();
}
