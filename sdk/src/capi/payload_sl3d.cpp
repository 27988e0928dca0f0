// CPayloadSL3D: the big-endian descriptor chunk and the 256-byte headers of the data-plane chunks.
#include "payload_sl3d.h"

#include "c_utils.h"
#include "sdk_codes.h"

#include <cstring>

namespace LYXSDK::capi {
namespace {

// Takes the payload's chunk pointers once, at construction, and answers both queries from that
// list. GetMeta decodes chunk 0 field by field into host order, while GetData walks the chunks
// after it until a header carries the wanted type. Each query checks its pointers and the chunk
// count before it reads a byte. No plane is copied: GetData hands out a pointer into the chunk
// itself, so it lives no longer than the payload's buffer.
constexpr std::size_t kDescriptorSize = 24;
constexpr std::size_t kPlaneHeaderSize = 256;

// Goes through memcpy because a field may sit at an offset its type is not aligned for. The bytes
// keep their stored order, and the caller must know that sizeof(T) bytes are there.
template <class T> T ReadAs(const std::uint8_t* from)
{
    T value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

bool HasParameterBlock(std::uint8_t dataType)
{
    return dataType == 10 || dataType == 40;
}

} // namespace

CPayloadSL3D::CPayloadSL3D(RODIDEZORI::IImage* payload)
    : m_payload(payload)
{
    if (payload != nullptr) {
        const std::list<RODIDEZORI::IChunk*> chunks = payload->GetChunks();
        m_chunks.assign(chunks.begin(), chunks.end());
    }
}

unsigned int CPayloadSL3D::GetMeta(_LYX_CAM_SL3D_META_* meta) const
{
    if (m_payload == nullptr || meta == nullptr) {
        return kInvalidParameter;
    }
    // The descriptor alone is not enough: at least one further chunk must follow, though only
    // chunk 0 is read here.
    if (m_chunks.size() < 2 || m_chunks[0] == nullptr) {
        return kChunkEmpty;
    }
    // The length must match exactly. The reads below end at byte 16 (9 + 7), well within the 24.
    if (m_chunks[0]->GetLength() != kDescriptorSize) {
        return kChunkLengthAbnormal;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(m_chunks[0]->GetData());
    if (bytes == nullptr) {
        return kChunkEmpty;
    }
    meta->descWord0 = CUtils::n_to_hs(ReadAs<std::uint16_t>(bytes));
    meta->descWord1 = CUtils::n_to_hs(ReadAs<std::uint16_t>(bytes + 2));
    meta->descLong = CUtils::n_to_hl(ReadAs<std::uint32_t>(bytes + 4));
    meta->descFlag = bytes[8] != 0;
    // The text field has no terminator of its own: at most its 7 bytes are read.
    CUtils::str_cpy_bounded(meta->descText, sizeof meta->descText, reinterpret_cast<const char*>(bytes + 9), 7);
    return kSuccess;
}

unsigned int CPayloadSL3D::GetData(LyxCamPayloadSL3DTargetDataType type, _LYX_CAM_SL3D_DATA_* data) const
{
    if (m_payload == nullptr || data == nullptr) {
        return kInvalidParameter;
    }
    if (m_chunks.size() < 2) {
        return kChunkEmpty;
    }
    // Starts past the descriptor. The first plane of the type wins, so a second one of the same
    // type is not reached.
    for (std::size_t i = 1; i < m_chunks.size(); ++i) {
        RODIDEZORI::IChunk* chunk = m_chunks[i];
        // An unusable chunk is passed over instead of failing the call, so a later plane can still
        // match.
        if (chunk == nullptr || chunk->GetLength() < kPlaneHeaderSize || chunk->GetData() == nullptr) {
            continue;
        }
        const auto* header = static_cast<const std::uint8_t*>(chunk->GetData());
        if (header[1] != type) {
            continue;
        }
        data->info0 = header[0];
        data->dataType = header[1];
        data->info2 = header[2];
        data->info3 = header[3];
        data->value4 = ReadAs<std::uint32_t>(header + 4);
        data->value8 = ReadAs<std::uint32_t>(header + 8);
        data->value12 = ReadAs<std::uint32_t>(header + 12);
        data->value16 = ReadAs<std::uint32_t>(header + 16);
        data->short20 = ReadAs<std::uint16_t>(header + 20);
        data->short22 = ReadAs<std::uint16_t>(header + 22);
        // For the other types the param fields are not written and keep what the caller had in
        // them.
        if (HasParameterBlock(header[1])) {
            data->param0 = ReadAs<double>(header + 24);
            data->param1 = ReadAs<double>(header + 32);
            data->param2 = ReadAs<double>(header + 40);
            data->param3 = ReadAs<double>(header + 48);
            // The header stores param5, param6 and param4 in that order, at 56, 64 and 72, so
            // these offsets do not follow the field numbers.
            data->param4 = ReadAs<double>(header + 72);
            data->param5 = ReadAs<double>(header + 56);
            data->param6 = ReadAs<double>(header + 64);
            data->param7 = ReadAs<double>(header + 80);
            data->paramFlag = header[88];
            CUtils::str_cpy_bounded(
                data->paramText, sizeof data->paramText, reinterpret_cast<const char*>(header + 89), 8);
        }
        data->planeData = const_cast<std::uint8_t*>(header) + kPlaneHeaderSize;
        return kSuccess;
    }
    return kChunkParseException;
}

} // namespace LYXSDK::capi
