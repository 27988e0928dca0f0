// The operator: defaults, identity signals, sections, edit mode and the run wrapper's events and texts.
#include "lyx/clock.h"
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_operator.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A tool whose run takes the given time on a driven clock and returns the given code.
class Tool : public KwoOperator {
public:
    // The wrapper measures with this clock, so durations are exact and no test has to sleep.
    lyx::ManualClock clock;
    lyx::Clock::duration takes {};
    long code = 0;
    bool throws = false;
    std::function<void()> during;

    Tool() { setClock(&clock); }
    long run() override
    {
        // The time passes before the callback and the throw, so a run that fails has also taken
        // its time.
        clock.advance(takes);
        // An empty std::function throws when called, which the wrapper would turn into a failed
        // run.
        if (during)
            during();
        if (throws)
            throw std::runtime_error("tool failed");
        return code;
    }
};

class Journal : public KwoSlotUnit {
public:
    Journal(std::string name, std::vector<std::string>& log)
        : name_(std::move(name))
        , log_(log)
    {
    }
    void func(ConnectionType, KwoVariantArray&) override { log_.push_back(name_); }

private:
    std::string name_;
    // A reference, so that several journals can write into one log and show the order between
    // events.
    std::vector<std::string>& log_;
};

std::string str(const KwoString& s)
{
    return s.toUtf8().constData();
}

} // namespace

TEST(Operator, NewOperatorDefaults)
{
    KwoOperator op;
    EXPECT_EQ(str(op.timespanInfo()), "not run");
    EXPECT_TRUE(op.errorInfo().isEmpty());
    EXPECT_TRUE(op.getStatus());
    EXPECT_TRUE(op.isValid());
    EXPECT_FALSE(op.breakPointEnabled());
    EXPECT_EQ(op.maxImageInput(), 1);
    EXPECT_TRUE(op.ImagePageVisible());
    EXPECT_EQ(op.getDebugEditModel(), 1);
    EXPECT_EQ(op.id().length(), 38);
    EXPECT_NE(KwoOperator().id(), op.id());
    // Without a section the name and id are null strings, not just empty ones.
    EXPECT_TRUE(op.secName().isNull());
    EXPECT_TRUE(op.secID().isNull());

    KwoEventEmiter* emiter = nullptr;
    op.getEventEmiter(&emiter);
    KwoStringArray names, descriptions;
    KwoBoolArray enabled;
    emiter->getSignals(names, descriptions, enabled);
    // Checked with ASSERT because the loop below indexes all three lists by the same position. The
    // order is that of registration.
    ASSERT_EQ(names.length(), 4);
    const char* expected[] = { "startRun", "finishRun", "statusOK", "statusNG" };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(str(names[i]), expected[i]);
        EXPECT_FALSE(enabled[i]);
    }
    EXPECT_EQ(str(descriptions[2]), "activate event when run status is OK!");

    KwoOperator3DFitDatumPlane* plane = nullptr;
    op.get3DFitPlaneProcessor(&plane);
    EXPECT_EQ(plane->getPointRangeSize(), 5);
    KwoOperatorROI* roi = nullptr;
    op.getROI(&roi);
    EXPECT_TRUE(op.ROIPageVisible());
    // Page visibility and the enabled state of the part are one setting. The pointer fetched
    // earlier sees the change, so it refers to the operator's own object; the filter and the
    // preprocessor behave alike.
    op.setROIPageVisible(false);
    EXPECT_FALSE(roi->enabled());
    KwoOperatorFilter* filter = nullptr;
    op.getFilter(&filter);
    EXPECT_TRUE(op.FilterPageVisible());
    op.setFilterPageVisible(false);
    EXPECT_FALSE(filter->enabled());
    KwoPreprocessor* chain = nullptr;
    op.getPreprocessor(&chain);
    op.setPreprocessorPageVisible(true);
    EXPECT_TRUE(chain->enabled());
    KwoResourceRefArray* resources = nullptr;
    op.getResourceReference(&resources);
    EXPECT_EQ(resources->length(), 0);

    // Hiding the image page and allowing no image input go together: the maximum falls from 1 to
    // 0.
    op.setImagePageVisible(false);
    EXPECT_EQ(op.maxImageInput(), 0);
    EXPECT_FALSE(op.ImagePageVisible());
}

TEST(Operator, NamesSectionsAndSignals)
{
    KwoOperator op;
    QSignalSpy named(op.getSignal(), &KwoOperatorPrivate::nameChanged);
    QSignalSpy sectionNamed(op.getSignal(), &KwoOperatorPrivate::secNameChanged);
    op.setName("a");
    // Setting the same name again emits nothing, so the count stays at 1. Parent and section name
    // follow the same rule below.
    op.setName("a");
    EXPECT_EQ(named.count(), 1);

    KwoSection section, other;
    EXPECT_EQ(section.id().length(), 38);
    EXPECT_NE(section.id(), other.id());
    KwoString given("given");
    EXPECT_EQ(KwoSection(given).id(), given);
    op.setParent(&section);
    op.setParent(&section);
    EXPECT_EQ(sectionNamed.count(), 1);
    QSignalSpy sectionOwn(section.signalObject(), &KwoSectionPrivate::nameChanged);
    // A rename reaches the operators of the section as well: their secNameChanged count goes from
    // 1, for the new parent, to 2.
    section.setName("line 1");
    section.setName("line 1");
    EXPECT_EQ(sectionOwn.count(), 1);
    EXPECT_EQ(sectionNamed.count(), 2);
    EXPECT_EQ(str(op.secName()), "line 1");
    EXPECT_EQ(op.secID(), section.id());

    // A section destroyed before its operators leaves them without one, not with a dangling one.
    auto brief = std::make_unique<KwoSection>();
    // The operator moves from the first section to one that is then destroyed, after which
    // parent() must be null.
    op.setParent(brief.get());
    brief.reset();
    EXPECT_EQ(op.parent(), nullptr);
    EXPECT_TRUE(op.secName().isNull());
}

TEST(Operator, EditModeKeepsCopiesOnlyWhileOn)
{
    KwoOperator op;
    KwoRangeImage image;
    KwoShape plane;
    // Outside edit mode the setters ignore what they are given, so both getters return null.
    op.setPreprocessorRangeImg(&image);
    op.setFitPlane(&plane);
    EXPECT_EQ(op.getPreprocessorRangeImg(), nullptr);
    EXPECT_EQ(op.getFitPlane(), nullptr);
    op.setEditMode(true);
    op.setPreprocessorRangeImg(&image);
    op.setFitPlane(&plane);
    EXPECT_NE(op.getPreprocessorRangeImg(), nullptr);
    EXPECT_NE(op.getFitPlane(), nullptr);
    // Leaving edit mode also drops what was kept, so a pointer obtained from these getters must
    // not be used after this call.
    op.setEditMode(false);
    EXPECT_EQ(op.getPreprocessorRangeImg(), nullptr);
    EXPECT_EQ(op.getFitPlane(), nullptr);
}

TEST(RunWrapper, EventOrderAndCodes)
{
    std::vector<std::string> log;
    Tool tool;
    KwoEventEmiter* emiter = nullptr;
    tool.getEventEmiter(&emiter);
    Journal start("startRun", log), finish("finishRun", log), ok("statusOK", log), ng("statusNG", log);
    // Each journal is connected to the event that bears its name, so the log reads as the sequence
    // of events.
    for (Journal* j : { &start, &finish, &ok, &ng }) {
        QString name = QString::fromStdString(j == &start ? "startRun"
                : j == &finish                            ? "finishRun"
                : j == &ok                                ? "statusOK"
                                                          : "statusNG");
        ASSERT_TRUE(emiter->d_ptr()->connect(name, j, KwoSignalUnit::DirectConnection));
    }
    // The slots are connected but silent. This run also leaves a duration text behind, which the
    // next run has to clear.
    EXPECT_EQ(tool.runTime(), 0);
    EXPECT_TRUE(log.empty()); // run events start disabled
    for (const char* e : { "startRun", "finishRun", "statusOK", "statusNG" })
        emiter->enableSignal(e, true);

    // Texts that a slot of startRun sees: both empty.
    std::string seenError = "unset", seenSpan = "unset";
    // Captured inside run, after startRun has fired. The preset "unset" tells an empty text from a
    // callback that never ran, and the empty result shows that runTime clears both texts before
    // calling the tool.
    tool.during = [&] {
        seenError = str(tool.errorInfo());
        seenSpan = str(tool.timespanInfo());
    };
    EXPECT_EQ(tool.runTime(), 0);
    EXPECT_EQ(log, (std::vector<std::string> { "startRun", "finishRun", "statusOK" }));
    EXPECT_EQ(seenError, "");
    EXPECT_EQ(seenSpan, "");
    log.clear();
    // A code other than 0 comes back from runTime unchanged, negative ones included. It selects
    // statusNG instead of statusOK, and finishRun is fired first in both cases.
    tool.code = 5;
    EXPECT_EQ(tool.runTime(), 5);
    EXPECT_EQ(log, (std::vector<std::string> { "startRun", "finishRun", "statusNG" }));
    EXPECT_TRUE(tool.getStatus()); // the wrapper leaves the status alone
    EXPECT_FALSE(tool.errorInfo().isEmpty());
    tool.code = -3;
    EXPECT_EQ(tool.runTime(), -3);

    // A tool that throws ends as a failed run instead of unwinding through the host.
    log.clear();
    tool.throws = true;
    // The exception is replaced by this fixed code. Because finishRun and statusNG still fire,
    // slots waiting for the end of a run are not left hanging.
    EXPECT_EQ(tool.runTime(), 11000013);
    EXPECT_EQ(log, (std::vector<std::string> { "startRun", "finishRun", "statusNG" }));
}

TEST(RunWrapper, DurationTextsAndTheRunTimeOutput)
{
    Tool tool;
    // Trailing zeros of the fraction are dropped but those of the whole part stay: 12500us reads
    // "12.5ms", 100ms keeps both zeros, and 1234567ns needs all six decimals.
    struct Case {
        lyx::Clock::duration takes;
        const char* text;
    } cases[] = {
        { 12500us, "12.5ms" },
        { 3ms, "3ms" },
        { 0ms, "0ms" },
        { 100ms, "100ms" },
        { 1234567ns, "1.234567ms" },
    };
    // One tool serves all cases, so each run must also replace the text of the one before.
    for (const auto& c : cases) {
        tool.takes = c.takes;
        tool.runTime();
        EXPECT_EQ(str(tool.timespanInfo()), c.text);
    }

    KwoVariable other(KwoVariable::Number, "other", "", &tool), runTime(KwoVariable::Number, "runTime", "", &tool);
    tool.outputs().push_back(other);
    // Pushed last because the wrapper looks at the last output. The entry in the list shares its
    // value with the local variable, so the result can be read from runTime itself.
    tool.outputs().push_back(runTime);
    // Marked invalid before the run, yet the value must be written and readable afterwards.
    runTime.setValid(false);
    tool.takes = 12500us;
    tool.runTime();
    KwoVariant v;
    ASSERT_TRUE(runTime.getValue(&v));
    double ms = 0;
    ASSERT_TRUE(v.toDouble(&ms));
    EXPECT_DOUBLE_EQ(ms, 12.5);

    // Only a last output named exactly "runTime" is written.
    KwoVariable wrongCase(KwoVariable::Number, "RunTime", "", &tool);
    // This output is now the last one and differs in case, so the 3ms run writes nothing and
    // runTime still holds 12.5 from the run before.
    tool.outputs().push_back(wrongCase);
    tool.takes = 3ms;
    tool.runTime();
    ASSERT_TRUE(runTime.getValue(&v));
    v.toDouble(&ms);
    EXPECT_DOUBLE_EQ(ms, 12.5);
}
