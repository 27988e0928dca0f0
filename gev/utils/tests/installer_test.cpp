// The driver installers with a recording command runner: steps, statuses, polling and the silent variant.
#include "driver_installer.h"
#include "install_fixture.h"
#include "service_presence.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <lyx/iokit.h>
#include <map>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace gev::install::test;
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
        if (capture_output && program == "/bin/mktemp") {
            r.output = mktemp_output;
        }
        return r;
    }
    std::vector<Argv> calls;
    std::map<std::string, int> status;
    std::string mktemp_output = "/run/gevfilter.Ab12Cd34\n";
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

// A folder only root may write with the service's archive in it, removed at the end; tests skip where it cannot be had.
struct ArchiveFolder {
    ArchiveFolder()
    {
        dir = make_root_only_folder();
        if (!dir.empty()) {
            write_file(dir / "gevfilter.tar", service_archive("exit 0\n"));
        }
    }
    ~ArchiveFolder()
    {
        if (!dir.empty()) {
            fs::remove_all(dir);
        }
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

#define NEED_ROOT_ONLY_FOLDER(folder)                                                                                  \
    if ((folder).dir.empty()) {                                                                                        \
        GTEST_SKIP() << "needs root and a /run that only root may write";                                              \
    }

struct Installer {
    explicit Installer(const ArchiveFolder& folder)
        : Installer()
    {
        context.own_folders = { folder.dir.string() };
    }
    Installer() { context.err = &err; }
    RecordingRunner runner;
    CountingClock clock;
    std::ostringstream out, err;
    int presence_checks = 0;
    int present_after = -1; // number of checks after which the service appears; -1 never
    gev::install::InstallContext context { runner,
        [this] {
            ++presence_checks;
            return present_after >= 0 && presence_checks > present_after;
        },
        clock, out };
};

const std::string kWork = "/run/gevfilter.Ab12Cd34";
const Argv kMktemp = { "/usr/bin/sudo", "/bin/mktemp", "-d", "/run/gevfilter.XXXXXXXX" };
const Argv kRemove = { "/usr/bin/sudo", "/bin/rm", "-rf", "--", kWork };

TEST(UtilityInstaller, PresentDriverRunsNothing)
{
    Installer i;
    i.present_after = 0;
    EXPECT_EQ(gev::install::install_utility_driver("gevfilter.tar", i.context), 1);
    EXPECT_TRUE(i.runner.calls.empty());
    EXPECT_EQ(i.out.str(), "");
}

TEST(UtilityInstaller, StepsRunByAbsolutePathsIntoARootOnlyFolderWhichGoesAfterwards)
{
    ArchiveFolder folder;
    NEED_ROOT_ONLY_FOLDER(folder);
    Installer i(folder);
    const std::string archive = folder.path("gevfilter.tar");
    i.present_after = 3; // absent at the first check and two polls
    EXPECT_EQ(gev::install::install_utility_driver("gevfilter.tar", i.context), 0);
    const std::vector<Argv> expected = {
        kMktemp,
        { "/usr/bin/sudo", "/bin/tar", "-x", "--no-same-owner", "--no-same-permissions", "-f", archive, "-C", kWork },
        { "/usr/bin/sudo", "/bin/chown", "-R", "-P", "root:root", kWork + "/gevfilter.kext" },
        { "/usr/bin/sudo", kWork + "/gevfilter.kext/gevfilter", "--daemon" },
        kRemove,
    };
    EXPECT_EQ(i.runner.calls, expected);
    EXPECT_EQ(i.clock.sleeps, 2);
    EXPECT_EQ(i.out.str(), "gevfilter installed success.\n");
    EXPECT_EQ(i.err.str(), "");
    // A path into the own folder is the same archive; an archive named like an option stays a file name.
    write_file(folder.dir / "--to-command=x", service_archive("exit 0\n"));
    for (const std::string& asked : { archive, folder.path("--to-command=x") }) {
        Installer again(folder);
        again.present_after = 1;
        EXPECT_EQ(gev::install::install_utility_driver(asked, again.context), 0) << asked;
        ASSERT_GE(again.runner.calls.size(), 2u);
        EXPECT_EQ(again.runner.calls[1][6], asked);
    }
}

TEST(UtilityInstaller, NotSeenAfterThirtyPolls)
{
    ArchiveFolder folder;
    NEED_ROOT_ONLY_FOLDER(folder);
    Installer i(folder);
    EXPECT_EQ(gev::install::install_utility_driver("gevfilter.tar", i.context), -2);
    EXPECT_EQ(i.presence_checks, 31);
    EXPECT_EQ(i.clock.slept, std::chrono::milliseconds(3000));
    EXPECT_EQ(i.out.str(), "gevfilter installed error.\n");
}

TEST(UtilityInstaller, AFailedStepStopsAndRemovesTheWorkFolder)
{
    ArchiveFolder folder;
    NEED_ROOT_ONLY_FOLDER(folder);
    const std::string service = kWork + "/gevfilter.kext/gevfilter";
    for (const char* failing : { "/bin/tar", "/bin/chown", service.c_str() }) {
        Installer i(folder);
        i.runner.status[failing] = 2;
        EXPECT_EQ(gev::install::install_utility_driver("gevfilter.tar", i.context), -3) << failing;
        ASSERT_GE(i.runner.calls.size(), 2u);
        EXPECT_EQ(i.runner.calls.back(), kRemove) << failing;
        EXPECT_EQ(i.runner.calls[i.runner.calls.size() - 2][1], failing);
        EXPECT_EQ(i.clock.sleeps, 0) << failing;
        EXPECT_EQ(i.out.str(), "gevfilter installed error.\n");
        EXPECT_NE(i.err.str(), "") << failing;
    }
    // A start that lost the race to another one finds that one's service: nothing is wrong.
    Installer lost(folder);
    lost.runner.status[service] = 1;
    lost.present_after = 1;
    EXPECT_EQ(gev::install::install_utility_driver("gevfilter.tar", lost.context), 1);
    EXPECT_EQ(lost.out.str(), "");
}

TEST(UtilityInstaller, AMissingArchiveStartsNoProgram)
{
    ArchiveFolder folder;
    NEED_ROOT_ONLY_FOLDER(folder);
    for (const char* asked : { "/nonexistent/gevfilter.tar", "missing.tar", "", ".." }) {
        Installer i(folder);
        EXPECT_EQ(gev::install::install_utility_driver(asked, i.context), -3) << asked;
        EXPECT_TRUE(i.runner.calls.empty()) << asked;
        EXPECT_EQ(i.out.str(), "gevfilter installed error.\n");
        EXPECT_NE(i.err.str().find("gevfilter not installed: "), std::string::npos) << i.err.str();
    }
}

TEST(UtilityInstaller, AnUnexpectedWorkFolderIsNeverUsed)
{
    ArchiveFolder folder;
    NEED_ROOT_ONLY_FOLDER(folder);
    for (const char* output :
        { "", "/home/user/gevfilter.x\n", "/run/gevfilter.\n", "/run/gevfilter.a/../..\n", "/run/gevfilter...\n" }) {
        Installer i(folder);
        i.runner.mktemp_output = output;
        EXPECT_EQ(gev::install::install_utility_driver("gevfilter.tar", i.context), -3) << output;
        EXPECT_EQ(i.runner.calls, std::vector<Argv> { kMktemp }) << output;
    }
    Installer refused(folder);
    refused.runner.status["/bin/mktemp"] = 1;
    EXPECT_EQ(gev::install::install_utility_driver("gevfilter.tar", refused.context), -3);
    EXPECT_EQ(refused.runner.calls.size(), 1u);
}

TEST(ProducerInstaller, RunsOnlyWithAnArchiveAndWithoutTheService)
{
    ArchiveFolder folder;
    NEED_ROOT_ONLY_FOLDER(folder);
    Installer missing;
    missing.context.own_folders = { "/nonexistent" };
    gev::install::install_producer_driver(missing.context);
    EXPECT_TRUE(missing.runner.calls.empty());
    EXPECT_EQ(missing.err.str(), ""); // no archive beside the producer: nothing to say

    Installer present(folder);
    present.present_after = 0;
    gev::install::install_producer_driver(present.context);
    EXPECT_TRUE(present.runner.calls.empty());

    for (int open = 0; open < 2; ++open) { // every opening asks again while the service is absent
        Installer absent(folder);
        gev::install::install_producer_driver(absent.context);
        ASSERT_EQ(absent.runner.calls.size(), 5u);
        EXPECT_EQ(absent.runner.calls[1][6], folder.path("gevfilter.tar"));
        EXPECT_EQ(absent.out.str(), "");
        EXPECT_EQ(absent.clock.sleeps, 0);
    }
}

TEST(SpawnRunner, RunsAbsolutePathsInSlashWithACleanEnvironmentAndNothingOnOurOutput)
{
    gev::install::SpawnRunner runner;
    EXPECT_EQ(runner.run({ "/bin/true" }, false).exit_status, 0);
    EXPECT_EQ(runner.run({ "/bin/false" }, false).exit_status, 1);
    const CommandResult echoed = runner.run({ "/bin/echo", "a;b", "$HOME" }, true);
    EXPECT_EQ(echoed.exit_status, 0);
    EXPECT_EQ(echoed.output, "a;b $HOME\n"); // no shell: nothing is expanded
    EXPECT_EQ(runner.run({ "/nonexistent/program" }, false).exit_status, -1);
    EXPECT_EQ(runner.run({}, false).exit_status, -1);
    // Nothing is looked up in the caller's PATH or working folder.
    for (const char* relative : { "true", "./true", "bin/true" }) {
        EXPECT_EQ(runner.run({ relative }, false).exit_status, -1) << relative;
    }
    ::setenv("GEVINSTALL_LEAK", "1", 1);
    const CommandResult env = runner.run({ "/usr/bin/env" }, true);
    ::unsetenv("GEVINSTALL_LEAK");
    EXPECT_EQ(env.output, std::string(gev::install::kCleanPath) + "\nLC_ALL=C\n");
    EXPECT_EQ(runner.run({ "/bin/pwd" }, true).output, "/\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(runner.run({ "/bin/echo", "noise" }, false).exit_status, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Root runs the installers where another user (uid 65534) could place files: in a folder anyone may write, through an
// archive or folder of that user's, or through an archive of links and climbing names. The stand-in sudo runs what a
// NOPASSWD rule would; neither it nor the other user's program may run, and one line says why.
class PlacedFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        own = make_root_only_folder();
        if (own.empty()) {
            GTEST_SKIP() << "needs root and a /run that only root may write";
        }
        shared = make_shared_folder();
        ASSERT_FALSE(shared.empty());
        sudo = make_stand_in_sudo(own);
        marker = shared / "pwned";
        // The other user's archive: its "service" leaves the marker behind.
        evil = service_archive("touch " + marker.string() + "\n");
    }
    void TearDown() override
    {
        if (!own.empty()) {
            fs::remove_all(own);
        }
        if (!shared.empty()) {
            fs::remove_all(shared);
        }
    }
    // A file or folder of the other user's.
    void theirs(const fs::path& path, unsigned mode) const
    {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        ::chmod(path.c_str(), mode);
    }
    // Installs as root from `cwd` with the own folders given; the sudo log must stay empty.
    void expect_refused(const std::string& what, const std::string& asked, std::vector<std::string> own_folders,
        const fs::path& cwd, bool producer = false, bool says = true)
    {
        gev::install::SpawnRunner runner;
        std::ostringstream out, err;
        gev::install::InstallContext context { runner, [] { return false; }, lyx::Clock::steady(), out,
            std::move(own_folders), &err };
        context.sudo = sudo.string();
        context.work_parent = own.string();
        const fs::path back = fs::current_path();
        fs::current_path(cwd);
        if (producer) {
            gev::install::install_producer_driver(context);
        } else {
            EXPECT_EQ(gev::install::install_utility_driver(asked, context), -3) << what;
        }
        fs::current_path(back);
        EXPECT_FALSE(fs::exists(own / "sudo.log")) << what << ": sudo ran " << read_file(own / "sudo.log");
        fs::remove(own / "sudo.log");
        EXPECT_FALSE(fs::exists(marker)) << what;
        const std::string said = err.str();
        if (!says) {
            EXPECT_EQ(said, "") << what; // no archive beside the producer: nothing to install, nothing to say
            return;
        }
        EXPECT_EQ(said.rfind("gevfilter not installed: ", 0), 0u) << what << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << what << ": " << said;
    }

    fs::path own, shared, sudo, marker;
    std::string evil;
};

TEST_F(PlacedFiles, NothingAnotherUserPlacesRunsAsRoot)
{
    // In the working folder (root runs the console there) and named by path.
    write_file(shared / "gevfilter.tar", evil);
    theirs(shared / "gevfilter.tar", 0644);
    const fs::path lib = own / "lib";
    fs::create_directory(lib);
    ::chmod(lib.c_str(), 0755);
    expect_refused("archive in the working folder", "gevfilter.tar", { lib.string() }, shared);
    expect_refused("archive in the working folder, producer", "", { lib.string() }, shared, true, false);
    expect_refused(
        "archive by a path outside the own folders", (shared / "gevfilter.tar").string(), { lib.string() }, shared);
    expect_refused("relative path to the working folder", "./gevfilter.tar", { lib.string() }, shared);
    // The program or library itself lies in a folder others may write.
    expect_refused("own folder writable by all", "gevfilter.tar", { shared.string() }, "/");
    expect_refused("own folder writable by all, producer", "", { shared.string() }, "/", true);
    // In an own folder that only looks like root's.
    const fs::path inner = shared / "root_inner";
    fs::create_directory(inner);
    ::chmod(inner.c_str(), 0755);
    write_file(inner / "gevfilter.tar", evil);
    expect_refused("root's folder inside a shared one", "gevfilter.tar", { inner.string() }, "/");
    // An archive of the other user's, or writable by others, in the own folder.
    write_file(lib / "gevfilter.tar", evil);
    theirs(lib / "gevfilter.tar", 0644);
    expect_refused("archive owned by another user", "gevfilter.tar", { lib.string() }, "/");
    ASSERT_EQ(::chown((lib / "gevfilter.tar").c_str(), 0, 0), 0);
    for (unsigned mode : { 0666u, 0664u }) {
        ::chmod((lib / "gevfilter.tar").c_str(), mode);
        expect_refused("archive writable by group or others", "gevfilter.tar", { lib.string() }, "/");
    }
    fs::remove(lib / "gevfilter.tar");
    // A link in the own folder to the other user's archive.
    fs::create_symlink(shared / "gevfilter.tar", lib / "gevfilter.tar");
    expect_refused("link to another user's archive", "gevfilter.tar", { lib.string() }, "/");
    fs::remove(lib / "gevfilter.tar");
    // A folder of the other user's on the way.
    const fs::path sub = own / "sub";
    fs::create_directories(sub / "lib");
    ::chmod((sub / "lib").c_str(), 0755);
    theirs(sub, 0755);
    write_file(sub / "lib" / "gevfilter.tar", evil);
    expect_refused("folder above owned by another user", "gevfilter.tar", { (sub / "lib").string() }, "/");
}

TEST_F(PlacedFiles, AnArchiveOfLinksOrClimbingNamesIsNotUnpacked)
{
    const fs::path lib = own / "lib";
    fs::create_directory(lib);
    ::chmod(lib.c_str(), 0755);
    const TarMember program { "gevfilter.kext/gevfilter", '0', "#!/bin/sh\ntouch " + marker.string() + "\n" };
    const std::vector<std::pair<std::string, std::vector<TarMember>>> cases = {
        { "folder as a link to another user's", { { "gevfilter.kext", '2', "", shared.string() }, program } },
        { "program as a link", { { "gevfilter.kext/", '5' }, { "gevfilter.kext/gevfilter", '2', "", "/bin/sh" } } },
        { "hard link", { { "gevfilter.kext/", '5' }, program, { "gevfilter.kext/x", '1', "", "/etc/shadow" } } },
        { "absolute name", { program, { "/etc/cron.d/gev", '0', "* * * * * root touch /pwned\n" } } },
        { "climbing name", { program, { "gevfilter.kext/../../x", '0', "x" } } },
        { "climbing folder", { { "../", '5' }, program } },
        { "device", { program, { "gevfilter.kext/mem", '3' } } },
        { "long name header", { { "././@LongLink", 'L', "../../etc/passwd" }, program } },
        { "extended header", { { "PaxHeader", 'x', "30 path=../../../../etc/passwd\n" }, program } },
        { "no service program", { { "gevfilter.kext/", '5' }, { "gevfilter.kext/other", '0', "x" } } },
    };
    for (const auto& [what, members] : cases) {
        write_file(lib / "gevfilter.tar", tar_archive(members));
        expect_refused(what, "gevfilter.tar", { lib.string() }, "/");
    }
    write_file(lib / "gevfilter.tar", tar_archive({ program }).substr(0, 700));
    expect_refused("cut archive", "gevfilter.tar", { lib.string() }, "/");
    write_file(lib / "gevfilter.tar", std::string(2048, 'x'));
    expect_refused("not an archive", "gevfilter.tar", { lib.string() }, "/");
}

// The sound case end to end: root's archive in root's folder; the service starts as root in "/", from a folder that
// only root may write and that is gone once the service runs, with nothing on the consumer's output.
TEST_F(PlacedFiles, TheServiceStartsFromARootOnlyFolderThatGoesAfterwards)
{
    const fs::path lib = own / "lib", work = own / "work", ran = own / "service.ran";
    fs::create_directories(lib);
    fs::create_directories(work);
    ::chmod(lib.c_str(), 0755);
    ::chmod(work.c_str(), 0755);
    write_file(lib / "gevfilter.tar",
        service_archive("echo \"uid=$(id -u) cwd=$(pwd) args=$* from=$(dirname $0)\" > " + ran.string()
            + "\necho noise\nstat -c %a:%U $(dirname $(dirname $0)) >> " + ran.string() + "\n"));
    gev::install::SpawnRunner runner;
    std::ostringstream out, err;
    int checks = 0;
    gev::install::InstallContext context { runner, [&] { return ++checks > 1; }, lyx::Clock::steady(), out,
        { lib.string() }, &err };
    context.sudo = sudo.string();
    context.work_parent = work.string();
    ::setenv("GEVINSTALL_LEAK", "1", 1);
    testing::internal::CaptureStdout();
    const int result = gev::install::install_utility_driver("gevfilter.tar", context);
    const std::string consumer_output = testing::internal::GetCapturedStdout();
    ::unsetenv("GEVINSTALL_LEAK");
    EXPECT_EQ(result, 0) << err.str();
    EXPECT_EQ(consumer_output, "");
    EXPECT_EQ(out.str(), "gevfilter installed success.\n");
    const std::string line = read_file(ran);
    EXPECT_EQ(line.rfind("uid=0 cwd=/ args=--daemon from=" + work.string() + "/gevfilter.", 0), 0u) << line;
    EXPECT_NE(line.find("\n700:root\n"), std::string::npos) << line; // the unpacked folder: root's alone
    EXPECT_TRUE(fs::is_empty(work)); // removed once the service ran
    const std::string env = read_file(own / "sudo.env");
    EXPECT_EQ(env.find("GEVINSTALL_LEAK"), std::string::npos) << env;
    EXPECT_NE(env.find(gev::install::kCleanPath), std::string::npos) << env;
    const std::string log = read_file(own / "sudo.log");
    EXPECT_EQ(log.find(" -v"), std::string::npos) << log; // no listing of the archive
}

} // namespace

namespace {

// The presence test asks the lock beside the socket and opens no connection; a socket that refuses this user still
// counts as a service that is there, so no sudo runs for it and one line says why the frames come without it.
TEST(ServicePresence, TheLockOrAnAnswerCountsAndARefusalToo)
{
    const fs::path dir = make_root_only_folder();
    if (dir.empty()) {
        GTEST_SKIP() << "needs root and a /run that only root may write";
    }
    const std::string socket = (dir / "LyxGevService.sock").string();
    using gev::install::service_presence;
    EXPECT_FALSE(service_presence(socket).present); // nothing there
    const auto bound_socket = [&](bool listening) {
        lyx::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        sockaddr_un where {};
        where.sun_family = AF_UNIX;
        std::strncpy(where.sun_path, socket.c_str(), sizeof where.sun_path - 1);
        EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
        if (listening) {
            EXPECT_EQ(::listen(fd.get(), 4), 0);
        }
        return fd;
    };
    bound_socket(true).reset();
    EXPECT_FALSE(service_presence(socket).present); // a socket left by a service that ended
    fs::remove(socket);
    {
        lyx::UniqueFd listener = bound_socket(true); // a service without the lock
        EXPECT_TRUE(service_presence(socket).present);
        EXPECT_FALSE(service_presence(socket).refused);
    }
    fs::remove(socket);
    lyx::UniqueFd listener = bound_socket(true);
    ::chmod(socket.c_str(), 0660);
    std::string why;
    lyx::UniqueFd lock = gev::install::take_service_lock(socket, &why);
    ASSERT_TRUE(lock) << why;
    EXPECT_FALSE(gev::install::take_service_lock(socket, &why)); // one holder at a time, threads and processes alike
    EXPECT_NE(why.find("held"), std::string::npos) << why;
    EXPECT_TRUE(service_presence(socket).present);
    EXPECT_FALSE(service_presence(socket).refused);

    // Another user, not in the socket's group: the service is there but refuses it. Its installer runs no sudo.
    const fs::path sudo = make_stand_in_sudo(dir);
    write_file(dir / "gevfilter.tar", service_archive("exit 0\n"));
    lyx::iokit::set_service_socket_dir(dir.string());
    const int nobody = run_as_nobody([&] {
        const gev::install::Presence p = service_presence(socket);
        std::ostringstream said;
        gev::install::SpawnRunner runner;
        std::ostringstream out;
        gev::install::InstallContext context { runner,
            [&] { return gev::install::service_present_or_say("LyxGevService", said); }, lyx::Clock::steady(), out,
            { dir.string() }, &said };
        context.sudo = sudo.string();
        for (int open = 0; open < 3; ++open) {
            gev::install::install_producer_driver(context);
        }
        const std::string lines = said.str();
        const bool one_line = std::count(lines.begin(), lines.end(), '\n') == 1
            && lines.find("does not admit this user") != std::string::npos;
        return p.present && p.refused && one_line ? 0 : 1;
    });
    lyx::iokit::set_service_socket_dir("");
    EXPECT_EQ(nobody, 0);
    EXPECT_FALSE(fs::exists(dir / "sudo.log")) << read_file(dir / "sudo.log");
    lock.reset();
    listener.reset();
    fs::remove_all(dir);
}

} // namespace
