// Loading private copies of the layer and of the mock producer for one test.
#include "layer_fixture.h"

#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace layertest {

namespace fs = std::filesystem;

namespace {

template <typename T> void Resolve(void* lib, const char* symbol, T& out)
{
    out = reinterpret_cast<T>(dlsym(lib, symbol));
    if (out == nullptr) {
        ADD_FAILURE() << "layer lacks " << symbol;
    }
}

} // namespace

LayerFolder::LayerFolder()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (auto& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    // Every folder gets a new name: a copy that the loader kept mapped is never found again by its path. The process
    // id keeps two runs at once (of the suite, or of test programs with a fixture of the same name) apart.
    static int serial = 0;
    name += "." + std::to_string(::getpid()) + "." + std::to_string(++serial);
    fs::create_directories(LAYER_SCRATCH_DIR);
    m_dir = fs::canonical(LAYER_SCRATCH_DIR) / name;
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    // A copy, not a link: the layer finds its folder through the loader, which resolves links.
    fs::copy_file(LAYER_LIBRARY, m_dir / fs::path(LAYER_LIBRARY).filename());
    // The layer finds its GenApi library beside itself, as in the installed tree.
    fs::copy_file(fs::path(LAYER_LIBRARY).parent_path() / "libgenapi.so", m_dir / "libgenapi.so");
}

LayerFolder::~LayerFolder()
{
    if (m_layer != nullptr) {
        m_api.UnInit();
        dlclose(m_layer);
    }
    for (void* producer : m_producers) {
        dlclose(producer);
    }
    std::error_code ec;
    fs::remove_all(m_dir, ec);
}

mockcti::Control* LayerFolder::addProducer(const std::string& fileName, const char* build)
{
    const fs::path path = m_dir / fileName;
    fs::copy_file(build, path);
    void* producer = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (producer == nullptr) {
        ADD_FAILURE() << dlerror();
        return nullptr;
    }
    m_producers.push_back(producer);
    auto control = reinterpret_cast<mockcti::Control* (*)()>(dlsym(producer, "mockcti_control"));
    return control ? control() : nullptr;
}

const LayerApi& LayerFolder::api()
{
    if (m_layer != nullptr) {
        return m_api;
    }
    const fs::path path = m_dir / fs::path(LAYER_LIBRARY).filename();
    m_layer = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_layer == nullptr) {
        ADD_FAILURE() << dlerror();
        return m_api;
    }
    Resolve(m_layer, "_ZN10RODIDEZORI4InitEv", m_api.Init);
    Resolve(m_layer, "_ZN10RODIDEZORI6UnInitEv", m_api.UnInit);
    Resolve(m_layer, "_ZN10RODIDEZORI17DiscoveryByTLTypeB5cxx11Em", m_api.DiscoveryByTLType);
    Resolve(m_layer, "_ZN10RODIDEZORI9DiscoveryB5cxx11EPKc", m_api.Discovery);
    Resolve(m_layer, "_ZN10RODIDEZORI12CreateCameraEPNS_11ICameraInfoE", m_api.CreateCamera);
    Resolve(m_layer, "_ZN10RODIDEZORI16CreateCameraBySNEPKc", m_api.CreateCameraBySN);
    Resolve(m_layer, "_ZN10RODIDEZORI14GetCLProtocolsB5cxx11Ev", m_api.GetCLProtocols);
    Resolve(m_layer, "_ZN10RODIDEZORI12GetCLSerialsB5cxx11Ev", m_api.GetCLSerials);
    Resolve(m_layer, "_ZN10RODIDEZORI25CreateCameraWithCLCamOnlyEv", m_api.CreateCameraWithCLCamOnly);
    Resolve(m_layer, "_ZN10RODIDEZORI13g_pCtiManagerE", m_api.g_pCtiManager);
    return m_api;
}

const LayerApi& LayerFolder::started()
{
    const LayerApi& layer = api();
    layer.Init();
    return layer;
}

void ReleaseAll(std::list<RODIDEZORI::ICameraInfo*>& infos)
{
    for (auto* info : infos) {
        info->Release();
    }
    infos.clear();
}

mockcti::Device& AddDevice(mockcti::Control* producer, std::size_t iface, const std::string& serial)
{
    while (producer->interfaces.size() <= iface) {
        producer->addInterface("IF" + std::to_string(producer->interfaces.size()));
    }
    return producer->interfaces[iface].addDevice(serial);
}

} // namespace layertest
