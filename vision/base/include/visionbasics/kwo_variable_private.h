// KwoVariablePrivate: the shared, reference-counted state of one variable and its place in the reference graph.
#pragma once

#include "variantdata/bool_array.h"
#include "variantdata/buffer.h"
#include "variantdata/number.h"
#include "visionbasics/kwo_ref_format.h"
#include "visionbasics/kwo_variable.h"
#include "visionbasics/value_lock.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class VISIONBASICS_EXPORT KwoVariablePrivate : public QObject {
    Q_OBJECT
public:
    using VariableType = KwoVariable::VariableType;
    using EffectiveArea = KwoVariable::EffectiveArea;

    KwoVariablePrivate(VariableType type, const KwoString& name, const KwoString& description, KwoOperator* owner);
    KwoVariablePrivate(const KwoVariablePrivate& other);
    KwoVariablePrivate& operator=(const KwoVariablePrivate& other);
    ~KwoVariablePrivate() override;

    // Sources read through their own references, one inside the other, that one read follows at most.
    static constexpr int kMaxReferenceDepth = 1024;

    void addRef();
    // The last count frees the variable; the variables that only it held go after it, one by one, so
    // that a long chain of references is freed without nesting.
    void decRef();
    int refCount() const { return m_ref.load(); }

    bool setValue(const KwoVariant& v);
    bool getValue(KwoVariant& out);
    VariableType variableType() const;

    void setReadOnly(bool on) { readOnly_ = on; }
    bool readOnly() const { return readOnly_; }
    void setUseReference(bool on) { useReference_ = on; }
    bool useReference() const { return useReference_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    void setIsEnv(bool on) { isEnv_ = on; }
    bool isEnv() const { return isEnv_; }
    void setValid(bool on);
    bool valid() const { return valid_; }
    void setInUse(bool on);
    bool isInUse() const { return inUse_; }
    void setName(KwoString& name);
    KwoString name() const { return name_; }
    void setGroupName(const KwoString& name);
    KwoString groupName() const { return groupName_; }
    void setDescription(KwoString& d) { description_ = d; }
    KwoString description() const { return description_; }
    void setCoordLabel(const KwoString& l) { coordLabel_ = l; }
    KwoString coordLabel() const { return coordLabel_; }
    void setEffectiveArea(EffectiveArea a) { effectiveArea_ = a; }
    EffectiveArea effectiveArea() const { return effectiveArea_; }
    void setScaleX(double s) { scaleX_ = s; }
    double getScaleX() const { return scaleX_; }
    void setScaleY(double s) { scaleY_ = s; }
    double getScaleY() const { return scaleY_; }
    KwoOperator* parent() const { return owner_; }
    void setParent(KwoOperator* owner) { owner_ = owner; }
    void installEventHandler(KwoVariableEventHandler* h) { handler_ = h; }

    // The reference graph.
    bool addReference(KwoVariablePrivate* target, const KwoRefFormat& format);
    void removeReference(KwoVariablePrivate* target);
    bool removeReferenceAt(int i);
    bool replaceReference(int i, KwoVariablePrivate* target, const KwoRefFormat& format);
    bool swapReference(int i, int j);
    int indexOfReference(KwoVariablePrivate* target, int from) const;
    int referenceCount() const { return static_cast<int>(refs_.size()); }
    void clearReference();
    void clearAllRelations();
    bool getReferenceInfo(int i, KwoVariable& target, KwoRefFormat* format);
    void getRefStringArray(KwoString& out);
    int referrerCount() const;

    // Reading through references.
    bool getReferenceValue(KwoVariant& out);
    bool getRefValBool(KwoVariant& out);
    bool getRefValNumber(KwoVariant& out);
    static bool getRefValBool(KwoVariablePrivate* source, KwoString& options, bool& result);
    static bool getRefValNumber(KwoVariablePrivate* source, KwoString& options, KwoNumber& result);

    bool getRefValString(KwoVariant& out);
    // One source as text as the option string says; false leaves out untouched.
    static bool getRefValString(KwoVariablePrivate* source, KwoString& options, KwoString& out);
    bool getRefValStringArr(KwoVariant& out);

    // Structured values: the source's value whole, or one element of its array by "index".
    bool getRefValPoint(KwoVariant& out);
    bool getRefValPoint3D(KwoVariant& out);
    bool getRefValPlane3D(KwoVariant& out);
    bool getRefValMatrix(KwoVariant& out);
    bool getRefValAlignment(KwoVariant& out);
    bool getRefValImg(KwoVariant& out);
    bool getRefValRangeImg(KwoVariant& out);
    bool getRefValCont(KwoVariant& out);
    bool getRefValShape(KwoVariant& out);
    bool getRefValPoint(KwoVariablePrivate* source, KwoString& options, KwoPoint& out);
    bool getRefValPoint3D(KwoVariablePrivate* source, KwoString& options, KwoPoint3D& out);
    bool getRefValPlane3D(KwoVariablePrivate* source, KwoString& options, KwoPlane3D& out);
    bool getRefValMatrix(KwoVariablePrivate* source, KwoString& options, KwoMatrix& out);
    bool getRefValAlignment(KwoVariablePrivate* source, KwoString& options, KwoROIAlignment& out);

    // Arrays gathered from every entry, all or nothing.
    bool getRefValBoolArr(KwoVariant& out);
    bool getRefValNumArr(KwoVariant& out);
    bool getRefValPtArr(KwoVariant& out);
    bool getRefValPt3dArr(KwoVariant& out);
    bool getRefValPlane3DArr(KwoVariant& out);
    bool getRefValImgArr(KwoVariant& out);
    bool getRefValRangeImgArr(KwoVariant& out);
    bool getRefValContArr(KwoVariant& out);
    bool getRefValShapeArr(KwoVariant& out);
    bool getRefValVariantArr(KwoVariant& out);

    bool getRefValBuffer(KwoVariant& out);
    bool getRefValBufferArray(KwoVariant& out);
    // One source into bytes as the option string says; false leaves buffer untouched.
    static bool getRefValBuffer(KwoVariablePrivate* source, KwoString& options, KwoBuffer& buffer);
    // Packing one value into bytes: append and true, or false with out untouched (unknown data format).
    static bool transNumberToBuffer(
        KwoRefFormat::DataFormat format, const KwoNumber& n, KwoBuffer::KwoMemorySequence order, KwoBuffer& out);
    static bool transPointToBuffer(
        KwoRefFormat::DataFormat format, KwoPoint& p, KwoBuffer::KwoMemorySequence order, KwoBuffer& out);
    static bool transPoint3DToBuffer(
        KwoRefFormat::DataFormat format, KwoPoint3D& p, KwoBuffer::KwoMemorySequence order, KwoBuffer& out);
    static bool transPlane3DToBuffer(
        KwoRefFormat::DataFormat format, KwoPlane3D& p, KwoBuffer::KwoMemorySequence order, KwoBuffer& out);
    // The bytes of text in the codec of encoding; false when the encoding names no codec.
    static bool encodeText(const KwoString& text, int encoding, KwoBuffer& out);

signals:
    void valueChanged();
    void stateChanged();
    void removeReferenceSignal(int index);
    void nameChanged();
    void groupNameChanged();

public slots:
    void changeValue(KwoVariant value);

private:
    // Would a reference from this variable to target close a loop?
    bool wouldCloseLoop(const KwoVariablePrivate* target) const;
    bool accepts(const KwoVariablePrivate* target, const KwoRefFormat& format, bool variantRule, bool* aggregate) const;
    void dropReferrer(KwoVariablePrivate* referrer, bool all);
    // The source's value: through its own references, or copied under its lock.
    static bool fetch(KwoVariablePrivate* source, KwoVariant& out);
    // Calls entry(source, options, aggregate) for every entry in order, each source present, in use
    // and valid; false at the first that is not or whose entry fails, and for no entries.
    bool forEachEntry(const std::function<bool(KwoVariablePrivate*, KwoString&, bool)>& entry);
    // The first entry's source when it is present, in use and valid.
    KwoVariablePrivate* firstSource() const;
    // Gathers a list from every entry through entry(list, source, options, aggregate) and stores it
    // into out only when every entry succeeded.
    template <class List, class Entry> bool gather(KwoVariant& out, void (KwoVariant::*store)(const List&), Entry entry)
    {
        List list;
        if (!forEachEntry([&](KwoVariablePrivate* s, KwoString& o, bool a) { return entry(list, s, o, a); }))
            return false;
        (out.*store)(list);
        return true;
    }
    void notify(void (KwoVariableEventHandler::*call)(const KwoVariable&));

    KwoVariant value_;
    mutable visionbase::ValueLock valueLock_;
    bool readOnly_ = false;
    bool useReference_ = false;
    bool isEnv_ = false;
    bool valid_ = true;
    bool enabled_ = true;
    bool inUse_ = true;
    std::atomic<int> m_ref { 1 }; // changed under mutex_; the zero test reads it without
    mutable std::mutex mutex_;
    KwoOperator* owner_ = nullptr;
    KwoString name_;
    KwoString description_;
    KwoString groupName_;
    std::vector<KwoVariablePrivate*> refs_;
    KwoStringArray options_;
    KwoBoolArray aggregate_;
    KwoVariableEventHandler* handler_ = nullptr;
    EffectiveArea effectiveArea_ = KwoVariable::AreaWhole;
    KwoString coordLabel_;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    std::vector<KwoVariablePrivate*> referrers_;
};
