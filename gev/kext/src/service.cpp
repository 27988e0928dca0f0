// Starting and stopping the engine together with the client socket.
#include "service.h"

namespace gevfilter {

LyxGevService::~LyxGevService()
{
    stop();
}

bool LyxGevService::start(const ServerOptions& options, std::string* error)
{
    if (engine_) {
        return false;
    }
    if (biz_init() != 0) {
        if (error != nullptr) {
            *error = "the packet engine did not start";
        }
        return false;
    }
    engine_ = true;
    server_ = std::make_unique<FilterServer>(options);
    if (!server_->start(error)) {
        server_.reset();
        stop();
        return false;
    }
    return true;
}

void LyxGevService::stop()
{
    server_.reset(); // every client's context goes before the engine
    if (engine_) {
        biz_exit();
        engine_ = false;
    }
}

} // namespace gevfilter
