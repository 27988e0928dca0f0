// KwoCalibInfo: coordinate systems, matrices between them, rotation centres and 3D resolutions.
#pragma once

#include "variantdata/kwo_string.h"
#include "variantdata/matrix.h"
#include "variantdata/number.h"
#include "variantdata/variant.h"
#include "visionbasics_export.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QVector>
#include <memory>
#include <mutex>
#include <vector>

class VISIONBASICS_EXPORT KwoCalibInfoPrivate {
public:
    // -1: no type, or any type. 4 and 6 replace only a stored matrix of their own type.
    enum CalibType : int { AnyType = -1, Type4 = 4, Type6 = 6 };
    enum CoordSystemType : int { ImageSystem = 0, ImageSystem3 = 3 };

    KwoCalibInfoPrivate() = default;
    // Copies carry the systems and matrices, not the rotation centres, resolutions or type.
    KwoCalibInfoPrivate(const KwoCalibInfoPrivate& other);
    KwoCalibInfoPrivate& operator=(const KwoCalibInfoPrivate& other);

    // Image systems take the types 0 and 3 only; an empty name registers nothing.
    void addImgSystem(const KwoString& name, CoordSystemType type);
    void deleteImgSystem(const KwoString& name);
    void clearImgSystem();
    void addWorldSystem(const KwoString& name, CoordSystemType type);
    void deleteWorldSystem(const KwoString& name);
    void clearWorldSystem();
    void getImgSystems(KwoStringArray* names, KwoNumberArray* types) const;
    void getWorldSystems(KwoStringArray* names, KwoNumberArray* types) const;
    // Renames oldName inside the keys of stored matrices; the system lists stay as they are.
    void changeImgSystemName(const KwoString& oldName, const KwoString& newName);

    // Stores m for a registered pair. Types 4 and 6 replace a stored matrix of their own type; any
    // other type replaces the last stored matrix of the pair that is neither of those.
    bool setMatrix(const KwoString& from, const KwoString& to, CalibType type, const KwoMatrix& m);
    bool setMatrix(const KwoString& from, const KwoString& to, const KwoString& third, const KwoMatrix& m);
    bool getMatrixTypeDirect(const KwoString& from, const KwoString& to, CalibType* type, KwoMatrix* m);
    // The stored matrix; when none is stored the chain between the two is searched, and false returned.
    bool getMatrix(const KwoString& from, const KwoString& to, CalibType type, KwoMatrix* m);
    bool getMatrix(const KwoString& from, const KwoString& to, const KwoString& third, KwoMatrix* m);
    bool getMatrixType(const KwoString& from, const KwoString& to, CalibType* type, KwoMatrix* m);
    void deleteMatrix(const KwoString& from, const KwoString& to, CalibType type);
    void deleteMatrix(const KwoString& from, const KwoString& to, const KwoString& third);
    void clearMatrix();
    bool coordHasMatrix(const KwoString& name);

    // Points of type Point or 3DPoint only.
    bool addRotationCenter(const KwoString& name, const KwoString& text, const KwoVariant& point);
    void deleteRotationCenter(const KwoString& name);
    void clearRotationCenter();
    void getRotationCenters(KwoStringArray* names, KwoStringArray* texts, KwoVariantArray* points);
    int countRotationCenters();
    bool getRotationCenterByIndex(int index, KwoString* name, KwoString* text, KwoVariant* point);
    bool getRotationCenterByName(const KwoString& name, KwoString* text, KwoVariant* point);

    void setCalibInfoType(int t) { calibInfoType_ = t; }
    int calibInfoType() const { return calibInfoType_; }
    bool set3DCoordinateResolution(const KwoString& name, int value, KwoNumberArray& values);
    bool get3DCoordinateResolution(const KwoString& name, int* value, KwoNumberArray& values);

    // The search over stored matrices: adjacency 1 for a stored edge, -1 for its inverse direction.
    bool CreateAdjacentMatrix(
        QMap<QStringList, KwoMatrix>& store, KwoStringArray nodes, QVector<QVector<int>>& adjacency);
    // Fewest edges, and among those the first in order of node positions; empty when there is none.
    QList<int> findPath(
        QMap<QStringList, KwoMatrix>& store, const KwoStringArray& nodes, const KwoString& from, const KwoString& to);
    int CalOrientMapPath(
        QMap<QStringList, KwoMatrix>& store, KwoStringArray nodes, KwoString from, KwoString to, KwoMatrix* m);
    bool CreateUnitMatrix(const KwoMatrix& shape, KwoMatrix& out);
    void Matrix4ToMatrix(KwoMatrix4& source, KwoMatrix* out);
    bool MatrixToMatrix4(KwoMatrix& source, KwoMatrix4* out);
    // Reserved for composing a chain: they compute nothing yet.
    long long MultiMatrix(KwoMatrix&, KwoMatrix&, KwoMatrix*, QStringList) { return -1; }
    long long Inverse(KwoMatrix&, KwoMatrix*) { return -1; }

    // A depth-first search kept for callers of the earlier search; nothing here calls it.
    void testaskpath(KwoMatrix& weights, int target);
    void askpath(int node, QMap<int, int>& path);
    QMap<int, int> getminpath() const { return bestPath_; }

    // The systems of both kinds, image systems first: the nodes of the search.
    KwoStringArray combinedSystems() const;
    QMap<QStringList, KwoMatrix>& matrixStore() { return store_; }

private:
    KwoStringArray imgNames_;
    KwoNumberArray imgTypes_;
    KwoStringArray worldNames_;
    KwoNumberArray worldTypes_;
    QMap<QStringList, KwoMatrix> store_;
    KwoStringArray centreTexts_;
    KwoStringArray centreNames_;
    KwoVariantArray centrePoints_;
    std::mutex centreLock_;
    int calibInfoType_ = -1;
    mutable std::recursive_mutex matrixLock_;
    KwoStringArray resolutionNames_;
    QList<KwoNumberArray> resolutionValues_;
    QList<int> resolutionInts_;
    std::recursive_mutex resolutionLock_;
    QMap<int, int> bestPath_;
    KwoMatrix weights_;
    std::vector<int> visited_;
    int target_ = 0;
};

// Debug dumps of matrices to Qt's debug output.
VISIONBASICS_EXPORT void PrintMatrixMap(QMap<QStringList, KwoMatrix>& store, const char* name);
VISIONBASICS_EXPORT void PrintMatrix(const KwoMatrix& m, const char* name);

class VISIONBASICS_EXPORT KwoCalibInfo {
public:
    using CalibType = KwoCalibInfoPrivate::CalibType;

    KwoCalibInfo();
    KwoCalibInfo(const KwoCalibInfo& other);
    KwoCalibInfo& operator=(const KwoCalibInfo& other);
    ~KwoCalibInfo();

    bool getMatrix(const KwoString& from, const KwoString& to, CalibType type, KwoMatrix* m)
    {
        return d_->getMatrix(from, to, type, m);
    }
    bool getMatrix(const KwoString& from, const KwoString& to, const KwoString& third, KwoMatrix* m)
    {
        return d_->getMatrix(from, to, third, m);
    }
    bool getMatrixType(const KwoString& from, const KwoString& to, CalibType* type, KwoMatrix* m)
    {
        return d_->getMatrixType(from, to, type, m);
    }
    bool setMatrix(const KwoString& from, const KwoString& to, CalibType type, const KwoMatrix& m)
    {
        return d_->setMatrix(from, to, type, m);
    }
    bool setMatrix(const KwoString& from, const KwoString& to, const KwoString& third, const KwoMatrix& m)
    {
        return d_->setMatrix(from, to, third, m);
    }
    void getImgSystems(KwoStringArray* names, KwoNumberArray* types) const { d_->getImgSystems(names, types); }
    void getWorldSystems(KwoStringArray* names, KwoNumberArray* types) const { d_->getWorldSystems(names, types); }
    void getRotationCenters(KwoStringArray* n, KwoStringArray* t, KwoVariantArray* p)
    {
        d_->getRotationCenters(n, t, p);
    }
    int countRotationCenters() { return d_->countRotationCenters(); }
    bool getRotationCenterByIndex(int i, KwoString* n, KwoString* t, KwoVariant* p)
    {
        return d_->getRotationCenterByIndex(i, n, t, p);
    }
    bool getRotationCenterByName(const KwoString& n, KwoString* t, KwoVariant* p)
    {
        return d_->getRotationCenterByName(n, t, p);
    }
    void setCalibInfoType(int t) { d_->setCalibInfoType(t); }
    int calibInfoType() const { return d_->calibInfoType(); }
    bool coordHasMatrix(const KwoString& name) { return d_->coordHasMatrix(name); }
    bool set3DCoordinateResolution(const KwoString& n, int v, KwoNumberArray& a)
    {
        return d_->set3DCoordinateResolution(n, v, a);
    }
    bool get3DCoordinateResolution(const KwoString& n, int* v, KwoNumberArray& a)
    {
        return d_->get3DCoordinateResolution(n, v, a);
    }
    bool set3DCoordinateResolution(const KwoString&, double, double, double) { return false; }
    bool get3DCoordinateResolution(const KwoString&, double*, double*, double*) { return false; }
    KwoCalibInfoPrivate* d_ptr() const { return d_.get(); }

private:
    std::unique_ptr<KwoCalibInfoPrivate> d_;
};
