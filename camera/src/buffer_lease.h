// BufferLease: the buffers a camera's images still hold, kept announced, and their stream open, until each is back.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CCti;

namespace RODIDEZORI {

class IImageSource;

// Shared by a camera and its images, so an image handed out stays whole whatever its camera does meanwhile
// (stop, close, destruction): its buffer is revoked only once the image gives it back.
class BufferLease {
public:
    explicit BufferLease(IImageSource* camera)
        : m_camera(camera)
    {
    }
    BufferLease(const BufferLease&) = delete;
    BufferLease& operator=(const BufferLease&) = delete;

    // An image of the open stream holds the buffer from now on; false when one holds it already.
    bool Lend(void* buffer);
    bool IsLent(void* buffer);
    // The image is done with its buffer: the camera requeues or revokes it, or, when the stream has been closed
    // under it, the buffer is revoked here and the stream closed after its last buffer.
    void Return(void* buffer, std::uint64_t run);
    // Closes the camera's stream and device: the buffers left that no image holds are revoked now, the others
    // (with the memory the camera gave them) stay until their images give them back.
    struct Buffer {
        void* handle = nullptr;
        std::unique_ptr<std::uint8_t[]> memory;
    };
    void CloseStream(CCti* cti, void* stream, void* device, std::vector<Buffer> buffers);
    // Images still hold buffers of a closed connection, whose device stays open until they are back.
    bool HoldsClosedDevice();
    // The camera ends: later returns do not reach it, and returns reaching it now are waited for.
    void Retire();

private:
    // A stream closed while images still held buffers of it.
    struct Parked {
        CCti* cti = nullptr;
        // Keeps the producer loaded, even past the layer's stop, until the stream is closed.
        std::shared_ptr<CCti> keep;
        void* stream = nullptr;
        void* device = nullptr;
        std::unordered_map<void*, std::unique_ptr<std::uint8_t[]>> buffers;
    };
    static void Close(const Parked& parked);

    std::mutex m_mutex;
    std::condition_variable m_idle;
    IImageSource* m_camera;
    int m_calling = 0;
    std::unordered_set<void*> m_lent;
    std::vector<Parked> m_parked;
};

} // namespace RODIDEZORI
