// KwoOperatorROI: an operator's region of interest, its elements and the reading of their shape texts.
#pragma once

#include "variantdata/image.h"
#include "variantdata/roi_alignment.h"
#include "variantdata/shape.h"
#include "visionbasics/kwo_ref_format.h"
#include "visionbasics/kwo_variable.h"

#include <QList>
#include <QString>
#include <memory>

// One region: a mask flag, a shape variable, a format variable with the shape text, value variables.
class VISIONBASICS_EXPORT KwoOperatorROIElementPrivate {
public:
    KwoOperatorROIElementPrivate();
    // The target gets new shape and format variables with the source's values and references, and
    // shares its value variables.
    KwoOperatorROIElementPrivate& operator=(const KwoOperatorROIElementPrivate& other);

    bool isMask() const { return mask_; }
    void setIsMask(bool on) { mask_ = on; }
    bool isUseRef() const { return shape_.useReference(); }
    void setUseRef(bool on) { shape_.setUseReference(on); }
    bool getShape(KwoShape* out) const;
    // Stored only when the shape variable is a Shape.
    bool setShape(KwoShape& shape);
    KwoString name() const { return shape_.name(); }
    // The shape becomes a reference to source, a ShapeArray reference for a ShapeArray source.
    void setVariable(const KwoVariable& source);
    void getVariable(KwoVariable* out) const { *out = shape_; }
    void setName(KwoString& name);
    void setFormatVariable(const KwoVariable& v);
    void getFormatVariable(KwoVariable* out);
    void setValVariable(const KwoVariable& source);
    void getValVariable(KwoVariable* out) const;
    void getValVariableArr(KwoVariableArray** out) { *out = &values_; }
    void setUseValVariable(bool on) { useVal_ = on; }
    bool useValVariable() const { return useVal_; }

private:
    bool mask_ = false;
    mutable KwoVariable shape_;
    mutable KwoVariable format_;
    KwoVariableArray values_;
    bool useVal_ = false;
};

class VISIONBASICS_EXPORT KwoOperatorROIElement {
public:
    KwoOperatorROIElement();
    KwoOperatorROIElement(const KwoOperatorROIElement& other);
    KwoOperatorROIElement& operator=(const KwoOperatorROIElement& other);
    ~KwoOperatorROIElement();

    bool isMask() const { return d_->isMask(); }
    void setIsMask(bool on) { d_->setIsMask(on); }
    bool isUseRef() const { return d_->isUseRef(); }
    void setUseRef(bool on) { d_->setUseRef(on); }
    bool getShape(KwoShape* out) const { return d_->getShape(out); }
    bool setShape(KwoShape& s) { return d_->setShape(s); }
    KwoString name() const { return d_->name(); }
    KwoOperatorROIElementPrivate* d_ptr() const { return d_.get(); }

private:
    std::unique_ptr<KwoOperatorROIElementPrivate> d_;
};

class VISIONBASICS_EXPORT KwoOperatorROIPrivate {
public:
    KwoOperatorROIPrivate();
    // Copies everything but the ROI count.
    KwoOperatorROIPrivate& operator=(const KwoOperatorROIPrivate& other);

    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    void setSupportedTypes(const KwoNumberArray& t) { supported_ = t; }
    void getSupportedTypes(KwoNumberArray* out) const { *out = supported_; }
    void setSupportMultiROIs(bool on) { multi_ = on; }
    bool supportMultiROIs() const { return multi_; }
    void setBaseAlignment(const KwoROIAlignment& a) { base_ = a; }
    bool getBaseAlignment(KwoROIAlignment* out) const { return *out = base_, true; }
    void setBaseMaskAlignment(const KwoROIAlignment& a) { baseMask_ = a; }
    bool getBaseMaskAlignment(KwoROIAlignment* out) const { return *out = baseMask_, true; }
    // Only a variable of type ROIAlignment is taken.
    void setROIAlignReference(const KwoVariable& v);
    bool getROIAlignReference(KwoVariable* out) const { return *out = roiAlign_, true; }
    void enableROIAlignment(bool on) { roiAlignOn_ = on; }
    bool ROIAlignmentEnabled() const { return roiAlignOn_; }
    void setMaskAlignReference(const KwoVariable& v);
    bool getMaskAlignReference(KwoVariable* out) const { return *out = maskAlign_, true; }
    void enableMaskAlignment(bool on) { maskAlignOn_ = on; }
    bool MaskAlignmentEnabled() const { return maskAlignOn_; }
    void setEnableMask(bool on) { maskEnabled_ = on; }
    bool isMaskEnabled() const { return maskEnabled_; }
    void enableSyncMaskROIAlign(bool on) { sync_ = on; }
    bool SyncMaskROIAlignEnabled() const { return sync_; }
    void setROICount(int n) { count_ = n; }
    int ROICount() const { return count_; }

    void addElement(const KwoOperatorROIElement& e) { elements_.append(e); }
    bool insertElement(int i, const KwoOperatorROIElement& e);
    bool replaceElement(int i, const KwoOperatorROIElement& e);
    bool removeElement(int i);
    bool moveElement(int from, int to);
    bool getElement(int i, KwoOperatorROIElement* out) const;
    int countElements() const { return static_cast<int>(elements_.size()); }
    void clearElements() { elements_.clear(); }
    // One element with the default shape text, only into an empty list.
    void setDefaultROI();

    // The shapes of a shape text whose references address element index's value variables; an
    // index outside the list reads no references.
    KwoShapeArray getShape(const QString& text, int index) const;
    // What a referenced variable gives a shape text: its path text, one number (or the fail
    // value), or its shapes.
    void getVarialbeName(KwoVariable& source, QString& path, KwoRefFormat& format);
    double getFormatInfotoNuble(KwoVariable source, KwoRefFormat& format);
    bool getValueShapeArray(KwoVariable& source, KwoRefFormat& format, KwoShapeArray& out);

    // Composition and alignment are not defined yet: fixed results, nothing touched.
    bool composeROIElement(KwoShape*) { return true; }
    bool composeMaskElemnt(KwoShape*) { return true; }
    bool composeAllElement(KwoShape*) { return false; }
    bool getROIShapes(KwoShapeArray*) { return true; }
    bool getMaskShapes(KwoShapeArray*) { return true; }
    bool alignShape(KwoShape&, KwoShapeArray&) { return false; }
    bool alignShapeInvert(KwoShape&, KwoShape&) { return false; }
    bool alignMask(KwoShape&, KwoShapeArray&) { return false; }
    bool alignMaskInvert(KwoShape&, KwoShape&) { return false; }
    bool calculateFixedMask() { return true; }
    bool calculateFixedROI() { return true; }

private:
    QList<KwoOperatorROIElement> elements_;
    KwoNumberArray supported_;
    bool multi_ = false;
    KwoVariable roiAlign_;
    bool enabled_ = true;
    bool roiAlignOn_ = false;
    bool maskEnabled_ = true;
    KwoROIAlignment base_;
    KwoROIAlignment baseMask_;
    int count_ = -1;
    KwoVariable maskAlign_;
    bool maskAlignOn_ = false;
    bool sync_ = true;
};

class VISIONBASICS_EXPORT KwoOperatorROI {
public:
    KwoOperatorROI();
    KwoOperatorROI(const KwoOperatorROI& other);
    KwoOperatorROI& operator=(const KwoOperatorROI& other);
    ~KwoOperatorROI();
    void setEnabled(bool on) { d_->setEnabled(on); }
    bool enabled() const { return d_->enabled(); }
    int ROICount() const { return d_->ROICount(); }
    void setROICount(int n) { d_->setROICount(n); }
    void addElement(const KwoOperatorROIElement& e) { d_->addElement(e); }
    bool insertElement(int i, const KwoOperatorROIElement& e) { return d_->insertElement(i, e); }
    bool replaceElement(int i, const KwoOperatorROIElement& e) { return d_->replaceElement(i, e); }
    bool removeElement(int i) { return d_->removeElement(i); }
    bool moveElement(int from, int to) { return d_->moveElement(from, to); }
    bool getElement(int i, KwoOperatorROIElement* out) const { return d_->getElement(i, out); }
    int countElements() const { return d_->countElements(); }
    void clearElements() { d_->clearElements(); }
    void setDefaultROI() { d_->setDefaultROI(); }
    KwoOperatorROIPrivate* d_ptr() const { return d_.get(); }

private:
    std::unique_ptr<KwoOperatorROIPrivate> d_;
};
