// Our IOKit user-side layer: service matching, user-client connections, structure calls, memory mapping.
// Services are in-process registrations (the seam at the end) or service processes reached over a Unix socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace lyx::iokit {

using kern_return_t = int32_t;
using io_object_t = uint32_t;
using io_service_t = io_object_t;
using io_connect_t = io_object_t;
using mach_port_t = uint32_t;
using task_port_t = uint32_t;

constexpr kern_return_t kIOReturnSuccess = 0;
constexpr kern_return_t kIOReturnError = static_cast<kern_return_t>(0xe00002bc);
constexpr kern_return_t kIOReturnNoDevice = static_cast<kern_return_t>(0xe00002c0);
constexpr kern_return_t kIOReturnBadArgument = static_cast<kern_return_t>(0xe00002c2);
constexpr kern_return_t kIOReturnUnsupported = static_cast<kern_return_t>(0xe00002c7);
constexpr kern_return_t kIOReturnNotOpen = static_cast<kern_return_t>(0xe00002cd);
constexpr kern_return_t kIOReturnBusy = static_cast<kern_return_t>(0xe00002d5);
constexpr kern_return_t kIOReturnNoMemory = static_cast<kern_return_t>(0xe00002bd);
constexpr kern_return_t kIOReturnExclusiveAccess = static_cast<kern_return_t>(0xe00002c5);
constexpr kern_return_t kIOReturnNotPermitted = static_cast<kern_return_t>(0xe00002e2);
constexpr mach_port_t kIOMainPortDefault = 0;
constexpr uint32_t kIOMapAnywhere = 0x1;
constexpr io_object_t IO_OBJECT_NULL = 0;

task_port_t mach_task_self();

// A matching dictionary reduced to what we match on: the class name.
struct MatchingDictionary {
    std::string class_name;
};
MatchingDictionary IOServiceMatching(const char* class_name);
// The first registered service of that class, or IO_OBJECT_NULL.
io_service_t IOServiceGetMatchingService(mach_port_t main_port, const MatchingDictionary& matching);
kern_return_t IOObjectRelease(io_object_t object);
kern_return_t IOServiceOpen(io_service_t service, task_port_t task, uint32_t type, io_connect_t* connect);
kern_return_t IOServiceClose(io_connect_t connect);
// External method with structures only (no scalars); `output_size` is in/out.
kern_return_t IOConnectCallStructMethod(
    io_connect_t connect, uint32_t selector, const void* input, size_t input_size, void* output, size_t* output_size);
// The same call handing the service a descriptor of ours (a socket whose owner the service checks).
kern_return_t IOConnectCallStructMethodWithDescriptor(io_connect_t connect, uint32_t selector, int descriptor,
    const void* input, size_t input_size, void* output, size_t* output_size);
// A call whose answer the caller does not wait for: it reaches the service before any later call of this thread on
// the connection. kIOReturnSuccess once sent; the service's refusals of such calls are counted.
kern_return_t IOConnectPostStructMethod(io_connect_t connect, uint32_t selector, const void* input, size_t input_size);
// Posted calls the service refused so far on this connection.
uint64_t IOConnectPostRefusals(io_connect_t connect);
kern_return_t IOConnectMapMemory(
    io_connect_t connect, uint32_t memory_type, task_port_t task, uint64_t* address, uint64_t* size, uint32_t options);
kern_return_t IOConnectUnmapMemory(io_connect_t connect, uint32_t memory_type, task_port_t task, uint64_t address);

// ---- Services in other processes ----

// Where service processes listen: <dir>/<class name>.sock (SOCK_SEQPACKET).
constexpr const char* kServiceSocketDir = "/run/lyx";
// Tests and benchmarks point the layer at their own folder; empty restores the default.
void set_service_socket_dir(std::string dir);
std::string service_socket_path(const std::string& class_name);

// ---- Seam: services provided in this process ----

// One open connection of a client to a service.
class UserClient {
public:
    virtual ~UserClient() = default;
    virtual kern_return_t call_struct(
        uint32_t selector, const void* input, size_t input_size, void* output, size_t* output_size)
        = 0;
    // A service in this process sees our descriptors as they are: the call alone reaches it.
    virtual kern_return_t call_struct_with_descriptor(
        uint32_t selector, int descriptor, const void* input, size_t input_size, void* output, size_t* output_size)
    {
        (void)descriptor;
        return call_struct(selector, input, input_size, output, output_size);
    }
    // In this process the call is simply made, and its result is known at once.
    virtual kern_return_t post_struct(uint32_t selector, const void* input, size_t input_size)
    {
        return call_struct(selector, input, input_size, nullptr, nullptr);
    }
    virtual uint64_t post_refusals() const { return 0; }
    virtual kern_return_t map_memory(uint32_t memory_type, uint64_t* address, uint64_t* size) = 0;
    virtual kern_return_t unmap_memory(uint32_t memory_type, uint64_t address) = 0;
};

class Service {
public:
    virtual ~Service() = default;
    // A new connection of the given type, or null when the service refuses it.
    virtual std::unique_ptr<UserClient> open(uint32_t type) = 0;
};

// Registers a service under its class name for as long as the registration lives.
class ServiceRegistration {
public:
    ServiceRegistration(std::string class_name, std::shared_ptr<Service> service);
    ~ServiceRegistration();
    ServiceRegistration(const ServiceRegistration&) = delete;
    ServiceRegistration& operator=(const ServiceRegistration&) = delete;

private:
    std::string class_name_;
    std::shared_ptr<Service> service_;
};

} // namespace lyx::iokit
