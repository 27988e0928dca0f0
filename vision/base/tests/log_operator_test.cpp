// The process-wide log operator: filtering by level and class, line format, generators, many writers.
#include "visionbasics/kwo_log_operator.h"

#include <QSignalSpy>
#include <QString>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// The process-wide operator back to its start: disabled, no prefixes, empty masks.
class LogOperatorTest : public ::testing::Test {
protected:
    // Reset runs on both sides of a test, since settings left in the process-wide operator would
    // otherwise carry over into whichever test comes next.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        // A static function cannot use the member of the same name, so it fetches the operator
        // itself.
        KwoLogOperator* op = KwoLogGeneratorPrivate::getOperator();
        op->setEnabled(false);
        op->enableTimeStamp(false);
        op->enableThreadID(false);
        op->setLevelOutputMask({});
        op->setClassOutputMask({});
    }
    KwoLogOperator* op = KwoLogGeneratorPrivate::getOperator();
};

} // namespace

TEST_F(LogOperatorTest, FiltersByLevelAndClass)
{
    QSignalSpy spy(op, &KwoLogOperator::createRecord);
    KwoLogGenerator log;
    log.writeInfo(1, 3, "A", "B");
    op->setEnabled(true);
    // Three gates must all be open: the operator, the level and the class. Enabling the operator
    // alone lets nothing through.
    log.writeInfo(1, 3, "A", "B"); // no level or class enabled yet
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(op->isLevelOutputEnabled(KwoLogOperator::Info));
    EXPECT_FALSE(op->isClassOutputEnabled(3));

    op->enableLevelOutput(KwoLogOperator::Info, true);
    op->enableClassOutput(3, true);
    log.writeInfo(1, 3, "A", "B");
    // Class 4 was not enabled, so just one of these two lines is recorded.
    log.writeInfo(1, 4, "A", "B");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 1);
    EXPECT_EQ(spy[0][1].toString(), QStringLiteral("Info: A B"));

    op->enableClassOutput(3, false);
    log.writeInfo(1, 3, "A", "B");
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(LogOperatorTest, LineFormats)
{
    QSignalSpy spy(op, &KwoLogOperator::createRecord);
    op->setEnabled(true);
    // Level 5 is accepted by the mask although it has no name; its line then starts with the space
    // that follows the name, " A B".
    op->setLevelOutputMask(
        { { KwoLogOperator::Warning, true }, { static_cast<KwoLogOperator::MessageLevel>(5), true } });
    op->enableClassOutput(0, true);
    QMap<KwoLogOperator::MessageLevel, bool> mask;
    op->getLevelOutputMask(mask);
    EXPECT_EQ(mask.size(), 2);

    // The empty first text keeps its separator, which gives two spaces before "B".
    op->writeInfo(2, 0, "", "B");
    op->writeInfo(5, 0, "A", "B");
    op->enableTimeStamp(true);
    op->writeInfo(2, 0, "A", "B");
    // Switched off again so that the thread id is checked as the only prefix.
    op->enableTimeStamp(false);
    op->enableThreadID(true);
    op->writeInfo(2, 0, "A", "B");
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy[0][1].toString(), QStringLiteral("Warnning:  B"));
    EXPECT_EQ(spy[1][1].toString(), QStringLiteral(" A B"));
    EXPECT_TRUE(QRegExp(R"(\[\d\d:\d\d:\d\d\.\d\d\d\]Warnning: A B)").exactMatch(spy[2][1].toString()))
        << spy[2][1].toString().toStdString();
    EXPECT_TRUE(QRegExp(R"(\(-?\d+\)Warnning: A B)").exactMatch(spy[3][1].toString()))
        << spy[3][1].toString().toStdString();
}

TEST_F(LogOperatorTest, ManyWritersAndAReceiverThatCallsBack)
{
    op->setEnabled(true);
    op->enableLevelOutput(KwoLogOperator::Info, true);
    op->enableClassOutput(1, true);
    // Atomic because the receiver runs on four writer threads at once.
    std::atomic<int> lines { 0 };
    // Called on each writer's thread, outside the operator's lock: it may change the masks.
    QObject::connect(
        op, &KwoLogOperator::createRecord, op,
        [&](int, QString) {
            // The writers use class 1, so toggling class 2 changes the mask during the writes
            // without losing any of the 4 x 250 = 1000 lines.
            ++lines;
            op->enableClassOutput(2, lines % 2 == 0);
        },
        Qt::DirectConnection);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([] {
            KwoLogGenerator log;
            for (int i = 0; i < 250; ++i)
                log.writeInfo(1, 1, "A", "B");
        });
    for (auto& w : writers)
        w.join();
    EXPECT_EQ(lines.load(), 1000);
    // The lambda holds a reference to the local counter and the operator outlives this test, so a
    // connection left in place would write to a dead variable in later tests.
    QObject::disconnect(op, &KwoLogOperator::createRecord, op, nullptr);
}
