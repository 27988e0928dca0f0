// KwoVariable, the value handle of a shared variable; KwoVariableArray, a copy-on-write list of handles.
#pragma once

#include "variantdata/variant.h"
#include "visionbasics_export.h"

#include <memory>
#include <vector>

class KwoOperator;
class KwoRefFormat;
class KwoVariablePrivate;

class VISIONBASICS_EXPORT KwoVariable {
public:
    // The type codes are the variant's type tags.
    enum VariableType : int {
        Bool = 0,
        Number = 1,
        String = 2,
        Point = 3,
        Image = 4,
        Shape = 5,
        PointCloud = 6,
        Contour = 7,
        ROIAlignment = 8,
        Pose2D = 9,
        Matrix = 10,
        Buffer = 11,
        Char = 12,
        Point3D = 500,
        Vector3d = 501,
        Shape3D = 502,
        Pose3D = 503,
        RangeImage = 504,
        Contour3D = 505,
        Matrix3 = 506,
        Matrix4 = 507,
        Quaternion = 508,
        DualQuaternion = 509,
        BoolArray = 1000,
        NumberArray = 1001,
        StringArray = 1002,
        PointArray = 1003,
        ImageArray = 1004,
        RangeImageArray = 1005,
        ShapeArray = 1006,
        PointCloudArray = 1007,
        ContourArray = 1008,
        MatrixArray = 1009,
        BufferArray = 1010,
        Point3DArray = 1500,
        Shape3DArray = 1501,
        Vector3dArray = 1502,
        Contour3DArray = 1503,
        VariantArray = 1800,
        Plane3D = 1801,
        Plane3DArray = 1802,
        None = 2000
    };
    enum EffectiveArea : int { AreaWhole = 0, AreaImage = 1 };

    explicit KwoVariable(KwoOperator* owner = nullptr);
    KwoVariable(VariableType type, const KwoString& name, const KwoString& description, KwoOperator* owner);
    KwoVariable(const KwoVariable& other);
    KwoVariable& operator=(const KwoVariable& other);
    ~KwoVariable();

    bool setValue(const KwoVariant& v);
    // False for a null destination.
    bool getValue(KwoVariant* out);
    void setReadOnly(bool on);
    bool readOnly();
    void setEnabled(bool on);
    bool enabled();
    void setUseReference(bool on);
    bool useReference();
    void setValid(bool on);
    bool valid();
    void setInUse(bool on);
    bool isInUse();
    void setEffectiveArea(EffectiveArea a);
    EffectiveArea effectiveArea();
    void setCoordLabel(const KwoString& label);
    KwoString coordLabel();
    void setScaleX(double s);
    double getScaleX();
    void setScaleY(double s);
    double getScaleY();
    VariableType variableType() const;
    KwoString name();
    KwoString description();
    void setGroupName(const KwoString& name);
    KwoString groupName();
    bool isEnv();
    KwoOperator* parent();
    void installEventHandler(class KwoVariableEventHandler* handler);

    bool addReference(KwoVariable& target, const KwoRefFormat& format);
    void removeReference(KwoVariable& target);
    void clearReference();
    int referenceCount();
    int indexOfReference(KwoVariable& target, int from = 0);
    bool removeReferenceAt(int i);
    bool replaceReference(int i, KwoVariable& target, const KwoRefFormat& format);
    bool swapReference(int i, int j);
    bool getReferenceInfo(int i, KwoVariable& target, KwoRefFormat* format);

    // The shared object, for the operator framework (renaming, taking a variable out of the graph).
    KwoVariablePrivate* d_ptr() const { return d_; }

private:
    friend class KwoVariablePrivate;
    explicit KwoVariable(KwoVariablePrivate* shared); // takes a new count of shared
    KwoVariablePrivate* d_;
};

// Notifications of value and validity changes; derive and install on a variable.
class VISIONBASICS_EXPORT KwoVariableEventHandler {
public:
    KwoVariableEventHandler();
    ~KwoVariableEventHandler();
    virtual void valueChanged(const KwoVariable& v);
    virtual void stateChanged(const KwoVariable& v);
};

class VISIONBASICS_EXPORT KwoVariableArray {
public:
    KwoVariableArray();
    KwoVariableArray(const KwoVariableArray& other);
    KwoVariableArray& operator=(const KwoVariableArray& other);
    ~KwoVariableArray();

    int length() const;
    void push_back(const KwoVariable& v);
    void push_back(const KwoVariableArray& other);
    bool removeAt(int i);
    // False for a position outside the list or a null destination.
    bool select(int i, KwoVariable* out) const;
    bool replace(int i, const KwoVariable& v);
    bool insert(int i, const KwoVariable& v);
    void clear();
    bool swap(int i, int j);
    // Outside the list: a new variable, as a default handle is.
    KwoVariable operator[](int i) const;

private:
    using List = std::vector<KwoVariable>;
    // Makes the list data this array's own before a change.
    List& detach();
    bool inRange(int i) const { return i >= 0 && i < length(); }
    std::shared_ptr<List> d_;
};
