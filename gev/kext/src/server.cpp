// Accepting clients on the service socket and answering their requests; grab waits run on their own thread.
#include "server.h"

#include "lyx/iokit_wire.h"
#include "service_presence.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <grp.h>
#include <malloc.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace gevfilter {

namespace wire = lyx::iokit::wire;

class Connection {
public:
    Connection(lyx::UniqueFd fd, uid_t user, const ClientLimits& limits, int ended_signal)
        : user_(user)
        , privileged_(limits.privileged)
        , fd_(std::move(fd))
        , client_(limits)
        , ended_signal_(ended_signal)
    {
        client_.set_keep_on(still_connected, this);
        frame_event_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)); // without it, grabs wait on the grab thread
        // A grab and a queue each frame, each under the context's lock: raised once, not twice a frame. Only for
        // root and the service's own user: another user's threads never run raised beyond their locks.
        const bool keep_raised = limits.privileged;
        reader_ = std::thread([this, keep_raised] {
            ::pthread_setname_np(::pthread_self(), "gevfilter-read");
            zub_keep_lock_priority(keep_raised);
            read_loop();
        });
        grabber_ = std::thread([this, keep_raised] {
            ::pthread_setname_np(::pthread_self(), "gevfilter-grab");
            zub_keep_lock_priority(keep_raised);
            grab_loop();
        });
    }
    ~Connection()
    {
        ::shutdown(fd_.get(), SHUT_RDWR);
        reader_.join();
        {
            std::lock_guard guard(mutex_);
            closing_ = true;
        }
        work_.notify_all();
        grabber_.join();
    }
    bool ended() const { return ended_; }
    uid_t user() const { return user_; }
    bool privileged() const { return privileged_; }
    int waiting() const { return waiting_; }
    int refused_calls() const { return refused_calls_; }

private:
    struct Pending {
        wire::Request request;
        // Set when the grab began to wait on the reader: the grab thread waits only for the rest.
        std::optional<std::chrono::steady_clock::time_point> deadline;
    };
    enum class Waited { Answer, Other };

    // The reader waits for the grab's frame itself while nothing else is asked, which spares a hand-over to the
    // grab thread and its two waits for each frame. It stops at a frame, the grab's end or time-out, or a request.
    Waited wait_here(_cam_* c, std::chrono::steady_clock::time_point deadline)
    {
        zub_wait_set_event(&c->wait, frame_event_.get());
        Waited outcome = Waited::Answer;
        for (;;) {
            if (c->filled_count > 0 || c->grabbing == 0) {
                break;
            }
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) {
                break;
            }
            pollfd p[2] = { { fd_.get(), POLLIN, 0 }, { frame_event_.get(), POLLIN, 0 } };
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            const int n = ::poll(p, 2, static_cast<int>(std::min<int64_t>(ms, 60000)));
            if (n < 0 && errno != EINTR) {
                outcome = Waited::Other;
                break;
            }
            if (n > 0 && (p[1].revents & POLLIN) != 0) {
                uint64_t count = 0;
                [[maybe_unused]] const auto r = ::read(frame_event_.get(), &count, sizeof count);
            }
            if (n > 0 && p[0].revents != 0 && c->filled_count == 0) {
                outcome = Waited::Other;
                break;
            }
        }
        zub_wait_set_event(&c->wait, -1);
        return outcome;
    }

    void reply(
        const wire::Request& r, int32_t result, const void* out, uint32_t out_size, uint64_t size = 0, int pass_fd = -1)
    {
        const wire::Reply head { r.tag, result, out_size, 0, size };
        std::lock_guard guard(send_);
        wire::send_message(fd_.get(), &head, sizeof head, out, out_size, pass_fd);
    }

    static bool still_connected(void* self)
    {
        pollfd p { static_cast<Connection*>(self)->fd_.get(), POLLRDHUP, 0 };
        return ::poll(&p, 1, 0) == 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0;
    }

    void call(const wire::Request& r, const uint8_t* input, lyx::UniqueFd* passed = nullptr)
    {
        if (r.op == wire::kPost) {
            // Nobody waits for it: only a refusal is answered.
            const io::kern_return_t kr = client_.externalMethod(
                r.selector, r.input_size ? input : nullptr, r.input_size, nullptr, nullptr, true, passed);
            if (kr != io::kIOReturnSuccess) {
                reply(r, kr, nullptr, 0);
            }
            return;
        }
        uint8_t out[wire::kMaxData];
        size_t out_size = std::min<size_t>(r.output_capacity, sizeof out);
        const bool wants_output = r.output_capacity != 0;
        const io::kern_return_t kr = client_.externalMethod(r.selector, r.input_size ? input : nullptr, r.input_size,
            wants_output ? out : nullptr, wants_output ? &out_size : nullptr, true, passed);
        reply(r, kr, out, kr == io::kIOReturnSuccess && wants_output ? static_cast<uint32_t>(out_size) : 0);
    }

    void memory(const wire::Request& r)
    {
        _zub_iobmd_* md = nullptr;
        const io::kern_return_t kr = client_.clientMemoryForType(r.selector, &md);
        if (kr != io::kIOReturnSuccess) {
            reply(r, kr, nullptr, 0);
            return;
        }
        if (r.op == wire::kMap) {
            reply(r, kr, nullptr, 0, zub_iobmd_size(md), zub_iobmd_fd(md));
        } else {
            reply(r, kr, nullptr, 0);
        }
        zub_release_iobmd(md); // the client's mapping keeps the memory; our reference goes
    }

    void read_loop()
    {
        std::vector<uint8_t> message(wire::kMaxMessage);
        for (;;) {
            lyx::UniqueFd passed; // closed after the request unless a start-grab keeps it
            const ssize_t n = wire::receive_message(fd_.get(), message.data(), message.size(), &passed);
            if (n <= 0) {
                break;
            }
            wire::Request r;
            if (static_cast<size_t>(n) < sizeof r) {
                continue; // not a request: nothing to answer
            }
            std::memcpy(&r, message.data(), sizeof r);
            if (r.input_size > static_cast<size_t>(n) - sizeof r) {
                reply(r, io::kIOReturnBadArgument, nullptr, 0);
                continue;
            }
            const uint8_t* input = message.data() + sizeof r;
            if (r.op == wire::kCall && r.selector == kGrab) {
                std::unique_lock guard(mutex_);
                // A frame is ready and no other grab runs: it is answered here, without waking the grab thread.
                _cam_* c = client_.context();
                const bool alone = grabs_.empty() && waiting_ == 0 && c != nullptr;
                if (alone && c->filled_count > 0) {
                    guard.unlock();
                    call(r, input);
                    continue;
                }
                std::optional<std::chrono::steady_clock::time_point> deadline;
                if (alone && c->grabbing != 0 && c->param.grabTimeout != 0 && frame_event_) {
                    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(c->param.grabTimeout);
                    ++waiting_;
                    guard.unlock();
                    const Waited waited = wait_here(c, *deadline);
                    guard.lock();
                    --waiting_;
                    if (waited == Waited::Answer) {
                        guard.unlock();
                        client_.limit_next_grab_wait(0); // the wait is over: a frame, the end or the time-out
                        call(r, input);
                        continue;
                    }
                }
                // Waiting grabs are bounded per connection: beyond the bound the call is refused, not kept.
                if (grabs_.size() >= kMaxPendingGrabs) {
                    guard.unlock();
                    ++refused_calls_;
                    if (c != nullptr) {
                        cam_log(c, "[3]gevfilter : <%d> grab refused: %zu grab calls wait already.\n", c->id,
                            kMaxPendingGrabs);
                    }
                    reply(r, io::kIOReturnBusy, nullptr, 0);
                    continue;
                }
                wire::Request kept = r;
                kept.input_size = 0; // a grab reads no input
                grabs_.push_back({ kept, deadline });
                work_.notify_all();
            } else if (r.op == wire::kPost && r.selector == kGrab) {
                reply(r, io::kIOReturnUnsupported, nullptr, 0); // a grab is nothing without its answer
            } else if (r.op == wire::kCall || r.op == wire::kPost) {
                call(r, input, &passed);
                if (r.op == wire::kPost) {
                    // A post (a buffer given back) woke this thread, most often onto the client's CPU and ahead of
                    // it: the client's next call (the grab of the next frame) comes once it runs again. Waiting for
                    // that call would put this thread to sleep and cost the client a second wake-up; stepping aside
                    // lets the client send it first.
                    ::sched_yield();
                }
            } else if (r.op == wire::kMap || r.op == wire::kUnmap) {
                memory(r);
            } else {
                reply(r, io::kIOReturnUnsupported, nullptr, 0);
            }
        }
        // The client went away: a waiting grab is ended by stopping its grab.
        cam_stop(client_.context());
        ended_ = true;
        const uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(ended_signal_, &one, sizeof one);
    }

    void grab_loop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return closing_ || !grabs_.empty(); });
            if (grabs_.empty()) {
                return;
            }
            Pending p = std::move(grabs_.front());
            grabs_.pop_front();
            ++waiting_;
            lock.unlock();
            if (p.deadline) {
                const auto left = *p.deadline - std::chrono::steady_clock::now();
                client_.limit_next_grab_wait(static_cast<uint32_t>(
                    std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count())));
            }
            call(p.request, nullptr);
            --waiting_;
            lock.lock();
        }
    }

    uid_t user_;
    bool privileged_;
    lyx::UniqueFd fd_;
    LyxGevUserClient client_;
    std::mutex send_, mutex_;
    std::condition_variable work_;
    std::deque<Pending> grabs_;
    bool closing_ = false;
    int ended_signal_;
    std::atomic<bool> ended_ { false };
    std::atomic<int> waiting_ { 0 };
    std::atomic<int> refused_calls_ { 0 };
    lyx::UniqueFd frame_event_; // written by the engine's wake-ups while the reader waits for a frame
    std::thread reader_, grabber_;
};

bool peer_allowed(uid_t uid, gid_t gid, gid_t group)
{
    if (uid == 0 || uid == ::geteuid()) {
        return true;
    }
    if (group == static_cast<gid_t>(-1)) {
        return false;
    }
    if (gid == group) {
        return true;
    }
    passwd pw {}, *found = nullptr;
    std::vector<char> text(16384);
    if (::getpwuid_r(uid, &pw, text.data(), text.size(), &found) != 0 || found == nullptr) {
        return false;
    }
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (::getgrouplist(pw.pw_name, gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (::getgrouplist(pw.pw_name, gid, groups.data(), &count) < 0) {
            return false;
        }
    }
    groups.resize(static_cast<size_t>(count));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

namespace {

// The service's own descriptors (listener, engine sockets and rings, log) stay outside the clients' share.
constexpr uint64_t kOwnDescriptors = 128;

uint64_t descriptor_limit(uint64_t asked)
{
    if (asked != 0) {
        return asked;
    }
    rlimit limit {};
    const uint64_t open_max = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        ? static_cast<uint64_t>(limit.rlim_cur)
        : 1024;
    return open_max > 2 * kOwnDescriptors ? open_max - kOwnDescriptors : open_max / 2;
}

} // namespace

FilterServer::FilterServer(ServerOptions options)
    : options_(std::move(options))
    , budget_(options_.max_total_bytes,
          options_.max_user_bytes ? options_.max_user_bytes : options_.max_total_bytes / 3,
          options_.reserved_bytes ? options_.reserved_bytes : options_.max_total_bytes / 3)
    , descriptors_(descriptor_limit(options_.max_descriptors), descriptor_limit(options_.max_descriptors) / 4,
          descriptor_limit(options_.max_descriptors) / 4)
{
    options_.limits.total = &budget_;
    options_.limits.descriptors = &descriptors_;
}

FilterServer::~FilterServer()
{
    stop();
}

bool FilterServer::start(std::string* error)
{
    const auto fail = [error](const std::string& what) {
        if (error != nullptr) {
            *error = what + ": " + std::strerror(errno);
        }
        return false;
    };
    const auto refuse = [error](const std::string& what) {
        if (error != nullptr) {
            *error = what;
        }
        return false;
    };
    sockaddr_un where {};
    if (options_.socket_path.empty() || options_.socket_path.size() >= sizeof where.sun_path) {
        errno = ENAMETOOLONG;
        return fail("socket path");
    }
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path, options_.socket_path.data(), options_.socket_path.size());
    // Non-blocking: the accept loop takes from the queue until it is empty.
    listen_.reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    wake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    ended_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!listen_ || !wake_ || !ended_) {
        return fail("socket");
    }
    // One service at a time: the lock beside the socket is held for the service's life.
    std::string why;
    lock_ = gev::install::take_service_lock(options_.socket_path, &why);
    if (!lock_) {
        return refuse("another service runs: " + why);
    }
    // A service that holds no lock but answers (or refuses us) is left alone too; only a dead socket is replaced.
    struct stat st { };
    if (::lstat(options_.socket_path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        if (gev::install::socket_answers(options_.socket_path).present) {
            lock_.reset();
            return refuse("another service answers at " + options_.socket_path);
        }
        ::unlink(options_.socket_path.c_str());
    }
    const mode_t old_mask = ::umask(0117);
    const int bound = ::bind(listen_.get(), reinterpret_cast<sockaddr*>(&where), sizeof where);
    ::umask(old_mask);
    if (bound != 0 || ::lstat(options_.socket_path.c_str(), &st) != 0) {
        lock_.reset();
        return fail("bind " + options_.socket_path);
    }
    socket_device_ = st.st_dev;
    socket_inode_ = st.st_ino;
    const auto unbind = [this] {
        ::unlink(options_.socket_path.c_str());
        lock_.reset();
        return false;
    };
    if (::chmod(options_.socket_path.c_str(), 0660) != 0
        || (options_.group != static_cast<gid_t>(-1)
            && ::chown(options_.socket_path.c_str(), static_cast<uid_t>(-1), options_.group) != 0)) {
        return fail("socket owner") || unbind();
    }
    if (::listen(listen_.get(), 16) != 0) {
        return fail("listen") || unbind();
    }
    stop_ = false;
    spare_.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    acceptor_ = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), "gevfilter-acc");
        accept_loop();
    });
    reaper_ = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), "gevfilter-reap");
        reap_loop();
    });
    return true;
}

void FilterServer::stop()
{
    if (!acceptor_.joinable()) {
        return;
    }
    stop_ = true;
    const uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wake_.get(), &one, sizeof one);
    [[maybe_unused]] const auto m = ::write(ended_.get(), &one, sizeof one);
    acceptor_.join();
    reaper_.join();
    std::list<std::unique_ptr<Connection>> ending;
    {
        std::lock_guard guard(mutex_);
        ending.swap(connections_);
    }
    ending.clear();
    // The path is removed only while it is still this service's socket.
    struct stat st { };
    if (::lstat(options_.socket_path.c_str(), &st) == 0 && st.st_dev == socket_device_ && st.st_ino == socket_inode_) {
        ::unlink(options_.socket_path.c_str());
    }
    lock_.reset();
}

int FilterServer::connections() const
{
    std::lock_guard guard(mutex_);
    int n = 0;
    for (const auto& c : connections_) {
        n += c->ended() ? 0 : 1;
    }
    return n;
}

int FilterServer::waiting_grabs() const
{
    std::lock_guard guard(mutex_);
    int n = 0;
    for (const auto& c : connections_) {
        n += c->waiting();
    }
    return n;
}

int FilterServer::refused_calls() const
{
    std::lock_guard guard(mutex_);
    int n = refused_calls_of_ended_;
    for (const auto& c : connections_) {
        n += c->refused_calls();
    }
    return n;
}

bool FilterServer::allowed(int fd, uid_t* user)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || !connect_allowed(peer.uid)
        || !peer_allowed(peer.uid, peer.gid, options_.group)) {
        return false;
    }
    *user = peer.uid;
    // One user cannot take every connection the service has, nor members together root's: root's and the service's
    // own connections count apart from theirs.
    const bool privileged = peer.uid == 0 || peer.uid == ::geteuid();
    int open = 0, mine = 0;
    if (!privileged) {
        for (const Waiting& w : waiting_) {
            ++open;
            mine += w.user == peer.uid ? 1 : 0;
        }
    }
    std::lock_guard guard(mutex_);
    for (const auto& c : connections_) {
        if (c->ended() || c->privileged() != privileged) {
            continue;
        }
        ++open;
        mine += c->user() == peer.uid ? 1 : 0;
    }
    return open < options_.max_connections && (privileged || mine < options_.max_connections_per_user);
}

bool FilterServer::connect_allowed(uid_t user)
{
    if (user == 0 || user == ::geteuid() || options_.connects_per_second <= 0) {
        return true;
    }
    const double rate = options_.connects_per_second, burst = 2 * rate;
    const auto now = options_.clock->now();
    auto [it, fresh] = connects_.try_emplace(user, Connects { burst, now });
    Connects& c = it->second;
    if (!fresh) {
        c.left = std::min(burst, c.left + rate * std::chrono::duration<double>(now - c.at).count());
        c.at = now;
    }
    if (connects_.size() > 4096) { // users that have connected lately, not all there ever were
        std::erase_if(
            connects_, [&](const auto& e) { return e.first != user && now - e.second.at > std::chrono::seconds(2); });
    }
    if (c.left < 1) {
        return false;
    }
    c.left -= 1;
    return true;
}

void FilterServer::reap(std::vector<std::pair<uid_t, bool>>& owners)
{
    std::list<std::unique_ptr<Connection>> ended;
    {
        std::lock_guard guard(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if ((*it)->ended()) {
                refused_calls_of_ended_ += (*it)->refused_calls();
                ended.push_back(std::move(*it));
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (ended.empty()) {
        return;
    }
    // Destroying a connection releases its camera context and every buffer it allocated; the heap it grew (its
    // threads' arenas among it) goes back to the system before its descriptors count as free again.
    owners.clear();
    for (const auto& c : ended) {
        owners.emplace_back(c->user(), c->privileged());
    }
    ended.clear();
    ::malloc_trim(0);
    for (const auto& [user, privileged] : owners) {
        descriptors_.give(kConnectionDescriptors, user, privileged);
    }
}

void FilterServer::reap_loop()
{
    // Allocated before any connection has ended, so that this thread takes its heap now: taken later, it would be the
    // heap an ended connection's threads grew and left, which the next connection then could not reuse.
    std::vector<std::pair<uid_t, bool>> owners;
    owners.reserve(static_cast<size_t>(2 * options_.max_connections));
    pollfd ended { ended_.get(), POLLIN, 0 };
    while (!stop_) {
        if (::poll(&ended, 1, -1) < 0 && errno != EINTR) {
            return;
        }
        uint64_t count = 0;
        [[maybe_unused]] const auto n = ::read(ended_.get(), &count, sizeof count);
        reap(owners);
    }
}

void FilterServer::shed_one()
{
    spare_.reset();
    lyx::UniqueFd(::accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC)).reset();
    spare_.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
}

void FilterServer::pause_accepting()
{
    pollfd wake { wake_.get(), POLLIN, 0 };
    ::poll(&wake, 1, 50);
}

bool FilterServer::take_one()
{
    lyx::UniqueFd fd(::accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd) {
        if (errno == EMFILE || errno == ENFILE) {
            // Out of descriptors: the waiting client is closed rather than left waiting, and the loop pauses
            // instead of spinning on a listener that stays readable.
            ++refused_;
            shed_one();
            pause_accepting();
        } else if (errno == ENOBUFS || errno == ENOMEM) {
            pause_accepting();
        }
        return false; // EAGAIN: the queue is empty
    }
    uid_t user = 0;
    if (!allowed(fd.get(), &user)) {
        ++refused_;
        return true;
    }
    const bool privileged = user == 0 || user == ::geteuid();
    if (!descriptors_.take(kConnectionDescriptors, user, privileged)) {
        ++refused_;
        return true;
    }
    if (privileged) {
        begin(std::move(fd), user);
    } else {
        waiting_.push_back({ std::move(fd), user });
    }
    return true;
}

void FilterServer::begin(lyx::UniqueFd fd, uid_t user)
{
    ClientLimits limits = options_.limits;
    limits.user = user;
    limits.privileged = user == 0 || user == ::geteuid();
    auto connection = std::make_unique<Connection>(std::move(fd), user, limits, ended_.get());
    const Connection* listed = connection.get();
    std::lock_guard guard(mutex_);
    connections_.push_back(std::move(connection));
    // A client gone already may have ended before it was listed: its signal then found nothing to take down.
    if (listed->ended()) {
        const uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(ended_.get(), &one, sizeof one);
    }
}

void FilterServer::accept_loop()
{
    // Starting a connection (its context and two threads) costs far more than refusing one. Root's start as soon as
    // they are taken from the queue; members' wait and start a few at a time between emptyings of the queue, so that
    // root's connect never waits behind a burst of members' starts.
    constexpr int kTakesPerTurn = 64, kMemberStartsPerTurn = 2;
    pollfd watch[2] = { { listen_.get(), POLLIN, 0 }, { wake_.get(), POLLIN, 0 } };
    while (!stop_) {
        if (::poll(watch, 2, waiting_.empty() ? -1 : 0) < 0 && errno != EINTR) {
            break;
        }
        if (watch[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const auto n = ::read(wake_.get(), &count, sizeof count);
        }
        for (int n = 0; (watch[0].revents & POLLIN) != 0 && n < kTakesPerTurn && take_one(); ++n) { }
        for (int n = 0; n < kMemberStartsPerTurn && !waiting_.empty(); ++n) {
            Waiting w = std::move(waiting_.front());
            waiting_.pop_front();
            begin(std::move(w.fd), w.user);
        }
    }
    // Members' connections not started yet end unanswered.
    for (const Waiting& w : waiting_) {
        descriptors_.give(kConnectionDescriptors, w.user, false);
    }
    waiting_.clear();
}

} // namespace gevfilter
