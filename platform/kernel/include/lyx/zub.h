// The kernel support layer in user space: logging, memory, lists, locks, FIFOs, waits, ticks, UDP, packet hook, timer.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <lyx/clock.h>
#include <memory>

struct _zub_list_head_ {
    _zub_list_head_* next;
    _zub_list_head_* prev;
};

struct _zub_spin_lock_ {
    void* lock; // null when not allocated
};

struct _zub_fifo_ {
    struct control* ctl;
};

struct _zub_wait_ {
    struct wait_record* rec;
};

struct _zub_udp_pack_ {
    uint32_t host_ip; // network order
    uint16_t host_port; // network order
    uint32_t peer_ip;
    uint16_t peer_port;
    int interface; // receiving interface index
    const uint8_t* data;
    uint32_t length;
    uint64_t tick; // the layer's clock when the hook took the packet's batch; 0: not read
};

// A shared memory block (memfd) mapped into this process; counted references.
struct _zub_iobmd_;

// Engine entries the layer calls: one packet, one timer tick.
using zub_packet_fn = int (*)(_zub_udp_pack_* pack);
using zub_timer_fn = int (*)();
using zub_turn_fn = void (*)();

int zub_set_print_level(uint32_t level);
uint32_t zub_get_print_level();
int zub_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The level of a line ("[n]..."), 0 for a line without one (always printed).
uint32_t zub_line_level(const char* format);
// As zub_print, but against `level` instead of the layer's own: for lines with a level of their own.
int zub_vprint_within(uint32_t level, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
// Where log lines go (stderr by default); tests capture them.
using zub_log_sink = void (*)(const char* line);
void zub_set_log_sink(zub_log_sink sink);

void* zub_new(size_t size);
void zub_del(void* p, size_t size);
void* zub_new_huge(size_t size);
void zub_del_huge(void* p, size_t size);
void zub_memcpy(void* dst, const void* src, size_t n);
void zub_memset(void* dst, int byte, size_t n);

// Milliseconds of the layer's clock (the steady clock unless a test sets another).
uint64_t zub_get_tick();
void zub_set_clock(lyx::Clock* clock);

_zub_iobmd_* zub_iobmd_create(uint64_t size);
void zub_iobmd_retain(_zub_iobmd_* md);
int zub_iobmd_retain_count(const _zub_iobmd_* md);
uint8_t* zub_iobmd_address(const _zub_iobmd_* md);
uint64_t zub_iobmd_size(const _zub_iobmd_* md);
int zub_iobmd_fd(const _zub_iobmd_* md);
int zub_release_iobmd(_zub_iobmd_* md);

void zub_list_init(_zub_list_head_* head);
void zub_list_add(_zub_list_head_* entry, _zub_list_head_* head);
void zub_list_add_tail(_zub_list_head_* entry, _zub_list_head_* head);
void zub_list_del(_zub_list_head_* entry);
bool zub_list_empty(const _zub_list_head_* head);

int zub_spin_lock_init(_zub_spin_lock_* lock);
int zub_spin_lock_release(_zub_spin_lock_* lock);
int zub_spin_lock_irqsave_enter(_zub_spin_lock_* lock, unsigned long* flags);
int zub_spin_lock_irqrestore_leave(_zub_spin_lock_* lock, unsigned long* flags);
// A thread holding one of these locks runs at the engine's priority. A thread that takes them many times a second
// (a client's requests) may keep that priority after its last lock, sparing two priority changes each time; it
// calls zub_drop_lock_priority before long work, which then runs at its own priority.
void zub_keep_lock_priority(bool keep);
void zub_drop_lock_priority();

int zub_fifo_init(_zub_fifo_* fifo, uint32_t capacity);
int zub_fifo_release(_zub_fifo_* fifo);
int zub_fifo_in(_zub_fifo_* fifo, const void* data, uint32_t count);
int zub_fifo_out(_zub_fifo_* fifo, void* data, uint32_t count);
uint32_t zub_fifo_len(const _zub_fifo_* fifo);
uint32_t zub_fifo_avail(const _zub_fifo_* fifo);
int zub_fifo_reset(_zub_fifo_* fifo);

using zub_wait_pred = bool (*)(void* context);
int zub_wait_init(_zub_wait_* w);
int zub_wait_release(_zub_wait_* w);
int zub_wait_reset(_zub_wait_* w);
int zub_wait_wake_up(_zub_wait_* w);
// While set (-1 clears it), every wake-up also adds one to this eventfd, for a waiter that polls other descriptors too.
int zub_wait_set_event(_zub_wait_* w, int eventfd);
int zub_wait_wait(_zub_wait_* w, uint32_t timeout_ms, zub_wait_pred pred, void* context);

uint32_t zub_ntohl(uint32_t v);
uint16_t zub_ntohs(uint16_t v);
uint32_t zub_htonl(uint32_t v);
uint16_t zub_htons(uint16_t v);

// Sends the payload to the peer's GVCP port 3956; never blocks.
int zub_send_udp(const _zub_udp_pack_* pack);
// Tests see sent datagrams instead of the network; null restores sending.
using zub_send_fn = int (*)(const _zub_udp_pack_* pack);
void zub_set_send_hook(zub_send_fn hook);
// Parses one captured IPv4 packet: IHL honoured, fragments dropped, the UDP length bounded by the captured bytes.
// 0 with `pack` filled, -1 when the packet is not a whole UDP datagram with at least one payload byte.
int zub_parse_ipv4_udp(const uint8_t* ip, uint32_t captured, int interface, _zub_udp_pack_* pack);

// 0 when `ip` (network order) is an IPv4 address of an interface of the namespace the layer watches, else -1.
int zub_is_host_address(uint32_t ip);
// 0 when `fd` is a UDP socket in the network namespace the layer watches, bound to `host_port` (network order)
// on `host_ip` or on every address, and `host_ip` is this host's: whoever hands it over owns that port. -1 otherwise.
int zub_socket_owns_port(int fd, uint32_t host_ip, uint16_t host_port);

// Packet capture ring per interface (bytes = block size x blocks); as deep as the socket path's receive buffer.
// The engine wakes once a block is full or its time-out passes: blocks large enough that a fast stream wakes it
// seldom, many enough that each is handed back while the others fill.
struct zub_hook_options {
    uint32_t block_size = 4u << 20;
    uint32_t block_count = 32;
    // Cameras are not behind the loopback interface.
    uint32_t loopback_block_size = 1u << 20;
    uint32_t loopback_block_count = 4;
    uint32_t block_timeout_ms = 2;
};
void zub_set_hook_options(const zub_hook_options& options);
void zub_set_upcalls(zub_packet_fn packet, zub_timer_fn timer);
// Called on the engine thread at the end of each turn that handed packets on (null: none).
void zub_set_turn_upcall(zub_turn_fn turn_end);
// 0, or 5 when the interface list cannot be read. Each interface takes only datagrams the link delivered to this
// host and addressed to one of that interface's own IPv4 addresses (followed as they change).
int zub_create_hook();
int zub_delete_hook();
int zub_hook_count();
int zub_create_timer();
int zub_delete_timer();

int zub_init_env();
int zub_cleanup_env();
// True while zub_init_env has run and zub_cleanup_env has not.
bool zub_env_ready();
