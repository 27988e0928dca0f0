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
        // The plane is one of the chunks after the descriptor, of the type asked for, its data after a
        // 256-byte header inside that chunk.
        bool inside = false;
        for (std::size_t k = 1; k < payload.ChunkCount(); ++k) {
            const std::uint8_t* bytes = payload.ChunkBytes(k);
            inside = inside
                || (bytes != nullptr && payload.ChunkLength(k) >= 256 && plane.planeData == bytes + 256
                    && bytes[1] == payload.settings[0]);
        }
        SDKFUZZ_CHECK(inside);
        SDKFUZZ_CHECK(plane.dataType == payload.settings[0]);
    }
    return 0;
}
