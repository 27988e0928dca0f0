// KwoMatrix with its array, and the fixed-size KwoMatrix3 and KwoMatrix4 placeholders.
#pragma once

#include "variantdata/array_contract.h"

#include <memory>

class LyxMatrix;
class KwoNumber;
class KwoNumberArray;
class KwoVector3d;

class VARIANTDATA_EXPORT KwoMatrix {
public:
    // Element type codes, handed to the data library unchanged.
    enum KwoMatrixType : int { U8 = 0, S8 = 1, U16 = 2, S16 = 3, S32 = 4, F32 = 5, F64 = 6 };

    KwoMatrix();
    // Zero-filled; empty when rows < 1, cols < 1, the type is above 6 or the elements would take more than
    // 1 GiB.
    KwoMatrix(int rows, int cols, KwoMatrixType type);
    // Copies are always deep.
    KwoMatrix(const KwoMatrix& other);
    KwoMatrix& operator=(const KwoMatrix& other);
    ~KwoMatrix();

    // Invalid arguments (those the constructor refuses) leave the content unchanged.
    void setMatrix(int rows, int cols, KwoMatrixType type);
    int rows() const;
    int cols() const;
    int type() const;
    // Null for an empty matrix.
    void* dataPtr() const;

    // Integer types as an integer number, the float types as a real; range and step stay.
    bool select(int row, int col, KwoNumber* out) const;
    // Saturates to the 8- and 16-bit types.
    bool replace(int row, int col, const KwoNumber& value);
    // Both clear the array first; an index out of range leaves it empty and gives false.
    bool getRowData(int row, KwoNumberArray* out) const;
    bool getColData(int col, KwoNumberArray* out) const;

private:
    friend struct KwoInternal;
    // Shares the given matrix's elements; only the matrix array's element access makes such views.
    explicit KwoMatrix(const LyxMatrix& shared);
    bool lineData(bool byRow, int index, KwoNumberArray* out) const;
    std::unique_ptr<LyxMatrix> d_;
};

// Stores deep copies; operator[] hands out a matrix that shares the stored element's data.
class VARIANTDATA_EXPORT KwoMatrixArray {
    KWO_ARRAY_CONTRACT_WITH_INDEX(KwoMatrixArray, KwoMatrix)

private:
    friend struct KwoInternal;
};

// Placeholder: holds no elements; every query answers a fixed value.
class VARIANTDATA_EXPORT KwoMatrix3 {
public:
    KwoMatrix3() = default;
    KwoMatrix3(const KwoMatrix3&) { }
    KwoMatrix3(double, double, double, double, double, double, double, double, double) { }
    KwoMatrix3& operator=(const KwoMatrix3&) { return *this; }
    ~KwoMatrix3() = default;

    double norm() const { return -1.0; }
    double determinant() const { return -1.0; }
    double value(int, int) const { return -1.0; }
    const double* data() const { return nullptr; }
    void replace(int, int, double) { }
    KwoMatrix3 transposed() const { return {}; }
    KwoMatrix3 inverse() const { return {}; }
    KwoMatrix3 operator*(const KwoMatrix3&) const { return {}; }
    KwoMatrix3 operator*(double) const { return {}; }
    KwoVector3d operator*(const KwoVector3d&) const;
    KwoMatrix3 operator+(const KwoMatrix3&) const { return {}; }
    KwoMatrix3 operator+(double) const { return {}; }
    KwoMatrix3 operator-(const KwoMatrix3&) const { return {}; }
    KwoMatrix3 operator-(double) const { return {}; }
    KwoMatrix3 operator/(double) const { return {}; }
    bool operator==(const KwoMatrix3&) const { return false; }
};

class VARIANTDATA_EXPORT KwoMatrix4 {
public:
    KwoMatrix4() = default;
    KwoMatrix4(const KwoMatrix4&) { }
    KwoMatrix4(double, double, double, double, double, double, double, double, double, double, double, double, double,
        double, double, double)
    {
    }
    KwoMatrix4& operator=(const KwoMatrix4&) { return *this; }
    ~KwoMatrix4() = default;

    double norm() const { return -1.0; }
    double determinant() const { return -1.0; }
    double value(int, int) const { return 0.0; }
    const double* data() const { return nullptr; }
    void replace(int, int, double) { }
    KwoMatrix4 transposed() const { return {}; }
    KwoMatrix4 inverse() const { return {}; }
    KwoMatrix4 operator*(const KwoMatrix4&) const { return {}; }
    KwoMatrix4 operator*(double) const { return {}; }
    KwoMatrix4 operator+(const KwoMatrix4&) const { return {}; }
    KwoMatrix4 operator+(double) const { return {}; }
    KwoMatrix4 operator-(const KwoMatrix4&) const { return {}; }
    KwoMatrix4 operator-(double) const { return {}; }
    KwoMatrix4 operator/(double) const { return {}; }
    bool operator==(const KwoMatrix4&) const { return false; }
};

class VARIANTDATA_EXPORT KwoMatrix3Array {
    KWO_ARRAY_CONTRACT_WITH_INDEX(KwoMatrix3Array, KwoMatrix3)
};

class VARIANTDATA_EXPORT KwoMatrix4Array {
    KWO_ARRAY_CONTRACT_WITH_INDEX(KwoMatrix4Array, KwoMatrix4)
};
