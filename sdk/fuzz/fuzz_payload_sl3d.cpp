// Fuzz target: arbitrary chunk lists into the structured-light payload parser, for any plane type.
#include "fuzz_payload.h"
#include "payload_sl3d.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sdkfuzz::Payload payload(data, size, 1);
    const LYXSDK::capi::CPayloadSL3D parser(&payload);
    _LYX_CAM_SL3D_META_ meta;
    parser.GetMeta(&meta);
    _LYX_CAM_SL3D_DATA_ plane;
    if (parser.GetData(payload.settings[0], &plane) == 0) {
        volatile std::uint8_t first
            = *static_cast<const std::uint8_t*>(plane.planeData == nullptr ? &meta : plane.planeData);
        (void)first;
    }
    return 0;
}
