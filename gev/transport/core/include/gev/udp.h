// The thin UDP socket every control, discovery, message and stream connection uses.
#pragma once

#include "gev/address.h"

#include <cstdint>
#include <lyx/unique_fd.h>

namespace gev {

class CUdp {
public:
    explicit CUdp(bool reuse_address = false, unsigned receive_buffer = 0, void* tag = nullptr);
    virtual ~CUdp();
    CUdp(const CUdp&) = delete;
    CUdp& operator=(const CUdp&) = delete;

    // Addresses are address words, ports network order.
    bool Open(AddressWord local_ip, uint16_t local_port, AddressWord remote_ip, uint16_t remote_port);
    bool Close();
    bool IsOpen() const { return fd_.valid(); }
    bool Connect(AddressWord remote_ip, uint16_t remote_port);
    int Send(const void* data, int length, AddressWord ip = 0, uint16_t port = 0);
    // Sends `count` datagrams in one call to the remote address; the number sent, or -1.
    int SendBatch(const uint8_t* const* data, const unsigned* lengths, unsigned count);
    int Recv(void* buffer, int length, AddressWord* ip = nullptr, uint16_t* port = nullptr);
    // 1 readable, 0 nothing within the wait, -1 failure or closed.
    int Wait(int timeout_ms) const;

    int GetSock() const { return fd_.get(); }
    AddressWord GetLip() const { return local_ip_; }
    uint16_t GetLPort() const;
    AddressWord GetRip() const { return remote_ip_; }
    uint16_t GetRPort() const { return remote_port_; }
    unsigned GetBytesToRecv() const;
    // Bytes the kernel lets the socket queue (what it granted, not what was asked for); 0 when closed.
    unsigned GetReceiveBuffer() const;
    void* GetTag() const { return tag_; }
    bool IsConnected() const { return connected_; }

private:
    lyx::UniqueFd fd_;
    AddressWord local_ip_ = 0;
    uint16_t local_port_ = 0;
    AddressWord remote_ip_ = 0;
    uint16_t remote_port_ = 0;
    bool connected_ = false;
    bool reuse_;
    unsigned receive_buffer_;
    void* tag_;
};

} // namespace gev
