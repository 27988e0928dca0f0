// The operations that every Kwo*Array class offers, declared once for all of them.
#pragma once

#include "variantdata/variant_types.h"
#include "variantdata_export.h"

#include <memory>

// An index is valid when 0 <= i < length(); insert, select, replace, removeAt and swap refuse any
// other index with false and change nothing. The storage is one private heap object per handle.
#define KWO_ARRAY_CONTRACT(Array, Elem)                                                                                \
public:                                                                                                                \
    Array();                                                                                                           \
    Array(const Array& other);                                                                                         \
    Array& operator=(const Array& other);                                                                              \
    ~Array();                                                                                                          \
    int length() const;                                                                                                \
    void push_back(const Elem& e);                                                                                     \
    void push_back(const Array& other);                                                                                \
    bool insert(int i, const Elem& e);                                                                                 \
    bool select(int i, Elem* out) const;                                                                               \
    bool replace(int i, const Elem& e);                                                                                \
    bool removeAt(int i);                                                                                              \
    bool swap(int i, int j);                                                                                           \
    void clear();                                                                                                      \
                                                                                                                       \
private:                                                                                                               \
    friend struct KwoInternal;                                                                                         \
    struct Storage;                                                                                                    \
    std::unique_ptr<Storage> d_;                                                                                       \
                                                                                                                       \
public:

// The contract with the by-value element access that most arrays have.
#define KWO_ARRAY_CONTRACT_WITH_INDEX(Array, Elem)                                                                     \
    KWO_ARRAY_CONTRACT(Array, Elem)                                                                                    \
    Elem operator[](int i) const;
