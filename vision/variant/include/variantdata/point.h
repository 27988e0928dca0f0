// KwoPoint and KwoPointArray: image points with a range for each coordinate, and their list.
#pragma once

#include "variantdata/array_contract.h"

#include <memory>

class LyxPoint;
class LyxPointArray;

// The point's record: the coordinates and, per coordinate, the range that editors offer.
class VARIANTDATA_EXPORT KwoPointPrivate {
public:
    KwoPointPrivate();
    KwoPointPrivate(const KwoPointPrivate& other);
    KwoPointPrivate& operator=(const KwoPointPrivate& other);
    ~KwoPointPrivate();

    double getXVal() const;
    void setXVal(double v);
    double getYVal() const;
    void setYVal(double v);
    double getXMaxVal() const { return xMax_; }
    void setXMaxVal(double v) { xMax_ = v; }
    double getXMinVal() const { return xMin_; }
    void setXMinVal(double v) { xMin_ = v; }
    double getXStepVal() const { return xStep_; }
    void setXStepVal(double v) { xStep_ = v; }
    double getYMaxVal() const { return yMax_; }
    void setYMaxVal(double v) { yMax_ = v; }
    double getYMinVal() const { return yMin_; }
    void setYMinVal(double v) { yMin_ = v; }
    double getYStepVal() const { return yStep_; }
    void setYStepVal(double v) { yStep_ = v; }

private:
    std::unique_ptr<LyxPoint> point_;
    double xMax_ = 999999.0;
    double xMin_ = -999999.0;
    double xStep_ = 1.0;
    double yMax_ = 999999.0;
    double yMin_ = -999999.0;
    double yStep_ = 1.0;
};

class VARIANTDATA_EXPORT KwoPoint {
public:
    KwoPoint();
    KwoPoint(double x, double y);
    KwoPoint(const KwoPoint& other);
    KwoPoint& operator=(const KwoPoint& other);
    ~KwoPoint();

    void setX(double v);
    void setY(double v);
    double x() const;
    double y() const;

    // Attributes only: setting a coordinate never consults them.
    double getXMaxVal() const;
    void setXMaxVal(double v);
    double getXMinVal() const;
    void setXMinVal(double v);
    double getXStepVal() const;
    void setXStepVal(double v);
    double getYMaxVal() const;
    void setYMaxVal(double v);
    double getYMinVal() const;
    void setYMinVal(double v);
    double getYStepVal() const;
    void setYStepVal(double v);

private:
    std::unique_ptr<KwoPointPrivate> d_;
};

// Stores coordinates only: ranges are dropped on the way in and are the defaults on the way out
// (select keeps the output's own ranges).
class VARIANTDATA_EXPORT KwoPointArray {
    KWO_ARRAY_CONTRACT_WITH_INDEX(KwoPointArray, KwoPoint)

private:
    friend struct KwoInternal;
};
