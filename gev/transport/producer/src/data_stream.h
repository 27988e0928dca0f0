// CDS: the data stream module over the core's stream channel: buffers, acquisition and the new-buffer event.
#pragma once

#include "gev/device.h"
#include "module.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace GenTL {

class CBuf;

class CDS : public CPortBase {
public:
    CDS(CPortBase* parent, std::string id, gev::IDevice* device)
        : CPortBase(parent, std::move(id))
        , device_(device)
    {
    }
    GC_ERROR DSOpen();

    GC_ERROR GCWritePort(uint64_t address, const void* buffer, size_t* size) override;
    GC_ERROR DSAnnounceBufferEx(void* memory, size_t size, void* user, CPortBase** out, bool allocate) override;
    GC_ERROR DSRevokeBuffer(CPortBase* buffer, void** memory, void** user, ClosedSet& closed) override;
    GC_ERROR DSQueueBuffer(CPortBase* buffer) override;
    GC_ERROR DSFlushQueue(ACQ_QUEUE_TYPE operation) override;
    GC_ERROR DSGetBufferID(uint32_t index, CPortBase** out) override;
    GC_ERROR DSStartAcquisition(ACQ_START_FLAGS flags, uint64_t count) override;
    GC_ERROR DSStopAcquisition(ACQ_STOP_FLAGS flags) override;
    GC_ERROR DSGetInfo(STREAM_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size) override;
    GC_ERROR EventGetData(EVENT_TYPE type, void* buffer, size_t* size, uint64_t timeout) override;
    GC_ERROR EventKill(EVENT_TYPE type) override;
    void AbortWaits() override;

    // Longest single wait in the kernel path's core, which no kill can end, so that a kill is noticed soon.
    static constexpr unsigned kWaitSliceMs = 20;

protected:
    GC_ERROR OnInitRegs(CRegMap& map) override;
    void OnDetach() override;

private:
    bool Announced(CPortBase* buffer) const;
    // Waits for a filled record until the time-out, a kill, a close or a stop of the stream; GC_ERR_NOT_AVAILABLE
    // at once when the packet-filter service that carried the stream has gone.
    GC_ERROR WaitForBuffer(uint32_t timeout_ms, gev::PayloadBuffer*& record);
    bool KillPending();

    gev::IDevice* device_;
    bool search_done_ = false;
    uint32_t packet_min_ = 0, packet_max_ = 0, packet_step_ = 0;
    std::vector<CBuf*> announced_; // in announcement order
    uint64_t announce_count_ = 0;

    std::mutex wait_mutex_;
    int waiters_ = 0;
    int kills_ = 0;
    bool aborted_ = false;
    uint64_t starts_ = 0;
    std::condition_variable wait_changed_; // a kill, a close or a start
};

} // namespace GenTL
