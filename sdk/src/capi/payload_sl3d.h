// CPayloadSL3D: the structured-light payload's descriptor and its typed data planes.
#pragma once

#include <LYXSDK/LyxCamApi.h>
#include <RODIDEZORI/interfaces.h>
#include <vector>

namespace LYXSDK::capi {

class CPayloadSL3D {
public:
    explicit CPayloadSL3D(RODIDEZORI::IImage* payload);

    unsigned int GetMeta(_LYX_CAM_SL3D_META_* meta) const;
    unsigned int GetData(LyxCamPayloadSL3DTargetDataType type, _LYX_CAM_SL3D_DATA_* data) const;

private:
    RODIDEZORI::IImage* m_payload;
    std::vector<RODIDEZORI::IChunk*> m_chunks;
};

} // namespace LYXSDK::capi
