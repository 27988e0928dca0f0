// The consumer's calls in the order the GenTL standard gives them, each checked, every handle closed once.
#include "gentl_session.h"

#include <GenApi/GenApi.h>

namespace GenTL::consumer {

namespace {

// Applies to each list update on its own: one attempt in find passes it once for the interfaces
// and again for every interface it opens.
constexpr uint64_t kListTimeoutMs = 500;

// Runs an info query into a fixed buffer and gives its text, or an empty string when the query
// fails. The size offered is one less than the array, so the last byte stays zero and the text is
// terminated even if the answer fills all 255 bytes.
template <typename F> std::string info_text(F query)
{
    INFO_DATATYPE type = 0;
    char text[256] = {};
    size_t size = sizeof text - 1;
    return query(&type, text, &size) == GC_ERR_SUCCESS ? std::string(text) : std::string();
}

} // namespace

GenTLSession::GenTLSession(const std::string& producer_path)
{
    cti_.init(producer_path);
    if (!cti_.loaded()) {
        fail("cannot load " + producer_path);
        return;
    }
    if (const GC_ERROR r = cti_.GCInitLib(); r != GC_ERR_SUCCESS) {
        fail("GCInitLib", r);
        return;
    }
    // Kept apart from tl_, so that the destructor still closes the library when TLOpen fails after
    // GCInitLib succeeded.
    initialised_ = true;
    if (const GC_ERROR r = cti_.TLOpen(&tl_); r != GC_ERR_SUCCESS) {
        fail("TLOpen", r);
    }
}

GenTLSession::~GenTLSession()
{
    // The handles are closed from the inside out: stream, device and interface in close, then the
    // transport layer, then the library.
    close();
    if (tl_ != nullptr) {
        cti_.TLClose(tl_);
    }
    if (initialised_) {
        cti_.GCCloseLib();
    }
}

bool GenTLSession::fail(const std::string& what, GC_ERROR code)
{
    // Only the first failure is kept, since later ones often just follow from it. The result is
    // false so that callers can return the call directly.
    if (error_.empty()) {
        error_ = what + " failed (" + std::to_string(code) + ")";
    }
    return false;
}

bool GenTLSession::find(const std::string& serial, int attempts)
{
    if (tl_ == nullptr) {
        return false;
    }
    for (int attempt = 0; attempt < attempts; ++attempt) {
        bool8_t changed = 0;
        // Each attempt updates the lists again, so a device that answers late can still be found.
        // The changed flag is not used; the lists are walked either way.
        if (const GC_ERROR r = cti_.TLUpdateInterfaceList(tl_, &changed, kListTimeoutMs); r != GC_ERR_SUCCESS) {
            return fail("TLUpdateInterfaceList", r);
        }
        uint32_t interfaces = 0;
        cti_.TLGetNumInterfaces(tl_, &interfaces);
        for (uint32_t i = 0; i < interfaces; ++i) {
            char id[256] = {};
            size_t size = sizeof id - 1;
            if (cti_.TLGetInterfaceID(tl_, i, id, &size) != GC_ERR_SUCCESS) {
                continue;
            }
            IF_HANDLE iface = nullptr;
            if (cti_.TLOpenInterface(tl_, id, &iface) != GC_ERR_SUCCESS) {
                continue;
            }
            uint32_t devices = 0;
            // If the update fails, devices stays 0, the loop below is skipped and the interface is
            // closed again.
            if (cti_.IFUpdateDeviceList(iface, &changed, kListTimeoutMs) == GC_ERR_SUCCESS) {
                cti_.IFGetNumDevices(iface, &devices);
            }
            for (uint32_t d = 0; d < devices; ++d) {
                char device[512] = {};
                // The previous call may have overwritten size, so the full capacity is set again
                // for each device.
                size = sizeof device - 1;
                if (cti_.IFGetDeviceID(iface, d, device, &size) != GC_ERR_SUCCESS) {
                    continue;
                }
                const std::string found = info_text([&](INFO_DATATYPE* t, void* b, size_t* s) {
                    return cti_.IFGetDeviceInfo(iface, device, DEVICE_INFO_SERIAL_NUMBER, t, b, s);
                });
                if (found == serial) {
                    // The matching interface stays open, because open needs it for IFOpenDevice;
                    // close gives it back. Interfaces without a match are closed at the end of
                    // their turn.
                    iface_ = iface;
                    device_id_ = device;
                    return true;
                }
            }
            cti_.IFClose(iface);
        }
    }
    return fail("finding the device " + serial);
}

bool GenTLSession::open()
{
    if (iface_ == nullptr) {
        return fail("open without a found device");
    }
    if (const GC_ERROR r = cti_.IFOpenDevice(iface_, device_id_.c_str(), DEVICE_ACCESS_EXCLUSIVE, &dev_);
        r != GC_ERR_SUCCESS) {
        return fail("IFOpenDevice", r);
    }
    if (const GC_ERROR r = cti_.DevGetPort(dev_, &port_); r != GC_ERR_SUCCESS) {
        return fail("DevGetPort", r);
    }
    char url[1024] = {};
    size_t size = sizeof url - 1;
    if (const GC_ERROR r = cti_.GCGetPortURL(port_, url, &size); r != GC_ERR_SUCCESS) {
        return fail("GCGetPortURL", r);
    }
    url_ = url;
    features_ = DeviceFeatures::load(cti_, port_);
    return features_ != nullptr || fail("loading the description at " + url_);
}

template <typename T> bool GenTLSession::buffer_info(BUFFER_HANDLE buffer, BUFFER_INFO_CMD cmd, T& value)
{
    INFO_DATATYPE type = 0;
    size_t size = sizeof value;
    // The size must match too, so an answer narrower than T counts as a failure instead of passing
    // as a whole value.
    return cti_.DSGetBufferInfo(ds_, buffer, cmd, &type, &value, &size) == GC_ERR_SUCCESS && size == sizeof value;
}

bool GenTLSession::own_memory(const uint8_t* base) const
{
    // Only the start address of a block matches; a pointer into its middle does not.
    for (const auto& m : memory_) {
        if (m.data() == base) {
            return true;
        }
    }
    return false;
}

bool GenTLSession::start(size_t buffers, size_t allocated)
{
    if (dev_ == nullptr) {
        return fail("start without an open device");
    }
    uint32_t streams = 0;
    if (cti_.DevGetNumDataStreams(dev_, &streams) != GC_ERR_SUCCESS || streams == 0) {
        return fail("DevGetNumDataStreams");
    }
    char id[256] = {};
    size_t size = sizeof id - 1;
    if (const GC_ERROR r = cti_.DevGetDataStreamID(dev_, 0, id, &size); r != GC_ERR_SUCCESS) {
        return fail("DevGetDataStreamID", r);
    }
    if (const GC_ERROR r = cti_.DevOpenDataStream(dev_, id, &ds_); r != GC_ERR_SUCCESS) {
        return fail("DevOpenDataStream", r);
    }
    // The payload size comes from the stream when it defines it, else from the device's feature.
    bool8_t defines = 0;
    INFO_DATATYPE type = 0;
    size = sizeof defines;
    size_t payload = 0;
    if (cti_.DSGetInfo(ds_, STREAM_INFO_DEFINES_PAYLOADSIZE, &type, &defines, &size) == GC_ERR_SUCCESS && defines) {
        size = sizeof payload;
        cti_.DSGetInfo(ds_, STREAM_INFO_PAYLOAD_SIZE, &type, &payload, &size);
    } else {
        // A device without a payload size feature gives 0 here, which the check below turns into a
        // failure.
        payload = static_cast<size_t>(features_->payload_size().value_or(0));
    }
    if (payload == 0) {
        return fail("payload size");
    }
    for (size_t i = 0; i < buffers; ++i) {
        BUFFER_HANDLE buffer = nullptr;
        // The first buffers get their memory from the producer and the rest from memory_: with
        // buffers 4 and allocated 1, buffer 0 is the producer's and 1 to 3 are the session's own.
        if (i < allocated) {
            if (const GC_ERROR r = cti_.DSAllocAndAnnounceBuffer(ds_, payload, nullptr, &buffer); r != GC_ERR_SUCCESS) {
                return fail("DSAllocAndAnnounceBuffer", r);
            }
        } else {
            memory_.emplace_back(payload);
            if (const GC_ERROR r = cti_.DSAnnounceBuffer(ds_, memory_.back().data(), payload, nullptr, &buffer);
                r != GC_ERR_SUCCESS) {
                return fail("DSAnnounceBuffer", r);
            }
        }
        // Recorded before queueing, so that close revokes the buffer even when DSQueueBuffer
        // fails.
        announced_.push_back(buffer);
        if (const GC_ERROR r = cti_.DSQueueBuffer(ds_, buffer); r != GC_ERR_SUCCESS) {
            return fail("DSQueueBuffer", r);
        }
    }
    // The event is registered and the stream started before the camera is told to send, so the
    // receiving side is ready for the first frame.
    if (const GC_ERROR r = cti_.GCRegisterEvent(ds_, EVENT_NEW_BUFFER, &new_buffer_); r != GC_ERR_SUCCESS) {
        return fail("GCRegisterEvent", r);
    }
    if (const GC_ERROR r = cti_.DSStartAcquisition(ds_, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE); r != GC_ERR_SUCCESS) {
        return fail("DSStartAcquisition", r);
    }
    // Set before AcquisitionStart is executed, so that stop still ends the stream's acquisition if
    // that command fails.
    acquiring_ = true;
    return features_->execute("AcquisitionStart") || fail("AcquisitionStart");
}

GC_ERROR GenTLSession::next(Frame& frame, uint64_t timeout_ms)
{
    // The buffer of the previous frame is queued again only now, so frame.data may be read until
    // the next call of next, or until stop or close.
    if (held_ != nullptr) {
        cti_.DSQueueBuffer(ds_, held_);
        held_ = nullptr;
    }
    EVENT_NEW_BUFFER_DATA data {};
    size_t size = sizeof data;
    // The code goes back to the caller without being recorded in error_, so a time-out does not
    // mark the session as failed. The frame is left unchanged.
    if (const GC_ERROR r = cti_.EventGetData(new_buffer_, &data, &size, timeout_ms); r != GC_ERR_SUCCESS) {
        return r;
    }
    held_ = data.BufferHandle;
    frame = Frame {};
    // These starting values are the cautious ones: if a query fails without writing, the frame
    // counts as incomplete and without an image.
    bool8_t incomplete = 1, present = 0;
    void* base = nullptr;
    size_t filled = 0;
    buffer_info(held_, BUFFER_INFO_IS_INCOMPLETE, incomplete);
    buffer_info(held_, BUFFER_INFO_IMAGEPRESENT, present);
    buffer_info(held_, BUFFER_INFO_FRAMEID, frame.frame_id);
    buffer_info(held_, BUFFER_INFO_WIDTH, frame.width);
    buffer_info(held_, BUFFER_INFO_HEIGHT, frame.height);
    buffer_info(held_, BUFFER_INFO_PIXELFORMAT, frame.pixel_format);
    buffer_info(held_, BUFFER_INFO_TIMESTAMP, frame.timestamp);
    buffer_info(held_, BUFFER_INFO_TIMESTAMP_NS, frame.timestamp_ns);
    buffer_info(held_, BUFFER_INFO_SIZE_FILLED, filled);
    buffer_info(held_, BUFFER_INFO_BASE, base);
    frame.incomplete = incomplete != 0;
    frame.image_present = present != 0;
    frame.filled = filled;
    frame.data = static_cast<const uint8_t*>(base);
    return GC_ERR_SUCCESS;
}

void GenTLSession::stop()
{
    if (!acquiring_) {
        return;
    }
    // Cleared first, so a second call, such as the one from close, does nothing.
    acquiring_ = false;
    features_->execute("AcquisitionStop");
    cti_.DSStopAcquisition(ds_, ACQ_STOP_FLAGS_DEFAULT);
    cti_.DSFlushQueue(ds_, ACQ_QUEUE_ALL_DISCARD);
    // The flush has discarded every buffer, the held one included, so next must not queue it
    // again.
    held_ = nullptr;
}

void GenTLSession::close()
{
    stop();
    if (new_buffer_ != nullptr) {
        cti_.GCUnregisterEvent(ds_, EVENT_NEW_BUFFER);
        new_buffer_ = nullptr;
    }
    // The counts describe the latest close only; a repeated call finds announced_ empty and leaves
    // both at 0.
    revoked_ = revoke_failures_ = 0;
    for (BUFFER_HANDLE buffer : announced_) {
        ++(cti_.DSRevokeBuffer(ds_, buffer, nullptr, nullptr) == GC_ERR_SUCCESS ? revoked_ : revoke_failures_);
    }
    announced_.clear();
    // The session's own memory is freed only after the revokes, because until then the producer
    // may still hold pointers into it.
    memory_.clear();
    if (ds_ != nullptr) {
        cti_.DSClose(ds_);
        ds_ = nullptr;
    }
    // The features were loaded over port_, which belongs to the device, so they go before
    // DevClose.
    features_.reset();
    if (dev_ != nullptr) {
        cti_.DevClose(dev_);
        dev_ = nullptr;
        port_ = nullptr;
    }
    if (iface_ != nullptr) {
        cti_.IFClose(iface_);
        iface_ = nullptr;
    }
}

} // namespace GenTL::consumer
