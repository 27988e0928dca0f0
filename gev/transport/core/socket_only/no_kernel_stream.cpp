// The build without the kernel path: no kernel service is ever used, every stream takes the socket path.
#include "gev/discovery.h"
#include "kernel_stream.h"

namespace gev {

std::unique_ptr<IKernelStream> open_kernel_stream()
{
    return nullptr;
}

bool isDriverInstalled()
{
    return false;
}

} // namespace gev
