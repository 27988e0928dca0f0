// KwoImage, KwoContour and their arrays, KwoFont, KwoMatchModel and KwoChunkData over the data library.
#pragma once

#include "variantdata/array_contract.h"

#include <memory>

class LyxImage;
class LyxContour;
class LyxFont;
class LyxMatchModel;
class LyxChunkData;
class KwoString;
class KwoPointArray;

class VARIANTDATA_EXPORT KwoImage {
public:
    // Element type codes of the data library's images.
    enum DataType : int { U8 = 0, S8 = 1, U16 = 2, S16 = 3, S32 = 4, F32 = 5, F64 = 6 };

    KwoImage();
    // Builds the image as a copy of the caller's pixels; a refused buffer leaves it empty.
    KwoImage(void* data, int step, int rows, int cols, int channels, DataType type);
    // Shares the other image's pixels.
    KwoImage(const KwoImage& other);
    KwoImage& operator=(const KwoImage& other);
    ~KwoImage();

    bool GenImageExt(void* data, int step, int rows, int cols, int channels, DataType type);
    int width() const;
    int height() const;
    int step() const;
    int channel() const;
    int depth() const;
    int dataType() const;
    unsigned char* dataPtr() const;

    // The path goes to the file system in the local 8-bit encoding. Floating-point files are read
    // but refused with false.
    bool read(const KwoString& path);
    bool save(const KwoString& path) const;
    // The level is limited to 0 to 10 and applied by file type.
    bool save(const KwoString& path, int level) const;
    KwoImage clone() const;

private:
    friend struct KwoInternal;
    std::unique_ptr<LyxImage> d_;
};

// Elements going in or out by select own their pixels; operator[] shares them with the element.
class VARIANTDATA_EXPORT KwoImageArray {
    KWO_ARRAY_CONTRACT_WITH_INDEX(KwoImageArray, KwoImage)
};

class VARIANTDATA_EXPORT KwoContour {
public:
    KwoContour();
    KwoContour(const KwoContour& other);
    KwoContour& operator=(const KwoContour& other);
    ~KwoContour();

    void ToPointArray(KwoPointArray* out) const;
    void FromPointArray(KwoPointArray& points);
    int length() const;
    // Open polyline length; the closing segment is not counted.
    double perimeter() const;
    double area() const;

private:
    friend struct KwoInternal;
    std::unique_ptr<LyxContour> d_;
};

class VARIANTDATA_EXPORT KwoContourArray {
    KWO_ARRAY_CONTRACT_WITH_INDEX(KwoContourArray, KwoContour)
};

class VARIANTDATA_EXPORT KwoFont {
public:
    // Longest face name kept; longer names are cut to it.
    static constexpr int kMaxFaceName = 199;

    // The data library's default font with size 24.
    KwoFont();
    KwoFont(const KwoFont& other);
    KwoFont& operator=(const KwoFont& other);
    ~KwoFont();

    KwoString faceName() const;
    void setFaceName(const KwoString& name);
    long size() const;
    void setSize(long v);
    long weight() const;
    void setWeight(long v);
    bool bold() const;
    void setBold(bool v);
    unsigned char italic() const;
    void setItalic(unsigned char v);
    unsigned char underline() const;
    void setUnderline(unsigned char v);
    unsigned char strikeOut() const;
    void setStrikeOut(unsigned char v);

private:
    std::unique_ptr<LyxFont> d_;
};

class VARIANTDATA_EXPORT KwoMatchModel {
public:
    KwoMatchModel();
    KwoMatchModel(const KwoMatchModel& other);
    KwoMatchModel(KwoMatchModel&& other);
    KwoMatchModel& operator=(const KwoMatchModel& other);
    KwoMatchModel& operator=(KwoMatchModel&& other);
    ~KwoMatchModel();

    int ModelType() const;
    unsigned long long GetLenth() const;
    // Writes GetLenth bytes.
    void GetData(unsigned char* out) const;
    // Reads a serialised model without knowing its length; prefer the checked form below.
    void SetData(unsigned char* data);
    // Refuses a block that is truncated or malformed with false; the model is then unchanged.
    bool SetData(const unsigned char* data, unsigned long long length);

private:
    std::unique_ptr<LyxMatchModel> d_;
};

// A block of camera chunk bytes, owned and copied.
class VARIANTDATA_EXPORT KwoChunkData {
public:
    KwoChunkData();
    KwoChunkData(const KwoChunkData& other);
    // Null bytes or a zero length give an empty block.
    KwoChunkData(const unsigned char* data, unsigned long long length);
    KwoChunkData& operator=(const KwoChunkData& other);
    ~KwoChunkData();

    // Equal when the bytes are equal.
    bool operator==(const KwoChunkData& o) const;
    bool operator!=(const KwoChunkData& o) const;
    // Outside the block: 0.
    unsigned char operator[](int i) const;
    // Outside the block: a scratch byte of this object, never a byte outside the block.
    unsigned char& operator[](int i);
    unsigned long long getLength() const;
    // Null when empty.
    const unsigned char* getData() const;
    // A zero length or null data keeps the previous bytes.
    void setData(unsigned long long length, const unsigned char* data);

private:
    std::unique_ptr<LyxChunkData> d_;
    unsigned char scratch_ = 0;
};
