// The filter service: the engine (packet hook and timer) and the socket its clients open.
#pragma once

#include "server.h"

#include <memory>
#include <string>

namespace gevfilter {

class LyxGevService {
public:
    ~LyxGevService();
    // Starts the engine and then accepts clients; false with `error` set when either fails.
    bool start(const ServerOptions& options, std::string* error = nullptr);
    void stop();
    FilterServer* server() { return server_.get(); }

private:
    bool engine_ = false;
    std::unique_ptr<FilterServer> server_;
};

} // namespace gevfilter
