// A private copy of the camera layer in a folder of its own, with mock producers beside it.
#pragma once

#include "mock_control.h"

#include <RODIDEZORI/RODIDEZORI.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <list>
#include <string>
#include <vector>

namespace layertest {

// Entry points of one loaded copy of the layer.
struct LayerApi {
    void (*Init)() = nullptr;
    void (*UnInit)() = nullptr;
    std::list<RODIDEZORI::ICameraInfo*> (*DiscoveryByTLType)(std::uint64_t) = nullptr;
    std::list<RODIDEZORI::ICameraInfo*> (*Discovery)(const char*) = nullptr;
    RODIDEZORI::ICamera* (*CreateCamera)(RODIDEZORI::ICameraInfo*) = nullptr;
    RODIDEZORI::ICamera* (*CreateCameraBySN)(const char*) = nullptr;
    std::list<std::string> (*GetCLProtocols)() = nullptr;
    std::list<std::string> (*GetCLSerials)() = nullptr;
    RODIDEZORI::ICamera* (*CreateCameraWithCLCamOnly)() = nullptr;
    RODIDEZORI::CCtiManager** g_pCtiManager = nullptr;
};

// The folder is named after the running test; it is emptied first and removed at the end.
class LayerFolder {
public:
    LayerFolder();
    ~LayerFolder();

    LayerFolder(const LayerFolder&) = delete;
    LayerFolder& operator=(const LayerFolder&) = delete;

    const std::filesystem::path& dir() const { return m_dir; }
    // Copies a mock producer under `fileName` and returns its script (the test loads it first, so the
    // layer gets the same instance).
    mockcti::Control* addProducer(const std::string& fileName, const char* build = MOCKCTI_PATH);
    // Loads the layer copy (once) and returns its entry points.
    const LayerApi& api();
    // Init, then every later step of the test goes through api().
    const LayerApi& started();

private:
    std::filesystem::path m_dir;
    void* m_layer = nullptr;
    LayerApi m_api;
    std::vector<void*> m_producers;
};

// Gives back the caller's references of a discovery result.
void ReleaseAll(std::list<RODIDEZORI::ICameraInfo*>& infos);

// A device on an interface with its identity filled in.
mockcti::Device& AddDevice(mockcti::Control* producer, std::size_t iface, const std::string& serial);

} // namespace layertest
