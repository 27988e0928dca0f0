// Producer files next to the layer, loading on demand, discovery per mask or name, lookups by serial number.
#include "cti_manager.h"

#include "camera.h"
#include "camera_info.h"
#include "camera_manager.h"
#include "cti.h"

#include <RODIDEZORI/simple_log.h>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <thread>

namespace RODIDEZORI {

namespace {

// A mask with all nine of these low bits set takes in every producer that loads, whatever its
// type.
constexpr std::uint64_t kAllTLTypes = 0x1FF;

// Compares the last four characters without regard to case, so "a.Cti" passes. A name of four
// characters or fewer is refused first, which keeps size() - 4 from wrapping and rules out a bare
// ".cti".
bool HasCtiSuffix(const std::string& name)
{
    if (name.size() <= 4) {
        return false;
    }
    std::string suffix = name.substr(name.size() - 4);
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a non-ASCII file name can give where char is signed.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return suffix == ".CTI";
}

// Producers still loaded for buffers that images hold past the layer's stop: a restarted layer takes them up
// again rather than initialising their library a second time.
std::shared_ptr<CCti> StillLoaded(const std::string& fileName, const std::shared_ptr<CCti>& loaded = nullptr)
{
    static std::mutex lock;
    // Weak references, so this table never keeps a producer loaded. Once the last owner is gone,
    // lock() below yields null and the caller loads the file anew.
    static std::unordered_map<std::string, std::weak_ptr<CCti>> producers;
    std::lock_guard guard(lock);
    std::weak_ptr<CCti>& slot = producers[fileName];
    if (loaded) {
        slot = loaded;
        return loaded;
    }
    return slot.lock();
}

} // namespace

CCtiManager::CCtiManager()
    : m_cameras(std::make_unique<CCameraManager>())
{
}

CCtiManager::~CCtiManager()
{
    // Cameras first: they close their devices on producers that are still loaded.
    m_cameras.reset();
    m_loaded.clear();
}

std::list<std::string> CCtiManager::GetCtiNames() const
{
    std::list<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list through the error code instead of an
    // exception.
    std::filesystem::directory_iterator it(GetModulePath(), ec);
    if (ec) {
        return names;
    }
    for (const auto& entry : it) {
        // Symbolic links are not producers, whatever they point at.
        if (entry.symlink_status(ec).type() != std::filesystem::file_type::regular || ec) {
            continue;
        }
        std::string name = entry.path().filename().string();
        if (HasCtiSuffix(name)) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

// The mutex is held through the load, so two threads asking for the same file cannot both
// initialise it. The raw pointer stays valid until the manager is destroyed, since entries leave
// m_loaded only there.
CCti* CCtiManager::GetCtiModule(const std::string& fileName)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_loaded.find(fileName); it != m_loaded.end()) {
        return it->second.get();
    }
    // A file that failed once is not tried again by this manager; a new manager starts with an
    // empty set.
    if (m_failed.count(fileName) != 0) {
        return nullptr;
    }
    if (auto kept = StillLoaded(fileName)) {
        return m_loaded.emplace(fileName, std::move(kept)).first->second.get();
    }
    auto cti = std::make_shared<CCti>(fileName);
    if (!cti->Load()) {
        m_failed.insert(fileName);
        return nullptr;
    }
    return m_loaded.emplace(fileName, StillLoaded(fileName, cti)).first->second.get();
}

std::list<ICameraInfo*> CCtiManager::DiscoveryCameras(const char* ctiFileName)
{
    std::list<std::string> names;
    if (ctiFileName != nullptr && *ctiFileName != '\0') {
        names.emplace_back(ctiFileName);
    } else {
        names = GetCtiNames();
    }
    std::vector<CCti*> producers;
    for (const auto& name : names) {
        if (CCti* cti = GetCtiModule(name)) {
            producers.push_back(cti);
        }
    }
    return DiscoveryCamerasAction(producers);
}

std::list<ICameraInfo*> CCtiManager::DiscoveryCamerasByTLType(std::uint64_t tlTypeMask)
{
    std::vector<CCti*> producers;
    for (const auto& name : GetCtiNames()) {
        CCti* cti = GetCtiModule(name);
        if (cti == nullptr) {
            continue;
        }
        // The full mask is tested first, which spares asking the producer for its type. Otherwise
        // one shared bit is enough: mask 0x6 takes type 0x4 and leaves out type 0x1. The cast
        // through 32 bits keeps a negative enum value from setting the upper half of the 64-bit
        // operand.
        if ((tlTypeMask & kAllTLTypes) == kAllTLTypes
            || (tlTypeMask & static_cast<std::uint64_t>(static_cast<std::uint32_t>(cti->GetIFTLType()))) != 0) {
            producers.push_back(cti);
        }
    }
    return DiscoveryCamerasAction(producers);
}

// A single producer is searched on the calling thread; several get one thread each, so a slow one
// does not hold up the others. The caller owns one reference of each returned device.
std::list<ICameraInfo*> CCtiManager::DiscoveryCamerasAction(const std::vector<CCti*>& producers)
{
    std::list<ICameraInfo*> result;
    if (producers.size() == 1) {
        producers.front()->DiscoveryDevices(&result);
        return result;
    }
    // Sized before the threads start and declared outside their scope: each thread writes only its
    // own list, without a lock, and no element moves or dies while a thread uses it.
    std::vector<std::list<ICameraInfo*>> perProducer(producers.size());
    {
        std::vector<std::jthread> threads;
        threads.reserve(producers.size());
        for (std::size_t i = 0; i < producers.size(); ++i) {
            threads.emplace_back([cti = producers[i], out = &perProducer[i]] { cti->DiscoveryDevices(out); });
        }
    } // joined here
    for (auto& list : perProducer) {
        // Splicing in index order keeps the result in producer order, whichever thread finished
        // first.
        result.splice(result.end(), list);
    }
    return result;
}

ICamera* CCtiManager::CreateCamera(ICameraInfo* info)
{
    // The cast is unchecked, so the object passed in must really be a CCameraInfo, as discovery
    // hands out.
    return m_cameras->CreateCamera(static_cast<CCameraInfo*>(info));
}

ICamera* CCtiManager::CreateCamera(const std::string& serialNumber)
{
    if (serialNumber.empty()) {
        return nullptr;
    }
    CCameraInfo* info = QueryCameraInfo(serialNumber);
    if (info == nullptr) {
        // Run only for its side effect: each producer remembers what it found, which the second
        // lookup relies on. The references handed out here are given back at once.
        for (auto* found : DiscoveryCameras(nullptr)) {
            found->Release();
        }
        info = QueryCameraInfo(serialNumber);
    }
    if (info == nullptr) {
        return nullptr;
    }
    ICamera* camera = m_cameras->CreateCamera(info);
    // Gives back the reference that QueryCameraInfo added, whether or not a camera was created.
    info->UnRef();
    return camera;
}

// Searches only producers already loaded and loads none. The map has no fixed order, so if two
// producers know the same serial number, either may answer. The caller must give back the
// reference.
CCameraInfo* CCtiManager::QueryCameraInfo(const std::string& serialNumber)
{
    std::lock_guard lock(m_mutex);
    for (auto& [name, cti] : m_loaded) {
        if (CCameraInfo* info = cti->QueryCameraInfo(serialNumber)) {
            return info;
        }
    }
    return nullptr;
}

} // namespace RODIDEZORI
