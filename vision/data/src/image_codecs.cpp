// Loads the image codec module on first use, so linking the data types starts no codec libraries.
#include "image_codecs.h"

#include "lyx/paths.h"

#include <dlfcn.h>

namespace lyx_vision {

const ImageCodecs* imageCodecs()
{
    static const ImageCodecs* const codecs = []() -> const ImageCodecs* {
        const auto path = lyx::module_dir(reinterpret_cast<const void*>(&imageCodecs)) / kCodecModule;
        // Kept loaded for the life of the process: images may be saved until exit.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            return nullptr;
        auto entry = reinterpret_cast<CodecEntry>(dlsym(module, kCodecEntry));
        return entry != nullptr ? entry() : nullptr;
    }();
    return codecs;
}

} // namespace lyx_vision
