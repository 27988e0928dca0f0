// The filter service's socket: accepts checked peers, one user client per connection, requests to selectors.
#pragma once

#include "user_client.h"

#include <atomic>
#include <deque>
#include <list>
#include <lyx/clock.h>
#include <lyx/unique_fd.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace gevfilter {

struct ServerOptions {
    std::string socket_path;
    // Group that may connect besides root and the service's own user; -1 for none.
    gid_t group = static_cast<gid_t>(-1);
    ClientLimits limits; // its `total` is the server's own budget of `max_total_bytes`
    uint64_t max_total_bytes = kDefaultTotalBytes;
    // Of the total: the most one user other than root and the service's own holds, and what those users together
    // leave for root's clients; 0 for a third of the total each.
    uint64_t max_user_bytes = 0;
    uint64_t reserved_bytes = 0;
    // Open connections at once of users other than root and the service's own, together; root's and the service's
    // own connections count apart, up to as many again. Each holds a camera context and two threads.
    int max_connections = 64;
    // Of them, held by one user other than root and the service's own.
    int max_connections_per_user = 16;
    // Descriptors the clients may make the service keep (connections and buffers); 0: the process's limit less a
    // margin for the service's own. One member holds at most a quarter and members together leave a quarter to root.
    uint64_t max_descriptors = 0;
    // Connects a second one user other than root and the service's own may make, after a first burst of twice as
    // many: more are closed at once, before they cost a lookup of the user's groups or a thread.
    int connects_per_second = 32;
    lyx::Clock* clock = &lyx::Clock::steady();
};

// Descriptors one connection keeps in the service: its socket, its frame event, the stream socket of its grab, and one
// to spare for the engine's work for it.
constexpr uint64_t kConnectionDescriptors = 4;

// Grab calls one connection may have waiting; more are refused.
constexpr size_t kMaxPendingGrabs = 32;

class Connection;

class FilterServer {
public:
    explicit FilterServer(ServerOptions options);
    ~FilterServer();
    FilterServer(const FilterServer&) = delete;
    FilterServer& operator=(const FilterServer&) = delete;

    // Takes the lock beside the socket, binds the socket (mode 0660, owned by the group) and starts accepting; false
    // with `error` set on failure, and when another service holds the lock or answers at the socket.
    bool start(std::string* error = nullptr);
    void stop();
    int connections() const;
    // Grab calls inside their wait, so a test knows one blocks.
    int waiting_grabs() const;
    int refused() const { return refused_; }
    // Grab calls refused because too many of the connection's waited.
    int refused_calls() const;
    // Shared-memory bytes that all clients hold now.
    uint64_t bytes_held() const { return budget_.used(); }
    const MemoryBudget& budget() const { return budget_; }
    const MemoryBudget& descriptor_budget() const { return descriptors_; }

private:
    void accept_loop();
    // Takes one connection from the queue: refused, started (root's), or left waiting (a member's); false when the
    // queue is empty or out of descriptors.
    bool take_one();
    void begin(lyx::UniqueFd fd, uid_t user);
    // The peer may connect now; `user` is its user id.
    bool allowed(int fd, uid_t* user);
    // Takes down ended connections; `owners` is the caller's, reused.
    void reap(std::vector<std::pair<uid_t, bool>>& owners);
    // Ended connections are taken down on a thread of their own: their threads' ends, waited for on a busy host, and
    // the trim of the heap hold up no accept (root's among them).
    void reap_loop();
    // A connection that cannot be taken now (no descriptor left) is taken and closed at once, so its client learns.
    void shed_one();
    void pause_accepting();

    ServerOptions options_;
    lyx::UniqueFd listen_, wake_, ended_, lock_;
    dev_t socket_device_ = 0;
    ino_t socket_inode_ = 0;
    std::thread acceptor_, reaper_;
    std::atomic<bool> stop_ { false };
    std::atomic<int> refused_ { 0 };
    MemoryBudget budget_;
    MemoryBudget descriptors_;
    lyx::UniqueFd spare_; // kept for shed_one
    // Each member's connects left and when they were last counted; the accept thread's alone.
    struct Connects {
        double left = 0;
        lyx::Clock::time_point at {};
    };
    std::map<uid_t, Connects> connects_;
    bool connect_allowed(uid_t user);
    // Members' connections taken from the queue but not started yet; the accept thread's alone.
    struct Waiting {
        lyx::UniqueFd fd;
        uid_t user = 0;
    };
    std::deque<Waiting> waiting_;
    mutable std::mutex mutex_;
    std::list<std::unique_ptr<Connection>> connections_;
    int refused_calls_of_ended_ = 0;
};

// The peer may use the service: root, the service's own user, or a member of `group`.
bool peer_allowed(uid_t uid, gid_t gid, gid_t group);

} // namespace gevfilter
