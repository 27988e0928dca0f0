// LyxChunkData: an owned block of bytes, such as the chunk data a camera appends to an image.
#pragma once

#include "visiondata1_export.h"

#include <cstddef>
#include <vector>

class VISIONDATA1_EXPORT LyxChunkData {
public:
    LyxChunkData() = default;
    // Empty when data is null or length is 0.
    LyxChunkData(const unsigned char* data, unsigned long long length) { setData(length, data); }
    LyxChunkData(const LyxChunkData&) = default;
    LyxChunkData& operator=(const LyxChunkData&) = default;
    ~LyxChunkData() = default;

    unsigned long long getLength() const { return bytes_.size(); }
    // Null when empty.
    const unsigned char* getData() const { return bytes_.empty() ? nullptr : bytes_.data(); }
    // Length first; a zero length or null data keeps the previous bytes.
    void setData(unsigned long long length, const unsigned char* data)
    {
        if (length != 0 && data != nullptr)
            bytes_.assign(data, data + length);
    }
    unsigned char& operator[](int i) { return bytes_[static_cast<std::size_t>(i)]; }
    unsigned char operator[](int i) const { return bytes_[static_cast<std::size_t>(i)]; }
    bool operator==(const LyxChunkData& o) const { return bytes_ == o.bytes_; }
    bool operator!=(const LyxChunkData& o) const { return bytes_ != o.bytes_; }

private:
    std::vector<unsigned char> bytes_;
};
