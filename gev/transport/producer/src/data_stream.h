// CDS: the data stream module over the core's stream channel: buffers, acquisition and the new-buffer event.
#pragma once

#include "buffer_module.h"
#include "gev/device.h"
#include "module.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace GenTL {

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
    GC_ERROR EventGetData(
        EVENT_TYPE type, void* buffer, size_t* size, uint64_t timeout, const CEventBase* event) override;
    GC_ERROR EventKill(EVENT_TYPE type) override;
    GC_ERROR EventGetInfo(
        EVENT_TYPE type, EVENT_INFO_CMD command, INFO_DATATYPE* out_type, void* buffer, size_t* size) override;
    GC_ERROR EventFlush(EVENT_TYPE type) override;
    bool SignalsEvent(EVENT_TYPE type) const override { return type == EVENT_NEW_BUFFER; }
    void AbortWaits() override;
    void EndWaits(EVENT_TYPE type) override;

    // Longest single wait in the kernel path's core, which no kill can end, so that a kill is noticed soon.
    static constexpr unsigned kWaitSliceMs = 20;

protected:
    GC_ERROR OnInitRegs(CRegMap& map) override;
    void OnDetach() override;

private:
    bool Announced(CPortBase* buffer) const;
    // Waits for a buffer of the output queue or a filled one of the core until the time-out, a kill, a close
    // or a stop of the stream; GC_ERR_NOT_AVAILABLE at once when the packet-filter service that carried the
    // stream has gone. The buffer is the consumer's from then on.
    GC_ERROR WaitForBuffer(uint64_t timeout_ms, const CEventBase* event, CBuf*& out, void*& user);
    bool KillPending();
    void Wake();
    // Queue lock held for these.
    bool TakeOutput(CBuf*& out);
    // `run` is the acquisition the wait for the record began in.
    bool Accept(gev::PayloadBuffer* record, uint64_t run, CBuf*& out);
    bool PushToCore(CBuf* buffer);
    void StopCore();
    void MoveAll(std::deque<CBuf*>& from, BufState to);
    uint64_t TickFrequency();

    gev::IDevice* device_;
    std::mutex hints_mutex_; // the packet-size hints and whether their search ran
    bool search_done_ = false;
    uint32_t packet_min_ = 0, packet_max_ = 0, packet_step_ = 0;
    std::vector<CBuf*> announced_; // in announcement order
    uint64_t announce_count_ = 0;

    // The standard's queues are kept here, not in the core: a stop empties the core's rings, and the kernel
    // service queues every announced buffer at a start.
    std::mutex queue_mutex_;
    std::deque<CBuf*> input_; // in queueing order; those in_core were handed to the core
    std::deque<CBuf*> output_; // flushed from the input pool, or filled and kept
    bool started_ = false; // between DSStartAcquisition and DSStopAcquisition
    bool core_running_ = false; // the core streams (a frame count may have stopped it before the stop)
    uint64_t core_runs_ = 0; // counts the core's starts and stops
    uint64_t limit_ = 0; // buffers this acquisition delivers; 0 for no limit
    uint64_t delivered_ = 0; // since the start
    uint64_t received_ = 0; // filled buffers the core gave back since the open (the kernel path's start count)
    uint64_t last_payload_ = 0; // bytes of the last delivered block
    gev::StreamCounts opened_ {}; // the core's counts when the stream opened
    uint64_t tick_frequency_ = 0;
    bool frequency_read_ = false;

    std::mutex wait_mutex_;
    int waiters_ = 0;
    uint64_t kills_ = 0; // each ends one wait, the one in progress or else the next to begin
    bool aborted_ = false;
    uint64_t changes_ = 0; // starts and flushes
    std::condition_variable wait_changed_; // a kill, a close, a start or a flush
};

} // namespace GenTL
