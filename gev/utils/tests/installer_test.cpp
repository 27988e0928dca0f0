// The driver installers with a recording command runner: steps, statuses, polling and the silent variant.
#include "driver_installer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using gev::install::CommandResult;
using Argv = std::vector<std::string>;

namespace {

// Records every argument vector; a program's exit status and output come from the test's table.
class RecordingRunner final : public gev::install::CommandRunner {
public:
    CommandResult run(const Argv& argv, bool capture_output) override
    {
        calls.push_back(argv);
        CommandResult r;
        r.exit_status = 0;
        const std::string program = argv.size() > 1 ? argv[1] : argv[0];
        if (auto it = status.find(program); it != status.end()) {
            r.exit_status = it->second;
        }
        if (capture_output && program == "mktemp") {
            r.output = mktemp_output;
        }
        return r;
    }
    std::vector<Argv> calls;
    std::map<std::string, int> status;
    std::string mktemp_output = "/tmp/gevfilter.Ab12Cd34\n";
};

// Returns at once and counts the sleeps, so polling costs no real time.
class CountingClock final : public lyx::Clock {
public:
    time_point now() const override { return time_point {} + slept; }
    bool sleep_for(duration d, std::stop_token) override
    {
        slept += d;
        ++sleeps;
        return true;
    }
    duration slept {};
    int sleeps = 0;
};

// A scratch folder with an archive file in it, removed at the end.
struct ArchiveFolder {
    ArchiveFolder()
    {
        fs::create_directories(dir / "dir with blank");
        std::ofstream(dir / "dir with blank" / "gevfilter.tar") << "archive";
        std::ofstream(dir / "--to-command=x") << "archive";
    }
    ~ArchiveFolder() { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    fs::path dir = fs::temp_directory_path() / ("gevarch_" + std::to_string(::getpid()));
};

struct Installer {
    RecordingRunner runner;
    CountingClock clock;
    std::ostringstream out;
    int presence_checks = 0;
    int present_after = -1; // number of checks after which the service appears; -1 never
    gev::install::InstallContext context { runner,
        [this] {
            ++presence_checks;
            return present_after >= 0 && presence_checks > present_after;
        },
        clock, out };
};

const Argv kMktemp = { "sudo", "mktemp", "-d", "/tmp/gevfilter.XXXXXXXX" };
const std::string kWork = "/tmp/gevfilter.Ab12Cd34";

TEST(UtilityInstaller, PresentDriverRunsNothing)
{
    Installer i;
    i.present_after = 0;
    EXPECT_EQ(gev::install::install_utility_driver("gevfilter.tar", i.context), 1);
    EXPECT_TRUE(i.runner.calls.empty());
    EXPECT_EQ(i.out.str(), "");
}

TEST(UtilityInstaller, StepsRunAsArgumentVectorsIntoARootOwnedFolder)
{
    Installer i;
    ArchiveFolder folder;
    const std::string archive = folder.path("dir with blank/gevfilter.tar");
    i.present_after = 3; // absent at the first check and two polls
    EXPECT_EQ(gev::install::install_utility_driver(archive, i.context), 0);
    const std::vector<Argv> expected = {
        kMktemp,
        { "sudo", "tar", "-xvf", archive, "-C", kWork },
        { "sudo", "chown", "-R", "root:root", kWork + "/gevfilter.kext/" },
        { "sudo", kWork + "/gevfilter.kext/gevfilter", "--daemon" },
    };
    EXPECT_EQ(i.runner.calls, expected);
    EXPECT_EQ(i.clock.sleeps, 2);
    EXPECT_EQ(i.out.str(), "gevfilter installed success.\n");
}

TEST(UtilityInstaller, NotSeenAfterThirtyPolls)
{
    ArchiveFolder folder;
    Installer i;
    EXPECT_EQ(gev::install::install_utility_driver(folder.path("dir with blank/gevfilter.tar"), i.context), -2);
    EXPECT_EQ(i.presence_checks, 31);
    EXPECT_EQ(i.clock.slept, std::chrono::milliseconds(3000));
    EXPECT_EQ(i.out.str(), "gevfilter installed error.\n");
}

TEST(UtilityInstaller, AFailedStepStopsAndRemovesTheWorkFolder)
{
    ArchiveFolder folder;
    const std::string service = kWork + "/gevfilter.kext/gevfilter";
    for (const char* failing : { "tar", "chown", service.c_str() }) {
        Installer i;
        i.runner.status[failing] = 2;
        EXPECT_EQ(gev::install::install_utility_driver(folder.path("dir with blank/gevfilter.tar"), i.context), -3)
            << failing;
        ASSERT_FALSE(i.runner.calls.empty());
        EXPECT_EQ(i.runner.calls.back(), (Argv { "sudo", "rm", "-R", "--", kWork })) << failing;
        EXPECT_EQ(i.runner.calls[i.runner.calls.size() - 2][1], failing);
        EXPECT_EQ(i.clock.sleeps, 0) << failing;
        EXPECT_EQ(i.out.str(), "gevfilter installed error.\n");
    }
}

TEST(UtilityInstaller, AMissingArchiveStartsNoProgram)
{
    Installer i;
    EXPECT_EQ(gev::install::install_utility_driver("/nonexistent/gevfilter.tar", i.context), -3);
    EXPECT_TRUE(i.runner.calls.empty());
    EXPECT_EQ(i.out.str(), "gevfilter installed error.\n");
}

TEST(UtilityInstaller, AnUnexpectedWorkFolderIsNeverUsed)
{
    ArchiveFolder folder;
    const std::string archive = folder.path("dir with blank/gevfilter.tar");
    for (const char* output : { "", "/home/user/gevfilter.x\n", "/tmp/gevfilter.\n", "/tmp/gevfilter.a/../..\n" }) {
        Installer i;
        i.runner.mktemp_output = output;
        EXPECT_EQ(gev::install::install_utility_driver(archive, i.context), -3) << output;
        EXPECT_EQ(i.runner.calls, std::vector<Argv> { kMktemp }) << output;
    }
    Installer refused;
    refused.runner.status["mktemp"] = 1;
    EXPECT_EQ(gev::install::install_utility_driver(archive, refused.context), -3);
    EXPECT_EQ(refused.runner.calls.size(), 1u);
}

TEST(UtilityInstaller, AnArchiveNamedLikeAnOptionStaysAFileName)
{
    ArchiveFolder folder;
    const fs::path cwd = fs::current_path();
    fs::current_path(folder.dir);
    Installer i;
    i.present_after = 1;
    EXPECT_EQ(gev::install::install_utility_driver("--to-command=x", i.context), 0);
    fs::current_path(cwd);
    ASSERT_GE(i.runner.calls.size(), 2u);
    EXPECT_EQ(i.runner.calls[1][3], "./--to-command=x");
}

class ProducerInstaller : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("gevinst_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ProducerInstaller, RunsOnlyWithAnArchiveAndWithoutTheService)
{
    const std::string moddir = dir.string() + "/";
    Installer missing;
    gev::install::install_producer_driver(moddir, missing.context);
    EXPECT_TRUE(missing.runner.calls.empty());

    std::ofstream(dir / "gevfilter.tar") << "archive";
    Installer present;
    present.present_after = 0;
    gev::install::install_producer_driver(moddir, present.context);
    EXPECT_TRUE(present.runner.calls.empty());

    for (int open = 0; open < 2; ++open) { // every opening asks again while the service is absent
        Installer absent;
        gev::install::install_producer_driver(moddir, absent.context);
        ASSERT_EQ(absent.runner.calls.size(), 4u);
        EXPECT_EQ(absent.runner.calls[1], (Argv { "sudo", "tar", "-xvf", moddir + "gevfilter.tar", "-C", kWork }));
        EXPECT_EQ(absent.out.str(), "");
        EXPECT_EQ(absent.clock.sleeps, 0);
    }
}

TEST(SpawnRunner, ReportsExitStatusAndCapturedOutput)
{
    gev::install::SpawnRunner runner;
    EXPECT_EQ(runner.run({ "true" }, false).exit_status, 0);
    EXPECT_EQ(runner.run({ "false" }, false).exit_status, 1);
    const CommandResult echoed = runner.run({ "echo", "a;b", "$HOME" }, true);
    EXPECT_EQ(echoed.exit_status, 0);
    EXPECT_EQ(echoed.output, "a;b $HOME\n"); // no shell: nothing is expanded
    EXPECT_EQ(runner.run({ "/nonexistent/program" }, false).exit_status, -1);
    EXPECT_EQ(runner.run({}, false).exit_status, -1);
}

} // namespace
