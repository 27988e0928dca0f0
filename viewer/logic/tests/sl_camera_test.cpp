// Structured-light camera: bandwidth from chunk lengths, failed grabs named by their frame, no frame-id tracking.
#include "recorders.h"
#include "scripted_camera.h"
#include "sl_camera.h"

#include <gtest/gtest.h>
#include <string>

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;

// Runs the structured-light camera against a scripted connection and checks what it publishes and
// logs. A test sets frame budget, chunk lengths, ids and results on the connection, starts a grab
// and polls the info items until the expected frame count is reached. The camera gets pointers to
// the connection and the host and uses the clock, so it is declared after them and goes first. The
// destructor then checks for each test that as many frames were released as made.
class StructuredLightCamera : public ::testing::Test {
protected:
    StructuredLightCamera() { m_camera->m_keyId = "KX-F100(S1)"; }
    ~StructuredLightCamera() override
    {
        // Destroyed before the comparison, so that frames the camera still holds are back by then.
        m_camera.reset();
        EXPECT_EQ(m_ledger.released.load(), m_ledger.made.load());
    }
    std::string Item(int item) const { return m_camera->GetInfo(ZuvozaVuv3::CAM_INFO { item }); }

    lyx::ManualClock m_clock;
    FrameLedger m_ledger;
    ScriptedCamera m_connection { m_clock, m_ledger, "" };
    RecordingHost m_host;
    LogRecorder m_log;
    std::unique_ptr<SLCamera> m_camera = std::make_unique<SLCamera>(&m_connection, &m_host, m_clock);
};

TEST_F(StructuredLightCamera, BandwidthIsTheChunkBytesAtTheAcquisitionRate)
{
    struct Case {
        const char* name;
        std::vector<std::size_t> chunks;
        const char* bandwidth;
    };
    // Two chunks make 1250 bytes, or 10000 bits, a frame; at 100 frames a second that is 1000000
    // bits, shown as 1.000.
    const Case cases[] = {
        { "no chunks", {}, "0.000" },
        { "two chunks", { 1000, 250 }, "1.000" },
    };
    EXPECT_EQ(m_camera->GetCameraShowMode(), 0);
    PublishedRates rates;
    rates.Attach(m_host, [this] { return Item(12) + " " + Item(13); });
    std::uint64_t served = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::size_t> chunks = c.chunks;
        // The callback keeps its own copy of the lengths.
        m_connection.chunkLengths = [chunks](std::uint64_t) { return chunks; };
        // The budget counts on over both grabs, 300 and then 600, while item 11 starts anew and
        // reads 300 each time.
        served += 300;
        m_connection.stream.frameBudget = served;
        rates.Clear();
        ASSERT_EQ(m_camera->StartGrab(0, 4294967295ULL), 0);
        ASSERT_TRUE(Eventually([&] { return Item(11) == "300"; }));
        ASSERT_EQ(m_camera->StopGrab(false), 0);
        EXPECT_EQ(rates.Count(std::string("100.000 ") + c.bandwidth), 1);
    }
}

TEST_F(StructuredLightCamera, FailedGrabNamesTheReturnedFrameAndIdGapsPassUnremarked)
{
    m_connection.stream.frameBudget = 5;
    m_connection.stream.nextId = [](std::uint64_t index) { return 2 * index + 1; }; // 1, 3, 5, ...
    // Id 5 belongs to index 2, so the third of the five frames fails.
    m_connection.resultFor = [](std::uint64_t id) { return id == 5 ? -1003 : 0; };
    ASSERT_EQ(m_camera->StartGrab(0, 4294967295ULL), 0);
    // The pause after the failure needs time to pass while both threads sleep.
    ASSERT_TRUE(Eventually([&] {
        if (m_clock.sleepers() >= 2) {
            m_clock.advance(std::chrono::milliseconds(5));
        }
        // The failed frame counts too: item 11 reaches 5 although one grab failed.
        return Item(11) == "5";
    }));
    EXPECT_EQ(Item(17), "1");
    EXPECT_EQ(m_log.Count("Failed to get image, errorcode = -1003, frameId = 5"), 1);
    EXPECT_EQ(m_log.Count("The frame id increment"), 0);
}

} // namespace
} // namespace viewerlogic
