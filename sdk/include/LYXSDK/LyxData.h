// Chunk data and 3D profile arrays of the SDK's C++ API: handles of one pointer to a record the SDK owns.
#pragma once

#include "camsdk_export.h"

#include <cstdint>

namespace LYXSDK {

template <class T> class LyxCameraBaseDataTemplate2;
template <class T> class LyxVector;

// A copy of a frame's chunk bytes; copies copy the bytes.
class CAMSDK_EXPORT LyxChunkData {
public:
    LyxChunkData();
    LyxChunkData(const std::uint8_t* data, std::uint64_t length);
    LyxChunkData(const LyxChunkData& other);
    LyxChunkData& operator=(const LyxChunkData& other);
    ~LyxChunkData();

    std::uint64_t getLength() const;
    std::uint8_t* getData() const;
    // A null pointer or a zero length changes nothing.
    void setData(std::uint64_t length, const std::uint8_t* data);
    // Unchecked: the caller keeps 0 <= index < getLength().
    std::uint8_t& operator[](std::int32_t index);
    std::uint8_t operator[](std::int32_t index) const;
    bool operator==(const LyxChunkData& other) const;
    bool operator!=(const LyxChunkData& other) const;

private:
    LyxCameraBaseDataTemplate2<std::uint8_t>* m_data;
};

// 3D profile values; copies share one vector, DeepCopy makes an independent one.
class CAMSDK_EXPORT Lyx3DIntArray {
public:
    Lyx3DIntArray();
    Lyx3DIntArray(const std::int32_t* values, std::int32_t count);
    Lyx3DIntArray(const Lyx3DIntArray& other);
    Lyx3DIntArray& operator=(const Lyx3DIntArray& other);
    ~Lyx3DIntArray();

    Lyx3DIntArray DeepCopy() const;
    void Append(std::int32_t value);
    void Append(const Lyx3DIntArray& other);
    std::int32_t Length() const;
    void Remove(std::int32_t i);
    void Select(std::int32_t i, std::int32_t* value) const;
    void Insert(std::int32_t i, std::int32_t value);
    void Replace(std::int32_t i, std::int32_t value);
    void Swap(std::int32_t i, std::int32_t j);
    bool IsValid(std::int32_t i) const;
    void Clear();
    // 0 for an invalid position.
    std::int32_t operator[](std::int32_t i) const;
    // An invalid position gives one integer shared by all arrays, never an array's value.
    std::int32_t& operator[](std::int32_t i);
    std::int32_t* Data() const;
    void SetSize(std::int32_t n);

private:
    LyxVector<std::int32_t>* m_vector;
};

} // namespace LYXSDK
