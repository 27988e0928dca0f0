// Services in another process: a connection over a Unix socket, with memory shared as passed descriptors.
#pragma once

#include "lyx/iokit.h"

#include <memory>
#include <string>

namespace lyx::iokit {

// The service listening at `path`, or null when nothing answers there.
std::shared_ptr<Service> connect_socket_service(const std::string& path);

} // namespace lyx::iokit
