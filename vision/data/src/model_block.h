// Byte encoding of match-model fields: one traversal for writing and for the length formula, and a
// bounded reader that checks every count against the bytes left.
#pragma once

#include "visiondata/contour.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <opencv2/core/mat.hpp>
#include <type_traits>
#include <vector>

namespace lyx_model {

// Copies the encoded bytes into a caller buffer.
class BlockWriter {
public:
    explicit BlockWriter(unsigned char* out)
        : out_(out)
    {
    }
    void bytes(const void* src, uint64_t n)
    {
        if (n != 0)
            std::memcpy(out_, src, n);
        out_ += n;
    }
    void word(int32_t v) { bytes(&v, sizeof v); }
    void matrixHeader(int32_t cols, int32_t rows, int32_t type, int32_t channels, uint32_t step)
    {
        word(cols);
        word(rows);
        word(type);
        word(channels);
        bytes(&step, sizeof step);
    }
    unsigned char* position() const { return out_; }

private:
    unsigned char* out_;
};

// Counts the buffer length: every item exactly, except 40 bytes for each 20-byte matrix header.
class BlockSizer {
public:
    void bytes(const void*, uint64_t n) { total_ += n; }
    void word(int32_t) { total_ += 4; }
    void matrixHeader(int32_t, int32_t, int32_t, int32_t, uint32_t) { total_ += 40; }
    uint64_t total() const { return total_; }

private:
    uint64_t total_ = 0;
};

// Reads from a buffer of known length; every read and every claimed count is checked first.
class BlockReader {
public:
    BlockReader(const unsigned char* in, uint64_t length)
        : in_(in)
        , left_(length)
    {
    }
    bool bytes(void* dst, uint64_t n)
    {
        if (n > left_)
            return false;
        if (n != 0)
            std::memcpy(dst, in_, n);
        in_ += n;
        left_ -= n;
        return true;
    }
    bool word(int32_t& v) { return bytes(&v, sizeof v); }
    // A count that is negative, or whose items cannot fit in the bytes left, is refused.
    bool count(int32_t& n, uint64_t minBytesEach)
    {
        int32_t v = 0;
        if (!word(v) || v < 0)
            return false;
        if (static_cast<uint64_t>(v) * minBytesEach > left_)
            return false;
        n = v;
        return true;
    }
    bool skip(uint64_t n)
    {
        if (n > left_)
            return false;
        in_ += n;
        left_ -= n;
        return true;
    }
    const unsigned char* position() const { return in_; }

private:
    const unsigned char* in_;
    uint64_t left_;
};

template <class T> struct IsVector : std::false_type {
};
template <class T> struct IsVector<std::vector<T>> : std::true_type {
};

template <class T> constexpr bool isFlatElement = !IsVector<T>::value && !std::is_same_v<T, cv::Mat>;

inline int32_t countWord(size_t n)
{
    return static_cast<int32_t>(n);
}

// Matrices are written packed: the step is one packed row and each row is copied by itself, so a
// view into a larger matrix writes only its own pixels.
template <class Sink> void encode(Sink& s, const cv::Mat& m)
{
    const bool plain = m.dims <= 2 && m.rows > 0 && m.cols > 0;
    const int rows = plain ? m.rows : 0;
    const int cols = plain ? m.cols : 0;
    const uint64_t packed = static_cast<uint64_t>(cols) * m.elemSize();
    s.matrixHeader(cols, rows, m.flags & 0xFFF, m.channels(), static_cast<uint32_t>(packed));
    for (int r = 0; r < rows; ++r)
        s.bytes(m.ptr(r), packed);
}

template <class Sink> void encode(Sink& s, const LyxContourArray& contours)
{
    s.word(countWord(contours.Items().size()));
    for (const auto& points : contours.Items()) {
        s.word(countWord(points.size()));
        s.bytes(points.data(), points.size() * sizeof(cv::Point2d));
    }
}

template <class Sink, class T> void encode(Sink& s, const std::vector<T>& list)
{
    s.word(countWord(list.size()));
    if constexpr (isFlatElement<T>) {
        s.bytes(list.data(), list.size() * sizeof(T));
    } else {
        for (const T& item : list)
            encode(s, item);
    }
}

template <class Sink, class T, size_t N> void encode(Sink& s, const std::array<T, N>& run)
{
    s.bytes(run.data(), sizeof(T) * N);
}

template <class Sink, class T>
requires std::is_arithmetic_v<T>
void encode(Sink& s, const T& v)
{
    s.bytes(&v, sizeof v);
}

// A matrix entry is refused for a negative size, a channel count outside 1..512, a depth beyond
// 64-bit float, a step shorter than one packed row, or pixels beyond the bytes left.
inline bool decode(BlockReader& r, cv::Mat& m)
{
    int32_t cols = 0, rows = 0, type = 0, channels = 0, stepWord = 0;
    if (!r.word(cols) || !r.word(rows) || !r.word(type) || !r.word(channels) || !r.word(stepWord))
        return false;
    const uint64_t step = static_cast<uint32_t>(stepWord);
    if (cols < 0 || rows < 0 || type < 0 || channels < 1 || channels > CV_CN_MAX)
        return false;
    const int depth = type % 8;
    if (depth > CV_64F)
        return false;
    const int matType = CV_MAKETYPE(depth, channels);
    const uint64_t packed = static_cast<uint64_t>(cols) * static_cast<uint64_t>(CV_ELEM_SIZE(matType));
    if (packed > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return false;
    if (rows > 0 && step < packed)
        return false;
    const unsigned char* first = r.position();
    if (!r.skip(static_cast<uint64_t>(rows) * step))
        return false;
    cv::Mat fresh(rows, cols, matType);
    // Rows without pixels claim no bytes, so the copy loop only runs over bytes the block holds.
    for (int row = 0; packed != 0 && row < rows; ++row) {
        std::memcpy(fresh.ptr(row), first + static_cast<uint64_t>(row) * step, packed);
    }
    m = fresh;
    return true;
}

inline bool decode(BlockReader& r, LyxContourArray& contours)
{
    int32_t n = 0;
    if (!r.count(n, 4))
        return false;
    auto& items = contours.Items();
    items.clear();
    items.reserve(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        int32_t m = 0;
        if (!r.count(m, sizeof(cv::Point2d)))
            return false;
        LyxContour::Points_t points(static_cast<size_t>(m));
        if (!r.bytes(points.data(), points.size() * sizeof(cv::Point2d)))
            return false;
        items.push_back(std::move(points));
    }
    return true;
}

template <class T> bool decode(BlockReader& r, std::vector<T>& list)
{
    int32_t n = 0;
    if constexpr (isFlatElement<T>) {
        if (!r.count(n, sizeof(T)))
            return false;
        list.assign(static_cast<size_t>(n), T());
        return r.bytes(list.data(), list.size() * sizeof(T));
    } else {
        // Each item takes at least its own count word (a matrix at least its header).
        if (!r.count(n, std::is_same_v<T, cv::Mat> ? 20 : 4))
            return false;
        list.clear();
        list.reserve(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k) {
            T item;
            if (!decode(r, item))
                return false;
            list.push_back(std::move(item));
        }
        return true;
    }
}

template <class T, size_t N> bool decode(BlockReader& r, std::array<T, N>& run)
{
    return r.bytes(run.data(), sizeof(T) * N);
}

template <class T>
requires std::is_arithmetic_v<T>
bool decode(BlockReader& r, T& v)
{
    return r.bytes(&v, sizeof v);
}

} // namespace lyx_model
