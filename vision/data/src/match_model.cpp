// ILyxModelPara and LyxMatchModel: clearing, copying and moving by kind, and the per-kind block
// functions, all generated from the field table.
#include "visiondata/match_model.h"

#include "model_block.h"

#include <algorithm>
#include <cstring>

namespace {

// Arithmetic types and those with a tuple_size, such as std::array, are copied. Others are moved
// and the source is then set to T(), since a moved-from object may otherwise hold an unspecified
// value.
template <class T> void takeOver(T& to, T& from)
{
    if constexpr (std::is_arithmetic_v<T> || requires { std::tuple_size<T>::value; }) {
        to = from; // parameters are copied and stay in the source
    } else {
        to = std::move(from);
        from = T();
    }
}

// The table expands to one test per field, and only fields listed under the given kind are
// assigned. The rest of the target keeps its values, so the caller clears it first.
void copyKind(int kind, const ILyxModelPara& from, ILyxModelPara& to)
{
#define LYX_COPY_FIELD(k, T, name)                                                                                     \
    if (k == kind)                                                                                                     \
        to.name = from.name;
    LYX_MODEL_FIELDS(LYX_COPY_FIELD)
#undef LYX_COPY_FIELD
}

void moveKind(int kind, ILyxModelPara& from, ILyxModelPara& to)
{
#define LYX_MOVE_FIELD(k, T, name)                                                                                     \
    if (k == kind)                                                                                                     \
        takeOver(to.name, from.name);
    LYX_MODEL_FIELDS(LYX_MOVE_FIELD)
#undef LYX_MOVE_FIELD
}

// Defines the block's layout: the type word, then the kind's fields in table order. Sizing and
// writing both run through here with different sinks, so they walk the same sequence. Reordering
// the table's fields changes the layout of stored blocks.
template <int Kind, class Sink> void encodeKind(Sink& sink, const ILyxModelPara& p)
{
    sink.word(p.type);
#define LYX_ENCODE_FIELD(k, T, name)                                                                                   \
    if constexpr (k == Kind)                                                                                           \
        lyx_model::encode(sink, p.name);
    LYX_MODEL_FIELDS(LYX_ENCODE_FIELD)
#undef LYX_ENCODE_FIELD
}

// Must follow the field order of encodeKind, which the shared table ensures. The type word is
// already consumed by readKind. Once one field fails, the && stops the later ones from being read.
template <int Kind> bool decodeKind(lyx_model::BlockReader& reader, ILyxModelPara& p)
{
    bool ok = true;
#define LYX_DECODE_FIELD(k, T, name)                                                                                   \
    if constexpr (k == Kind)                                                                                           \
        ok = ok && lyx_model::decode(reader, p.name);
    LYX_MODEL_FIELDS(LYX_DECODE_FIELD)
#undef LYX_DECODE_FIELD
    return ok;
}

// A dry run of the encoder that only counts, so the length follows the table without a formula of
// its own.
template <int Kind> uint64_t lengthOf(const ILyxModelPara& p)
{
    lyx_model::BlockSizer sizer;
    encodeKind<Kind>(sizer, p);
    return sizer.total();
}

// Writes the block, then zeros up to the advertised length so no stale buffer bytes follow it.
template <int Kind> uint64_t writeKind(const ILyxModelPara& p, unsigned char* buf)
{
    // The buffer must have room for this whole length, not just for the encoded fields. The length
    // must also not be less than what the writer emits, as the difference passed to memset is
    // unsigned.
    const uint64_t length = lengthOf<Kind>(p);
    lyx_model::BlockWriter writer(buf);
    encodeKind<Kind>(writer, p);
    const uint64_t written = static_cast<uint64_t>(writer.position() - buf);
    std::memset(writer.position(), 0, length - written);
    return length;
}

// Reads into a fresh record and takes it over only when the whole block was valid.
template <int Kind> bool readKind(const unsigned char* buf, uint64_t length, ILyxModelPara& p)
{
    if (buf == nullptr)
        return false;
    lyx_model::BlockReader reader(buf, length);
    int32_t type = 0;
    if (!reader.word(type))
        return false;
    // Decoding goes into a separate record so that a block failing halfway leaves p exactly as it
    // was.
    ILyxModelPara fresh;
    if (!decodeKind<Kind>(reader, fresh))
        return false;
    // moveKind sets only the fields of this kind, so whatever p held for an earlier kind has to go
    // first.
    p.Clear();
    p.type = type;
    moveKind(Kind, fresh, p);
    return true;
}

constexpr uint64_t kUnbounded = std::numeric_limits<uint64_t>::max();

// Bridges the type known at run time to the functions instantiated for each kind at compile time.
struct KindOps {
    uint64_t (*length)(const ILyxModelPara&);
    uint64_t (*write)(const ILyxModelPara&, unsigned char*);
    bool (*read)(const unsigned char*, uint64_t, ILyxModelPara&);
};

// Index = kind code; 0 names no kind.
constexpr KindOps kKindOps[] = { { nullptr, nullptr, nullptr },
#define LYX_KIND_OPS(code, Name) { &lengthOf<code>, &writeKind<code>, &readKind<code> },
    LYX_MODEL_KINDS(LYX_KIND_OPS)
#undef LYX_KIND_OPS
};

// The type is used directly as the index, so LYX_MODEL_KINDS must list its codes in rising order
// from 1 without gaps. Zero, negative and too large types give null, which callers must test.
const KindOps* opsOf(int32_t type)
{
    return type >= 1 && type < static_cast<int32_t>(std::size(kKindOps)) ? &kKindOps[type] : nullptr;
}

} // namespace

void ILyxModelPara::Clear()
{
    // Resets the fields of every kind, not just the current one; unlike the copy and move macros,
    // this one ignores k.
    type = 0;
#define LYX_CLEAR_FIELD(k, T, name) name = lyx_model::initialValue<T>();
    LYX_MODEL_FIELDS(LYX_CLEAR_FIELD)
#undef LYX_CLEAR_FIELD
}

ILyxModelPara& ILyxModelPara::operator=(const ILyxModelPara& other)
{
    // Without this test, Clear would wipe the source before it is copied.
    if (this == &other)
        return *this;
    Clear();
    type = other.type;
    copyKind(type, other, *this);
    return *this;
}

// The source keeps its type and its copied parameters, while its moved fields end up as T(). It is
// therefore not the same as a cleared record.
ILyxModelPara& ILyxModelPara::operator=(ILyxModelPara&& other)
{
    if (this == &other)
        return *this;
    Clear();
    type = other.type;
    moveKind(type, other, *this);
    return *this;
}

// Each kind gets four free functions. The reader without a length returns nothing, so its caller
// cannot see a failure; the record is then simply unchanged.
#define LYX_DEFINE_KIND(code, Name)                                                                                    \
    void Get##Name##ModelLenth(uint64_t& len, ILyxModelPara* para)                                                     \
    {                                                                                                                  \
        len = para != nullptr ? lengthOf<code>(*para) : 0;                                                             \
    }                                                                                                                  \
    void Get##Name##ModelData(ILyxModelPara* para, unsigned char* buf)                                                 \
    {                                                                                                                  \
        if (para != nullptr && buf != nullptr)                                                                         \
            writeKind<code>(*para, buf);                                                                               \
    }                                                                                                                  \
    void Set##Name##ModelData(unsigned char* buf, ILyxModelPara* para)                                                 \
    {                                                                                                                  \
        if (para != nullptr)                                                                                           \
            readKind<code>(buf, kUnbounded, *para);                                                                    \
    }                                                                                                                  \
    bool Set##Name##ModelData(const unsigned char* buf, uint64_t length, ILyxModelPara* para)                          \
    {                                                                                                                  \
        return para != nullptr && readKind<code>(buf, length, *para);                                                  \
    }
LYX_MODEL_KINDS(LYX_DEFINE_KIND)
#undef LYX_DEFINE_KIND

LyxMatchModel::LyxMatchModel()
    : rec_(std::make_unique<ILyxModelPara>())
{
}
// Builds a new record from the other's, so two models never share one.
LyxMatchModel::LyxMatchModel(const LyxMatchModel& other)
    : rec_(std::make_unique<ILyxModelPara>(*other.rec_))
{
}
LyxMatchModel& LyxMatchModel::operator=(const LyxMatchModel& other)
{
    *rec_ = *other.rec_;
    return *this;
}
// Moves the record's contents, not the pointer, so the source still has a record and its methods
// can go on dereferencing rec_.
LyxMatchModel& LyxMatchModel::operator=(LyxMatchModel&& other)
{
    *rec_ = std::move(*other.rec_);
    return *this;
}
LyxMatchModel::~LyxMatchModel() = default;

// A model whose type names no kind has length 0.
uint64_t LyxMatchModel::GetLenth() const
{
    const KindOps* ops = opsOf(rec_->type);
    return ops != nullptr ? ops->length(*rec_) : 0;
}

void LyxMatchModel::GetData(unsigned char* buf) const
{
    const KindOps* ops = opsOf(rec_->type);
    if (ops != nullptr && buf != nullptr)
        ops->write(*rec_, buf);
}

// Returns the bytes written, padding included, or 0 with the buffer untouched when the type names
// no kind, the buffer is null or the capacity is too small. A capacity equal to GetLenth() is
// enough.
uint64_t LyxMatchModel::GetData(unsigned char* buf, uint64_t capacity) const
{
    const KindOps* ops = opsOf(rec_->type);
    if (ops == nullptr || buf == nullptr || capacity < ops->length(*rec_))
        return 0;
    return ops->write(*rec_, buf);
}

bool LyxMatchModel::SetData(const unsigned char* buf, uint64_t length)
{
    int32_t type = 0;
    if (buf == nullptr || length < sizeof type)
        return false;
    // Only peeks at the type to choose the reader; memcpy is used because buf need not be aligned.
    // The reader gets the block from its start and consumes the same word again. On false the
    // model keeps its former record.
    std::memcpy(&type, buf, sizeof type);
    const KindOps* ops = opsOf(type);
    return ops != nullptr && ops->read(buf, length, *rec_);
}

void LyxMatchModel::SetData(unsigned char* buf)
{
    SetData(buf, kUnbounded);
}
