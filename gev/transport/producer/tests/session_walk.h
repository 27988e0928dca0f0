// One whole GenTL session as a consumer walks it, through the producer's exported functions only: lists and their
// infos, open, the remote port's URL, both kinds of buffer, frames checked one by one, stop, revoke, close, re-open.
#pragma once

#include "gentl_session.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace GenTL::consumer::test {

// What the source sends, and how the walk makes it send.
struct WalkSource {
    std::string serial;
    size_t width = 0, height = 0, bytes_per_pixel = 1;
    uint64_t pixel_format = 0;
    // The device's time stamp ticks a second when the test knows them, so the stamp in nanoseconds is checked.
    uint64_t tick_frequency = 0;
    // Sends frame `n` (1, 2, ...) before the walk waits for it; empty for a source that runs by itself.
    std::function<void(uint64_t n)> send;
    // Whether the frame's bytes are what the source sent.
    std::function<::testing::AssertionResult(const Frame&)> pixels;
    // Runs once the device is open, before its stream opens.
    std::function<void(GenTLSession&)> opened;
    // Runs once the stream is started, before the first frame.
    std::function<void(GenTLSession&)> started;
};

// A text answer: success, typed STRING, its size counting the zero, not empty.
template <typename F>::testing::AssertionResult TextAnswer(F query, const char* what, std::string* out = nullptr)
{
    INFO_DATATYPE type = 0;
    char text[512] = {};
    size_t size = sizeof text;
    const GC_ERROR r = query(&type, text, &size);
    if (r != GC_ERR_SUCCESS || type != INFO_DATATYPE_STRING || size != std::strlen(text) + 1 || text[0] == 0) {
        return ::testing::AssertionFailure()
            << what << ": result " << r << ", type " << type << ", size " << size << ", \"" << text << "\"";
    }
    if (out != nullptr) {
        *out = text;
    }
    return ::testing::AssertionSuccess();
}

template <typename T, typename F> T TypedAnswer(F query, INFO_DATATYPE want, const char* what)
{
    INFO_DATATYPE type = 0;
    T value {};
    size_t size = sizeof value;
    EXPECT_EQ(query(&type, &value, &size), GC_ERR_SUCCESS) << what;
    EXPECT_EQ(type, want) << what;
    EXPECT_EQ(size, sizeof value) << what;
    return value;
}

// Runs on a thread that sees the source's link. `buffers` are announced, the first `allocated` by the producer.
inline void WalkWholeSession(const WalkSource& source, size_t buffers = 8, size_t allocated = 4, int frames = 100)
{
    GenTLSession session(PRODUCER_LIBRARY);
    ASSERT_TRUE(session.ok()) << session.error();
    const CCtiModule& cti = session.cti();
    std::string text;
    for (const auto& [cmd, name] : { std::pair { TL_INFO_ID, "TL ID" }, { TL_INFO_VENDOR, "TL VENDOR" },
             { TL_INFO_MODEL, "TL MODEL" }, { TL_INFO_VERSION, "TL VERSION" }, { TL_INFO_NAME, "TL NAME" },
             { TL_INFO_PATHNAME, "TL PATHNAME" }, { TL_INFO_DISPLAYNAME, "TL DISPLAYNAME" } }) {
        EXPECT_TRUE(TextAnswer([&](auto... a) { return cti.TLGetInfo(session.system(), cmd, a...); }, name));
    }
    // One type, or "Mixed" for a system module over several.
    ASSERT_TRUE(TextAnswer(
        [&](auto... a) { return cti.TLGetInfo(session.system(), TL_INFO_TLTYPE, a...); }, "TL TLTYPE", &text));
    EXPECT_TRUE(text == "GEV" || text == "Mixed") << text;

    // The source needs a moment to bind: the lists are updated until it answers, bounded.
    ASSERT_TRUE(session.find(source.serial, 20)) << session.error();
    for (const auto& [cmd, name] : { std::pair { INTERFACE_INFO_ID, "IF ID" },
             { INTERFACE_INFO_DISPLAYNAME, "IF DISPLAYNAME" }, { INTERFACE_INFO_TLTYPE, "IF TLTYPE" } }) {
        EXPECT_TRUE(TextAnswer([&](auto... a) { return cti.IFGetInfo(session.iface(), cmd, a...); }, name));
    }
    const char* id = session.device_id().c_str();
    const auto device_texts = [&](const std::function<GC_ERROR(DEVICE_INFO_CMD, INFO_DATATYPE*, void*, size_t*)>& q) {
        for (const auto& [cmd, name] : { std::pair { DEVICE_INFO_ID, "DEV ID" }, { DEVICE_INFO_VENDOR, "DEV VENDOR" },
                 { DEVICE_INFO_MODEL, "DEV MODEL" }, { DEVICE_INFO_TLTYPE, "DEV TLTYPE" },
                 { DEVICE_INFO_DISPLAYNAME, "DEV DISPLAYNAME" } }) {
            EXPECT_TRUE(TextAnswer([&](auto... a) { return q(cmd, a...); }, name));
        }
        std::string serial;
        EXPECT_TRUE(TextAnswer([&](auto... a) { return q(DEVICE_INFO_SERIAL_NUMBER, a...); }, "DEV SERIAL", &serial));
        EXPECT_EQ(serial, source.serial);
        return TypedAnswer<int32_t>(
            [&](auto... a) { return q(DEVICE_INFO_ACCESS_STATUS, a...); }, INFO_DATATYPE_INT32, "DEV ACCESS_STATUS");
    };
    const auto listed = [&](DEVICE_INFO_CMD c, INFO_DATATYPE* t, void* b, size_t* s) {
        return cti.IFGetDeviceInfo(session.iface(), id, c, t, b, s);
    };
    EXPECT_EQ(device_texts(listed), DEVICE_ACCESS_STATUS_READWRITE);

    ASSERT_TRUE(session.open()) << session.error();
    EXPECT_EQ(device_texts([&](DEVICE_INFO_CMD c, INFO_DATATYPE* t, void* b, size_t* s) {
        return cti.DevGetInfo(session.device(), c, t, b, s);
    }),
        DEVICE_ACCESS_STATUS_OPEN_READWRITE);
    EXPECT_EQ(session.url().rfind("Local:", 0), 0u) << session.url();
    if (source.opened) {
        source.opened(session);
    }

    ASSERT_TRUE(session.start(buffers, allocated)) << session.error();
    const size_t payload = source.width * source.height * source.bytes_per_pixel;
    bool8_t defines = 0;
    size_t size = sizeof defines;
    INFO_DATATYPE type = 0;
    EXPECT_EQ(cti.DSGetInfo(session.stream(), STREAM_INFO_DEFINES_PAYLOADSIZE, &type, &defines, &size), GC_ERR_SUCCESS);
    const auto stream = [&](STREAM_INFO_CMD c, INFO_DATATYPE want) {
        return TypedAnswer<uint64_t>(
            [&](auto... a) { return cti.DSGetInfo(session.stream(), c, a...); }, want, "STREAM_INFO");
    };
    EXPECT_TRUE(TextAnswer([&](auto... a) { return cti.DSGetInfo(session.stream(), STREAM_INFO_ID, a...); }, "DS ID"));
    EXPECT_EQ(stream(STREAM_INFO_NUM_ANNOUNCED, INFO_DATATYPE_SIZET), buffers);
    if (defines) {
        EXPECT_EQ(stream(STREAM_INFO_PAYLOAD_SIZE, INFO_DATATYPE_SIZET), payload);
    }
    if (source.started) {
        source.started(session);
    }

    int whole = 0;
    for (int n = 1; n <= frames; ++n) {
        if (source.send) {
            source.send(static_cast<uint64_t>(n));
        }
        Frame frame;
        ASSERT_EQ(session.next(frame, 3000), GC_ERR_SUCCESS) << "after " << n - 1 << " frames";
        SCOPED_TRACE("frame " + std::to_string(frame.frame_id));
        EXPECT_FALSE(frame.incomplete);
        EXPECT_EQ(frame.width, source.width);
        EXPECT_EQ(frame.height, source.height);
        EXPECT_EQ(frame.pixel_format, source.pixel_format);
        EXPECT_NE(frame.timestamp_ns, 0u) << "ticks " << frame.timestamp;
        if (source.tick_frequency != 0) {
            EXPECT_EQ(frame.timestamp_ns, frame.timestamp * 1'000'000'000u / source.tick_frequency);
        }
        ASSERT_EQ(frame.filled, payload);
        const ::testing::AssertionResult same = source.pixels(frame);
        EXPECT_TRUE(same);
        whole += !frame.incomplete && same ? 1 : 0;
    }
    EXPECT_EQ(whole, frames);
    EXPECT_EQ(stream(STREAM_INFO_NUM_DELIVERED, INFO_DATATYPE_UINT64), static_cast<uint64_t>(frames));
    // Stop and flush, then every buffer revoked and the device closed; it opens again at once.
    session.stop();
    session.close();
    EXPECT_EQ(session.revoked(), buffers);
    EXPECT_EQ(session.revoke_failures(), 0u);
    ASSERT_TRUE(session.find(source.serial, 5)) << session.error();
    EXPECT_TRUE(session.open()) << session.error();
}

} // namespace GenTL::consumer::test
