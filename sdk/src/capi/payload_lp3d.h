// CPayloadLP3D: the line-profile payload's descriptor, points, contour and gray values.
#pragma once

#include <LYXSDK/LyxCamApi.h>
#include <RODIDEZORI/interfaces.h>
#include <cstdint>
#include <vector>

namespace LYXSDK::capi {

class CPayloadLP3D {
public:
    // Takes the payload mode, depth data type and scaler from the device that grabbed the payload.
    explicit CPayloadLP3D(RODIDEZORI::IImage* payload);
    // The same settings given directly.
    CPayloadLP3D(RODIDEZORI::IImage* payload, std::uint32_t mode, std::uint32_t depthDataType, std::int64_t scaler);

    unsigned int GetMeta(_LYX_CAM_LP3D_META_* meta) const;
    unsigned int GetPointCounts(std::uint32_t* count) const;
    unsigned int GetContour(unsigned int type, void* values, const void* fill) const;
    unsigned int GetGray(std::uint8_t* gray) const;

private:
    unsigned int CommonChecks(const void* output) const;
    std::uint32_t BytesPerPoint() const;
    bool Has24BitPoints() const { return m_mode != 11 && m_depthDataType == 2; }
    std::uint32_t RawValue(std::uint64_t point) const;
    template <class T> unsigned int GetContour_TINT(void* values, const void* fill) const;
    template <class T> unsigned int GetContour_TFLOAT(void* values, const void* fill) const;

    RODIDEZORI::IImage* m_payload;
    std::uint32_t m_mode = 0;
    std::uint32_t m_depthDataType = 0;
    std::vector<RODIDEZORI::IChunk*> m_chunks;
    std::uint64_t m_pointLength = 0;
    std::uint64_t m_pointCount = 0;
    const std::uint8_t* m_points = nullptr;
    std::int64_t m_scaler = 1;
};

} // namespace LYXSDK::capi
