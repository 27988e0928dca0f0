// ILyxModelPara and LyxMatchModel: the parameter record of the seven matching-model kinds and its handle.
#pragma once

#include "visiondata/match_model_fields.h"

#include <cstdint>
#include <memory>

namespace lyx_model {

template <class T> T initialValue()
{
    if constexpr (std::is_arithmetic_v<T>) {
        return static_cast<T>(-1);
    } else if constexpr (requires { std::tuple_size<T>::value; }) {
        T run;
        run.fill(static_cast<typename T::value_type>(-1));
        return run;
    } else {
        return T();
    }
}

} // namespace lyx_model

// Only the fields of the record's kind belong to the model; the others hold their defaults.
// Matrices share their pixels between copies, as OpenCV matrices do.
class VISIONDATA1_EXPORT ILyxModelPara {
public:
    // 0 none; 1 grey, 2 contour, 3 feature, 4 scale, 5 deform, 6 3D surface, 7 colour.
    int32_t type = 0;
#define LYX_MODEL_DECLARE(kind, T, name) T name = lyx_model::initialValue<T>();
    LYX_MODEL_FIELDS(LYX_MODEL_DECLARE)
#undef LYX_MODEL_DECLARE

    ILyxModelPara() = default;
    ILyxModelPara(const ILyxModelPara& other)
    {
        *this = other;
    }
    // Copies the type and the fields of its kind; every other field returns to its default.
    ILyxModelPara& operator=(const ILyxModelPara& other);
    // Takes the lists and matrices of the source's kind, leaving them empty there; the source keeps
    // its type and parameters.
    ILyxModelPara& operator=(ILyxModelPara&& other);
    ~ILyxModelPara() = default;

    // Type 0 with every field at its default, storage released.
    void Clear();
};

class VISIONDATA1_EXPORT LyxMatchModel {
public:
    LyxMatchModel();
    LyxMatchModel(const LyxMatchModel& other);
    LyxMatchModel& operator=(const LyxMatchModel& other);
    // The other handle keeps its record, whose lists and matrices of that kind are then empty.
    LyxMatchModel& operator=(LyxMatchModel&& other);
    ~LyxMatchModel();

    int32_t ModelType() const { return rec_->type; }
    // Buffer length for GetData: the block plus 20 spare bytes per matrix, which GetData zero-fills;
    // 0 for a record without a kind.
    uint64_t GetLenth() const;
    // Writes GetLenth bytes: the block of the record's kind followed by zeros; nothing for other types.
    void GetData(unsigned char* buf) const;
    // Checked form: writes nothing and returns 0 when capacity is below GetLenth; otherwise the bytes written.
    uint64_t GetData(unsigned char* buf, uint64_t capacity) const;
    // Reads a block of `length` bytes. A block that is truncated, claims more than it holds, or holds
    // an invalid matrix is rejected with false, and so is a first word outside 1..7; the record is
    // then unchanged.
    bool SetData(const unsigned char* buf, uint64_t length);
    // Earlier entry without a length: reads the block as if unbounded. Prefer the checked form.
    void SetData(unsigned char* buf);

    ILyxModelPara& Record() { return *rec_; }
    const ILyxModelPara& Record() const { return *rec_; }

private:
    std::unique_ptr<ILyxModelPara> rec_;
};

// Per-kind block functions: Get<Kind>ModelLenth (length), Get<Kind>ModelData (writer) and
// Set<Kind>ModelData (reader, unchecked and checked forms).
#define LYX_MODEL_DECLARE_KIND(code, Name)                                                                             \
    VISIONDATA1_EXPORT void Get##Name##ModelLenth(uint64_t& len, ILyxModelPara* para);                                 \
    VISIONDATA1_EXPORT void Get##Name##ModelData(ILyxModelPara* para, unsigned char* buf);                             \
    VISIONDATA1_EXPORT void Set##Name##ModelData(unsigned char* buf, ILyxModelPara* para);                             \
    VISIONDATA1_EXPORT bool Set##Name##ModelData(const unsigned char* buf, uint64_t length, ILyxModelPara* para);
LYX_MODEL_KINDS(LYX_MODEL_DECLARE_KIND)
#undef LYX_MODEL_DECLARE_KIND
