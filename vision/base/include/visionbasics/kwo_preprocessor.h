// The preprocessing chain of an operator and its elements.
#pragma once

#include "variantdata/image.h"
#include "variantdata/number.h"
#include "variantdata/shape.h"
#include "visionbasics/kwo_variable.h"

#include <QList>
#include <memory>

class VISIONBASICS_EXPORT KwoPreprocessElement {
public:
    // 0 to 34 and 100 to 120 are recognised: their last parameter is the enabled flag.
    enum ElementType : int { FirstType = 0, LastType = 34, FirstExtendedType = 100, LastExtendedType = 120 };

    explicit KwoPreprocessElement(ElementType type);
    KwoPreprocessElement(const KwoPreprocessElement& other) = default;
    KwoPreprocessElement& operator=(const KwoPreprocessElement& other) = default;
    ~KwoPreprocessElement() = default;

    ElementType type() const { return type_; }
    // Same count: taken whole when every type agrees, else false; another count: entries replaced
    // by name and type, the count kept.
    bool setParam(KwoVariableArray& params);
    void getParam(KwoVariableArray& out) const { out = params_; }
    bool isEnabled() const;
    void setEnabled(bool on);
    // No processing is defined for any type: each run fails with -1 and writes nothing.
    long exec(KwoImage&, KwoShape&, KwoImage&) { return -1; }
    long exec(KwoRangeImage&, KwoShape&, KwoRangeImage&) { return -1; }
    long exec(KwoPointCloud&, KwoShape&, KwoPointCloud&) { return -1; }
    void getdefaultPara(KwoVariableArray&) { }
    void create() { }
    void release() { }

protected:
    // The parameters a tool's element starts with; setParam keeps their count.
    KwoVariableArray params_;

private:
    bool recognised() const;
    ElementType type_;
};

class VISIONBASICS_EXPORT KwoPreprocessorPrivate {
public:
    void push_back(const KwoPreprocessElement& e) { elements_.append(e); }
    bool insert(int i, const KwoPreprocessElement& e);
    bool removeAt(int i);
    bool replace(int i, const KwoPreprocessElement& e);
    bool select(int i, KwoPreprocessElement* out) const;
    bool move(int from, int to);
    void clear() { elements_.clear(); }
    int count() const { return static_cast<int>(elements_.size()); }
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    // Runs the enabled elements from first to last (negative: from the start, to the end), each
    // output feeding the next; input passes through when no enabled element runs.
    bool exec(KwoImage& in, KwoShape& region, KwoImage& out, int first, int last);
    bool exec(KwoRangeImage& in, KwoShape& region, KwoRangeImage& out, int first, int last);
    bool exec(KwoPointCloud& in, KwoShape& region, KwoPointCloud& out, int first, int last);
    void getSupportedTypes(KwoNumberArray* out) const { *out = supported_; }
    void setSupportedTypes(const KwoNumberArray& types) { supported_ = types; }

private:
    template <class T> bool run(T& in, KwoShape& region, T& out, int first, int last);
    QList<KwoPreprocessElement> elements_;
    KwoNumberArray supported_;
    bool enabled_ = false;
};

// Handles joined by assignment share one chain.
class VISIONBASICS_EXPORT KwoPreprocessor {
public:
    KwoPreprocessor();
    KwoPreprocessor& operator=(const KwoPreprocessor& other);
    ~KwoPreprocessor();

    void push_back(const KwoPreprocessElement& e) { d_->push_back(e); }
    bool insert(int i, const KwoPreprocessElement& e) { return d_->insert(i, e); }
    bool removeAt(int i) { return d_->removeAt(i); }
    bool replace(int i, const KwoPreprocessElement& e) { return d_->replace(i, e); }
    bool select(int i, KwoPreprocessElement* out) const { return d_->select(i, out); }
    bool move(int from, int to) { return d_->move(from, to); }
    void clear() { d_->clear(); }
    int countElements() const { return d_->count(); }
    void setEnabled(bool on) { d_->setEnabled(on); }
    bool enabled() const { return d_->enabled(); }
    bool exec(KwoImage& in, KwoShape& r, KwoImage& out, int f, int l) { return d_->exec(in, r, out, f, l); }
    bool exec(KwoRangeImage& in, KwoShape& r, KwoRangeImage& out, int f, int l) { return d_->exec(in, r, out, f, l); }
    bool exec(KwoPointCloud& in, KwoShape& r, KwoPointCloud& out, int f, int l) { return d_->exec(in, r, out, f, l); }
    void getSupportedTypes(KwoNumberArray* out) const { d_->getSupportedTypes(out); }
    void setSupportedTypes(const KwoNumberArray& t) { d_->setSupportedTypes(t); }

private:
    std::shared_ptr<KwoPreprocessorPrivate> d_;
};

class VISIONBASICS_EXPORT KwoPreprocessor3D {
public:
    KwoPreprocessor3D() = default;
};
