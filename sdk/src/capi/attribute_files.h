// AttributeFiles: feature files in the viewer's attribute format (.camcfg), through the attribute-file core.
#pragma once

#include "device_services.h"

#include <attrfile/node_map_utils.h>

namespace LYXSDK::capi {

class AttributeFiles final : public FeatureFileIo {
public:
    // `pause` is the settling time between written features (a test passes none).
    explicit AttributeFiles(attrfile::Pause pause = attrfile::realPause())
        : m_pause(std::move(pause))
    {
    }

    int Export(GenApi::INode* start, const char* path) override;
    bool Readable(const char* path) override;
    int Import(GenApi::INodeMap* map, const char* path) override;

private:
    attrfile::Pause m_pause;
};

} // namespace LYXSDK::capi
