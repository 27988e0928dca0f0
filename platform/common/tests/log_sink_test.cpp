// The log sinks: whole records on standard output, capped files, rolling files, and spdlog's records.
#include "full_disk.h"
#include "lyx/log_sink.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <spdlog/logger.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder carries the test's name as well as the process id, so tests of one process do not
// share files either.
class SinkFolder : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path()
            / ("lyx_log_sink_" + std::to_string(::getpid()) + "_"
                + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Remembers what it was given.
class Recorder final : public lyx::LogSink {
public:
    bool write(std::string_view record) override
    {
        // The record is only a view, so a copy is kept that outlives the call.
        records.emplace_back(record);
        return true;
    }
    void flush() override { ++flushes; }
    std::vector<std::string> records;
    int flushes = 0;
};

} // namespace

TEST(StandardOutputSink, RecordsOfManyThreadsComeOutWhole)
{
    constexpr int kThreads = 4;
    constexpr int kRecords = 300;
    // Capturing starts before any writer does, or the first records would go to the real output
    // and be missing from the counts.
    testing::internal::CaptureStdout();
    {
        // The scope ends by joining every writer, so all records are written before the flush and
        // the reading below.
        std::vector<std::jthread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([t] {
                // A thread repeats one line, so the output may hold just four different lines. A
                // record cut by another would add a fifth key to the map or lower a count.
                const std::string record = "writer " + std::to_string(t) + " " + std::string(200, char('a' + t)) + "\n";
                for (int i = 0; i < kRecords; ++i) {
                    // Even threads use the buffered sink and odd ones the flushing sink. These are
                    // two objects, so a lock inside each would not keep their records apart; the
                    // lock on stdout does.
                    lyx::standard_output(t % 2 == 0 ? lyx::Flush::buffered : lyx::Flush::each_record).write(record);
                }
            });
        }
    }
    lyx::standard_output().flush();
    std::istringstream lines(testing::internal::GetCapturedStdout());
    std::map<std::string, int> seen;
    for (std::string line; std::getline(lines, line);) {
        ++seen[line];
    }
    ASSERT_EQ(seen.size(), std::size_t { kThreads });
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ((seen["writer " + std::to_string(t) + " " + std::string(200, char('a' + t))]), kRecords);
    }
}

TEST_F(SinkFolder, CappedFilesCloseAtTheirCapacityAndTheNextRecordStartsANewName)
{
    int opened = 0;
    std::uint64_t capacity = 10;
    // The first callback counts the files asked for. The second reads the variable by reference,
    // so the test can change the capacity while the sink is in use.
    lyx::CappedFileSink sink(
        [&] { return (dir_ / ("part" + std::to_string(++opened) + ".txt")).string(); }, [&] { return capacity; });
    // 6 + 6 bytes reach 10: the first file is full after two records.
    for (const char* record : { "first\n", "again\n", "third\n" }) {
        ASSERT_TRUE(sink.write(record));
    }
    EXPECT_EQ(read_file(dir_ / "part1.txt"), "first\nagain\n");
    EXPECT_EQ(read_file(dir_ / "part2.txt"), "third\n") << "flushed at once, before the file is full";
    // The capacity in force when a record is written decides.
    capacity = 1;
    // The second file holds 6 bytes and is still open. The new record goes into it, making 13, and
    // only then is the size held against the capacity of 1, so the file closes and the next record
    // opens part3.
    ASSERT_TRUE(sink.write("fourth\n"));
    ASSERT_TRUE(sink.write("fifth\n"));
    EXPECT_EQ(read_file(dir_ / "part2.txt"), "third\nfourth\n");
    EXPECT_EQ(read_file(dir_ / "part3.txt"), "fifth\n");
    EXPECT_EQ(opened, 3);
}

TEST_F(SinkFolder, ACappedFileThatCannotBeOpenedRefusesTheRecordAndIsAskedForAgain)
{
    // Only the first name lies in a folder that does not exist. The second write must ask for a
    // name again, not stay with the failed one.
    int asked = 0;
    lyx::CappedFileSink sink(
        [&] { return (++asked == 1 ? dir_ / "missing" / "log.txt" : dir_ / "log.txt").string(); }, [] { return 100; });
    EXPECT_FALSE(sink.write("lost\n"));
    EXPECT_TRUE(sink.write("kept\n"));
    EXPECT_EQ(read_file(dir_ / "log.txt"), "kept\n");
}

// Each room a disk can have left: a record that does not fit is refused and leaves nothing of itself in the file,
// records reported written are all there whole, and a full disk does not leave a trail of new empty files.
TEST(CappedFileSinkFullDisk, ARecordThatDoesNotFitIsRefusedAndLeavesNoPartOfItself)
{
    std::string why;
    const auto disk = lyx::testing::FullDisk::make(&why);
    if (!disk) {
        GTEST_SKIP() << why;
    }
    const std::string record = std::string(1000, 'r') + "\n";
    // A record has 1001 bytes: no room takes none, 4096 bytes have place for 4 and 16384 for 16.
    // The 40 attempts therefore overrun each of them.
    for (const std::size_t room : { std::size_t { 0 }, std::size_t { 4096 }, std::size_t { 16384 } }) {
        SCOPED_TRACE(room);
        // entries() leaves out the filler, so this removes only the files of the round before;
        // drain() then removes the filler, and fill() starts from an empty disk.
        for (const auto& name : disk->entries()) {
            fs::remove(disk->dir() / name);
        }
        disk->drain();
        disk->fill(room);
        int opened = 0;
        // A capacity of 1 GiB is out of reach here, so no file closes for being full and each
        // refusal comes from the disk.
        lyx::CappedFileSink sink([&] { return (disk->dir() / ("part" + std::to_string(++opened) + ".txt")).string(); },
            [] { return std::uint64_t { 1 } << 30; });
        std::size_t written = 0;
        int refused = 0;
        for (int i = 0; i < 40; ++i) {
            if (sink.write(record)) {
                EXPECT_EQ(refused, 0) << "a record went in after one was refused on a disk that stayed full";
                ++written;
            } else {
                ++refused;
            }
        }
        EXPECT_GT(refused, 0);
        std::string all;
        for (const auto& name : disk->entries()) {
            all += lyx::testing::readFile(disk->dir() / name);
        }
        // The files joined together must equal the accepted records exactly. Half a record left
        // behind makes the text longer, and a lost one makes it shorter.
        EXPECT_EQ(all, [&] {
            std::string whole;
            for (std::size_t i = 0; i < written; ++i) {
                whole += record;
            }
            return whole;
        }());
        EXPECT_LE(disk->entries().size(), 1u) << "every refusal left a file";
        // Room again: the next record starts a file and goes in.
        disk->drain();
        EXPECT_TRUE(sink.write(record));
    }
}

TEST_F(SinkFolder, RollingFilesRollBeforeARecordWouldPassTheLimit)
{
    // After two records the file has 16 bytes, and a third would make 24, so it rolls before
    // record3, record5 and record7. The third roll pushes out the file with record1 and record2.
    auto sink = lyx::make_rolling_file_sink(dir_ / "Roll.txt", 20, 2);
    ASSERT_NE(sink, nullptr);
    for (const char* record :
        { "record1\n", "record2\n", "record3\n", "record4\n", "record5\n", "record6\n", "record7\n" }) {
        ASSERT_TRUE(sink->write(record));
    }
    sink->flush();
    // Two 8-byte records fit into 20 bytes, a third does not; the oldest rolled file is dropped.
    EXPECT_EQ(read_file(dir_ / "Roll.txt"), "record7\n");
    EXPECT_EQ(read_file(dir_ / "Roll.1.txt"), "record5\nrecord6\n");
    EXPECT_EQ(read_file(dir_ / "Roll.2.txt"), "record3\nrecord4\n");
    EXPECT_FALSE(fs::exists(dir_ / "Roll.3.txt"));
}

TEST(RollingFileSink, AFileThatCannotBeOpenedGivesNoSink)
{
    // make_rolling_log relies on this null to choose its silent logger.
    EXPECT_EQ(lyx::make_rolling_file_sink("/proc/no/such/place/log.txt", 1024, 1), nullptr);
}

TEST(RecordSink, HandsOnRecordsInTheLoggersPatternAndItsFlushes)
{
    auto recorder = std::make_shared<Recorder>();
    spdlog::logger log("records", lyx::make_record_sink(recorder));
    log.set_pattern("%l|%n|%v");
    log.info("hello {}", 7);
    log.warn("careful");
    log.flush();
    ASSERT_EQ(recorder->records.size(), 2u);
    EXPECT_EQ(recorder->records[0], "info|records|hello 7\n");
    EXPECT_EQ(recorder->records[1], "warning|records|careful\n");
    // A logger does not flush by level unless told to, so the warning adds nothing and the one
    // count comes from the explicit call.
    EXPECT_EQ(recorder->flushes, 1);
}
