// The IOKit layer's object tables: registered services, service references and open connections.
#include "lyx/iokit.h"

#include "socket_client.h"

#include <map>
#include <mutex>
#include <vector>

namespace lyx::iokit {

namespace {

// Holds the layer's whole state in one set of tables under one mutex. A client matches a class to
// get a service reference, opens it to get a connection, makes calls on that and closes it. Each
// step looks its handle up under the lock; opening a service and calling a connection then happen
// with the lock released, on a shared pointer that keeps the object alive.
struct Registry {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::shared_ptr<Service>>> services;
    std::map<io_object_t, std::shared_ptr<Service>> service_refs;
    std::map<io_connect_t, std::shared_ptr<UserClient>> connections;
    // Service references and connections draw on this one counter. It starts at 1 because 0 is
    // IO_OBJECT_NULL.
    io_object_t next = 1;
    std::string socket_dir = kServiceSocketDir;
};

// Built on first use, so a ServiceRegistration with static storage can register during start-up.
// Its constructor finishes after the registry's, so it is also destroyed before the registry.
Registry& registry()
{
    static Registry r;
    return r;
}

// Returns a copy of the shared pointer, so the caller can use the client without the lock even if
// another thread closes the connection meanwhile. An unknown handle gives null.
std::shared_ptr<UserClient> connection(io_connect_t c)
{
    auto& r = registry();
    std::lock_guard guard(r.mutex);
    auto it = r.connections.find(c);
    return it == r.connections.end() ? nullptr : it->second;
}

} // namespace

task_port_t mach_task_self()
{
    return 1;
}

MatchingDictionary IOServiceMatching(const char* class_name)
{
    return { class_name ? class_name : "" };
}

io_service_t IOServiceGetMatchingService(mach_port_t, const MatchingDictionary& matching)
{
    auto& r = registry();
    std::lock_guard guard(r.mutex);
    // Services in this process are tried first, in order of registration, so they hide a service
    // process of the same class.
    for (const auto& [name, service] : r.services) {
        if (name == matching.class_name) {
            const io_object_t id = r.next++;
            // Each match makes a new reference, even to the same service, and each needs its own
            // IOObjectRelease.
            r.service_refs[id] = service;
            return id;
        }
    }
    // A service process of that class listens at <socket dir>/<class>.sock.
    if (matching.class_name.empty() || matching.class_name.find('/') != std::string::npos) {
        // The class name becomes part of a path, and a slash in it would lead to another folder.
        return IO_OBJECT_NULL;
    }
    // The registry's mutex is held during this call and is not recursive, so nothing called from
    // here may use a function that locks it, such as service_socket_path.
    std::shared_ptr<Service> remote = connect_socket_service(r.socket_dir + "/" + matching.class_name + ".sock");
    if (!remote) {
        return IO_OBJECT_NULL;
    }
    const io_object_t id = r.next++;
    r.service_refs[id] = std::move(remote);
    return id;
}

void set_service_socket_dir(std::string dir)
{
    auto& r = registry();
    std::lock_guard guard(r.mutex);
    r.socket_dir = dir.empty() ? kServiceSocketDir : std::move(dir);
}

std::string service_socket_path(const std::string& class_name)
{
    auto& r = registry();
    std::lock_guard guard(r.mutex);
    return r.socket_dir + "/" + class_name + ".sock";
}

kern_return_t IOObjectRelease(io_object_t object)
{
    auto& r = registry();
    std::lock_guard guard(r.mutex);
    // Only the reference goes. Connections opened through it have their own entries and stay
    // usable.
    return r.service_refs.erase(object) ? kIOReturnSuccess : kIOReturnBadArgument;
}

kern_return_t IOServiceOpen(io_service_t service, task_port_t, uint32_t type, io_connect_t* connect)
{
    if (connect == nullptr) {
        return kIOReturnBadArgument;
    }
    std::shared_ptr<Service> target;
    {
        auto& r = registry();
        std::lock_guard guard(r.mutex);
        auto it = r.service_refs.find(service);
        if (it == r.service_refs.end()) {
            return kIOReturnNoDevice;
        }
        target = it->second;
    }
    // The service's own code runs without the lock, so it may call back into this layer and does
    // not hold up other threads. The lock is taken again below to store the connection.
    std::shared_ptr<UserClient> client = target->open(type);
    if (!client) {
        return kIOReturnError;
    }
    auto& r = registry();
    std::lock_guard guard(r.mutex);
    *connect = r.next++;
    r.connections[*connect] = std::move(client);
    return kIOReturnSuccess;
}

kern_return_t IOServiceClose(io_connect_t connect)
{
    // Declared outside the locked block, so if this is the last pointer the client is destroyed
    // after the lock is released.
    std::shared_ptr<UserClient> closing;
    {
        auto& r = registry();
        std::lock_guard guard(r.mutex);
        auto it = r.connections.find(connect);
        if (it == r.connections.end()) {
            return kIOReturnNotOpen;
        }
        closing = std::move(it->second);
        r.connections.erase(it);
    }
    return kIOReturnSuccess; // the connection ends when the last call on it returns
}

kern_return_t IOConnectCallStructMethod(
    io_connect_t connect, uint32_t selector, const void* input, size_t input_size, void* output, size_t* output_size)
{
    auto client = connection(connect);
    if (!client) {
        return kIOReturnNotOpen;
    }
    return client->call_struct(selector, input, input_size, output, output_size);
}

kern_return_t IOConnectCallStructMethodWithDescriptor(io_connect_t connect, uint32_t selector, int descriptor,
    const void* input, size_t input_size, void* output, size_t* output_size)
{
    auto client = connection(connect);
    if (!client) {
        return kIOReturnNotOpen;
    }
    if (descriptor < 0) {
        return kIOReturnBadArgument;
    }
    return client->call_struct_with_descriptor(selector, descriptor, input, input_size, output, output_size);
}

kern_return_t IOConnectPostStructMethod(io_connect_t connect, uint32_t selector, const void* input, size_t input_size)
{
    auto client = connection(connect);
    return client ? client->post_struct(selector, input, input_size) : kIOReturnNotOpen;
}

uint64_t IOConnectPostRefusals(io_connect_t connect)
{
    auto client = connection(connect);
    // A closed or unknown connection reads as 0, the same as one without refusals, so the count
    // must be fetched before closing.
    return client ? client->post_refusals() : 0;
}

kern_return_t IOConnectMapMemory(
    io_connect_t connect, uint32_t memory_type, task_port_t, uint64_t* address, uint64_t* size, uint32_t)
{
    auto client = connection(connect);
    if (!client) {
        return kIOReturnNotOpen;
    }
    // Checked here for all kinds of client, so map_memory implementations receive valid pointers
    // to fill.
    if (address == nullptr || size == nullptr) {
        return kIOReturnBadArgument;
    }
    return client->map_memory(memory_type, address, size);
}

kern_return_t IOConnectUnmapMemory(io_connect_t connect, uint32_t memory_type, task_port_t, uint64_t address)
{
    auto client = connection(connect);
    if (!client) {
        return kIOReturnNotOpen;
    }
    return client->unmap_memory(memory_type, address);
}

ServiceRegistration::ServiceRegistration(std::string class_name, std::shared_ptr<Service> service)
    : class_name_(std::move(class_name))
    , service_(std::move(service))
{
    auto& r = registry();
    std::lock_guard guard(r.mutex);
    r.services.emplace_back(class_name_, service_);
}

ServiceRegistration::~ServiceRegistration()
{
    auto& r = registry();
    std::lock_guard guard(r.mutex);
    // Entries are found by service pointer, not by name, so another service registered under the
    // same class stays. References already handed out keep this service alive.
    std::erase_if(r.services, [this](const auto& entry) { return entry.second == service_; });
}

} // namespace lyx::iokit
