// A standard GenTL consumer over a producer loaded by path: device search, open, features and a buffer loop.
#pragma once

#include "cti_module.h"
#include "device_features.h"

#include <GenTL/GenTL.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace GenTL::consumer {

// One delivered buffer as the producer describes it.
struct Frame {
    bool incomplete = true;
    bool image_present = false;
    uint64_t frame_id = 0;
    size_t width = 0, height = 0, filled = 0;
    uint64_t pixel_format = 0;
    uint64_t timestamp = 0, timestamp_ns = 0;
    const uint8_t* data = nullptr;
};

class GenTLSession {
public:
    // Loads the producer and opens its system module; `error()` says why when that fails.
    explicit GenTLSession(const std::string& producer_path);
    ~GenTLSession();
    GenTLSession(const GenTLSession&) = delete;
    GenTLSession& operator=(const GenTLSession&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Updates the interface and device lists until a device with `serial` is listed, at most `attempts` times.
    bool find(const std::string& serial, int attempts);
    const std::string& device_id() const { return device_id_; }
    // Opens the found device exclusively and loads its description through the remote port.
    bool open();
    PORT_HANDLE port() const { return port_; }
    const std::string& url() const { return url_; }
    GenApi::INodeMap& features() { return features_->node_map(); }
    const CCtiModule& cti() const { return cti_; }
    TL_HANDLE system() const { return tl_; }
    IF_HANDLE iface() const { return iface_; }
    DEV_HANDLE device() const { return dev_; }

    // Opens the first data stream, announces and queues `buffers`, the first `allocated` of them allocated by the
    // producer and the others of our own memory, and starts acquisition.
    bool start(size_t buffers, size_t allocated = 0);
    DS_HANDLE stream() const { return ds_; }
    // Whether a buffer's memory is our own.
    bool own_memory(const uint8_t* base) const;
    // Buffers revoked by the last close, and those it could not revoke.
    size_t revoked() const { return revoked_; }
    size_t revoke_failures() const { return revoke_failures_; }
    // Waits for the next buffer (the previous one goes back to the queue first): GC_ERR_SUCCESS or the wait's code.
    GC_ERROR next(Frame& frame, uint64_t timeout_ms);
    void stop();
    void close();

private:
    bool fail(const std::string& what, GC_ERROR code = GC_ERR_ERROR);
    template <typename T> bool buffer_info(BUFFER_HANDLE buffer, BUFFER_INFO_CMD cmd, T& value);

    CCtiModule cti_;
    std::string error_;
    bool initialised_ = false;
    TL_HANDLE tl_ = nullptr;
    IF_HANDLE iface_ = nullptr;
    DEV_HANDLE dev_ = nullptr;
    PORT_HANDLE port_ = nullptr;
    DS_HANDLE ds_ = nullptr;
    EVENT_HANDLE new_buffer_ = nullptr;
    std::string device_id_, url_;
    std::unique_ptr<DeviceFeatures> features_;
    std::vector<std::vector<uint8_t>> memory_;
    std::vector<BUFFER_HANDLE> announced_;
    BUFFER_HANDLE held_ = nullptr;
    bool acquiring_ = false;
    size_t revoked_ = 0, revoke_failures_ = 0;
};

} // namespace GenTL::consumer
