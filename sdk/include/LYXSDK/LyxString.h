// Text and the array family of the SDK's C++ API: handles of one pointer to a record the SDK owns.
#pragma once

#include "camsdk_export.h"

#include <cstdint>
#include <type_traits>

namespace LYXSDK {

class LyxStringPrivate;

class CAMSDK_EXPORT LyxString {
public:
    LyxString();
    LyxString(const LyxString& other);
    // The text up to its terminating zero; the length is not used.
    LyxString(const char* text, std::uint32_t length = 0);
    ~LyxString();

    LyxString& operator=(const char* text);
    LyxString& operator=(const LyxString& other);
    LyxString& operator=(LyxString&& other);
    LyxString& operator=(char c);

    const char* getStr() const;
    void setStr(const char* text);
    std::uint32_t length() const;
    void clear();
    bool operator==(const LyxString& other) const;
    bool operator!=(const LyxString& other) const;
    LyxString operator+(const LyxString& other) const;
    LyxString& operator+=(const LyxString& other);

private:
    LyxStringPrivate* m_private;
};

template <class T> class LyxCameraBaseDataTemplate1;

// An array of handles or texts. Arrays of handles compare by identity, arrays of texts element by element.
template <class T> class LyxArray {
public:
    LyxArray();
    explicit LyxArray(const T& element);
    LyxArray(const LyxArray& other);
    LyxArray& operator=(const LyxArray& other);
    ~LyxArray();

    std::int32_t length() const;
    void push_back(const T& element);
    void push_back(const LyxArray& other);
    bool removeAt(std::uint32_t i);
    bool select(std::uint32_t i, T* element) const;
    bool replace(std::uint32_t i, const T& element);
    bool insert(std::uint32_t i, const T& element);
    void clear();
    bool swap(std::uint32_t i, std::uint32_t j);
    void setSize(std::uint32_t n);
    // Unchecked: the caller keeps 0 <= i < length().
    T& operator[](std::int32_t i);
    T operator[](std::int32_t i) const;
    // Appends copies of the other's elements to this array and answers a copy of it; this array changes,
    // so neither operator is const.
    LyxArray operator+(const LyxArray& other);
    LyxArray operator+=(const LyxArray& other);
    bool operator==(const LyxArray& other) const;
    bool operator!=(const LyxArray& other) const;

private:
    LyxCameraBaseDataTemplate1<T>* m_data;
};

class LyxCamera;
class Lyx3DCamera;
class LyxNode;

using LyxStringArray = LyxArray<LyxString>;
using LyxCameraArray = LyxArray<LyxCamera>;
using Lyx3DCameraArray = LyxArray<Lyx3DCamera>;
using LyxNodeArray = LyxArray<LyxNode>;

extern template class CAMSDK_EXPORT LyxArray<LyxString>;
extern template class CAMSDK_EXPORT LyxArray<LyxCamera>;
extern template class CAMSDK_EXPORT LyxArray<Lyx3DCamera>;
extern template class CAMSDK_EXPORT LyxArray<LyxNode>;

} // namespace LYXSDK
