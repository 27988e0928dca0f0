// IImageSource: what the grab engine and the images it hands out need of their camera.
#pragma once

#include <RODIDEZORI/interfaces.h>
#include <cstdint>

namespace RODIDEZORI {

class CImgTool;

class IImageSource {
public:
    // One counted wait for a filled buffer on the caller's thread.
    virtual int GrabImage2(IImage** image, std::uint64_t timeoutMs) = 0;
    virtual CImgTool* GetImgTool() = 0;
    // Gives a released image's buffer back to the stream while the run that delivered it runs.
    virtual void QueueBuf(void* buffer, std::uint64_t run) = 0;

protected:
    ~IImageSource() = default;
};

} // namespace RODIDEZORI
