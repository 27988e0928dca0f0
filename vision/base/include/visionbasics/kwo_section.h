// KwoSection: a named group of operators with an identity of its own.
#pragma once

#include "variantdata/kwo_string.h"
#include "visionbasics_export.h"

#include <QObject>
#include <memory>

// Carries the signal for KwoSection, which is not a QObject itself. Listeners connect to the
// object returned by signalObject().
class VISIONBASICS_EXPORT KwoSectionPrivate : public QObject {
    Q_OBJECT
public:
    explicit KwoSectionPrivate(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    KwoString comment;

signals:
    void nameChanged();
};

class VISIONBASICS_EXPORT KwoSection {
public:
    KwoSection();
    explicit KwoSection(KwoString& id);
    virtual ~KwoSection();
    // The signal object has a single owner and listeners are tied to it, so a section cannot be
    // copied.
    KwoSection(const KwoSection&) = delete;
    KwoSection& operator=(const KwoSection&) = delete;

    KwoString id() const { return id_; }
    void setID(const KwoString& id) { id_ = id; }
    KwoString name() const { return name_; }
    // Emits nameChanged only when the name really changes.
    void setName(const KwoString& name);
    KwoString comment() const { return d_->comment; }
    void setComment(const KwoString& c) { d_->comment = c; }
    int type() const { return type_; }
    KwoSection* parent() const { return parent_; }
    // The pointer is only stored: the section does not own its parent, which has to outlive this
    // link or be reset to null.
    void setParent(KwoSection* p) { parent_ = p; }
    bool valid() const { return valid_; }
    // Borrowed pointer: the section deletes the object with itself, so callers must not delete it.
    KwoSectionPrivate* signalObject() const { return d_.get(); }

protected:
    int type_ = 0;

private:
    KwoString id_;
    KwoString name_;
    KwoSection* parent_ = nullptr;
    bool valid_ = true;
    std::unique_ptr<KwoSectionPrivate> d_;
};
