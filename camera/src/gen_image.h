// CGenImage and CChunk: one acquired buffer as IImage, with its chunks and its converted pixels.
#pragma once

#include "result_codes.h"

#include <RODIDEZORI/interfaces.h>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

class CCti;

namespace RODIDEZORI {

class BufferLease;
class IImageSource;

class CChunk final : public IChunk {
public:
    CChunk(std::uint64_t id, void* data, std::size_t length)
        : m_id(id)
        , m_data(data)
        , m_length(length)
    {
    }
    std::uint64_t GetID() override { return m_id; }
    void* GetData() override { return m_data; }
    std::size_t GetLength() override { return m_length; }
    virtual ~CChunk() = default;

private:
    std::uint64_t m_id;
    void* m_data;
    std::size_t m_length;
};

class CGenImage final : public IImage {
public:
    // The lease keeps the buffer announced until this image gives it back, whatever the camera does meanwhile.
    CGenImage(IImageSource* camera, std::uint64_t run, std::shared_ptr<BufferLease> lease)
        : m_camera(camera)
        , m_run(run)
        , m_lease(std::move(lease))
    {
    }

    bool IsComplete() override { return !m_incomplete; }
    std::size_t GetPayloadType() override { return m_payloadType; }
    void* GetPayloadBuf() override { return m_base; }
    std::size_t GetPayloadSize() override { return m_size; }
    bool IsImagePresent() override { return m_imagePresent; }
    std::uint64_t GetImageFrameId() override { return m_frameId; }
    std::size_t GetImageOffset() override { return m_imageOffset; }
    std::size_t GetImageWidth() override { return m_width; }
    std::size_t GetImageHeight() override { return m_height; }
    std::uint64_t GetPixelFormat() override { return m_pixelFormat; }
    std::size_t GetOffsetX() override { return m_offsetX; }
    std::size_t GetOffsetY() override { return m_offsetY; }
    std::size_t GetPaddingX() override { return m_paddingX; }
    std::size_t GetPaddingY() override { return m_paddingY; }
    std::list<IChunk*> GetChunks() override;
    std::uint64_t GetTimeStamp() override { return m_timestamp; }
    std::uint64_t GetImageDepth() override { return m_depth; }
    std::uint64_t GetImageChannel() override { return m_channels; }
    std::uint64_t GetImageStep() override { return GetImageWidth() * GetImageDepth() * GetImageChannel() / 8; }
    void* GetImageData() override;
    void SetTag(void* tag) override { m_tag = tag; }
    void* GetTag() override { return m_tag; }
    // Gives the buffer back to the stream and destroys the image.
    void Release() override;

    virtual ~CGenImage();
    virtual std::size_t GetFilledSize() { return m_filledSize; }

    // The buffer as the layer announced it: where its memory is (null when unknown) and its size.
    struct Announced {
        const void* memory = nullptr;
        std::size_t size = 0;
    };
    // Copies the buffer's description: 0, -1 missing handles, -2 refused item, -3 incomplete,
    // -4 null base, -6 the image does not fit into the buffer, -7 a base other than the buffer's.
    // Sizes beyond what was announced are bounded to it.
    int SetBufAction(CCti* cti, void* stream, void* buffer, Announced announced, bool pixelBigEndian);
    // An image without a buffer, for a delivery the layer does not take.
    int Refuse(int code) { return m_fillResult = code; }
    void GetChunkData(CCti* cti, void* stream);

private:
    template <typename T> int GetBufInfoT(CCti* cti, void* stream, int item, T& field);

    IImageSource* m_camera;
    std::uint64_t m_run; // the acquisition run that delivered the buffer
    std::shared_ptr<BufferLease> m_lease;
    void* m_buffer = nullptr;
    void* m_tag = nullptr;
    bool m_incomplete = false;
    std::size_t m_width = 0;
    std::size_t m_height = 0;
    void* m_base = nullptr;
    std::size_t m_size = 0;
    std::size_t m_filledSize = 0;
    std::uint64_t m_frameId = 0;
    std::uint64_t m_pixelFormat = 0;
    std::size_t m_offsetX = 0;
    std::size_t m_offsetY = 0;
    std::size_t m_paddingX = 0;
    std::size_t m_paddingY = 0;
    std::uint64_t m_timestamp = 0;
    bool m_imagePresent = false;
    std::size_t m_imageOffset = 0;
    std::size_t m_payloadType = 0;
    bool m_containsChunkData = false;
    std::list<std::unique_ptr<CChunk>> m_chunks;
    std::uint64_t m_depth = 8;
    std::uint64_t m_channels = 1;
    // Converted pixels of this image alone (or the buffer itself where no conversion is needed).
    void* m_converted = nullptr;
    bool m_pixelBigEndian = true;
    int m_fillResult = result::kFillNoHandle;
};

} // namespace RODIDEZORI
