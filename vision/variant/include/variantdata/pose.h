// KwoPose2D and KwoPose3D: the two pose values, held in place.
#pragma once

#include "variantdata_export.h"

// Plain holders for a planar and a spatial pose: each setter stores its argument unchanged and
// each getter returns it, with no range check, normalisation or link between components. A new
// object has its components at zero, and copying copies the doubles, so two objects never share
// state.
class VARIANTDATA_EXPORT KwoPose2D {
public:
    void setX(double v) { x_ = v; }
    void setY(double v) { y_ = v; }
    void setRz(double v) { rz_ = v; }
    double x() const { return x_; }
    double y() const { return y_; }
    double Rz() const { return rz_; }

private:
    double x_ = 0.0;
    double y_ = 0.0;
    double rz_ = 0.0;
};

class VARIANTDATA_EXPORT KwoPose3D {
public:
    void setX(double v) { x_ = v; }
    void setY(double v) { y_ = v; }
    void setZ(double v) { z_ = v; }
    void setRx(double v) { rx_ = v; }
    void setRy(double v) { ry_ = v; }
    void setRz(double v) { rz_ = v; }
    double x() const { return x_; }
    double y() const { return y_; }
    double z() const { return z_; }
    double Rx() const { return rx_; }
    double Ry() const { return ry_; }
    double Rz() const { return rz_; }

private:
    double x_ = 0.0;
    double y_ = 0.0;
    double z_ = 0.0;
    double rx_ = 0.0;
    double ry_ = 0.0;
    double rz_ = 0.0;
};
