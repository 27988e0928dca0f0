// The remote device's standard features (PayloadSize, AcquisitionStart, AcquisitionStop) over a GenTL port.
#pragma once

#include "cti_module.h"

#include <GenApi/GenApi.h>
#include <cstdint>
#include <memory>
#include <optional>

class DeviceFeatures {
public:
    // Loads the register description that the port's first URL names; empty when that fails.
    static std::unique_ptr<DeviceFeatures> load(const CCtiModule& cti, PORT_HANDLE port);
    ~DeviceFeatures();

    std::optional<int64_t> payload_size();
    bool execute(const char* command);
    // The whole node map, for consumers that work more features than these.
    GenApi::INodeMap& node_map();

private:
    struct Impl;
    explicit DeviceFeatures(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
