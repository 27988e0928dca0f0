// The install steps as one table of argument vectors, run through sudo with every status checked.
#include "driver_installer.h"

#include "archive_members.h"
#include "trusted_path.h"

namespace gev::install {

namespace {

// Brings the service up from an archive unless it is already present. Both entry points find and
// check the archive, then share the same sequence: check its members, unpack into a fresh folder,
// start the program and remove the folder. One entry point then polls for the service and returns
// a result code, while the other returns nothing and does not wait. Commands, the clock and the
// presence test come from the context, so the sequence itself holds no state between calls.
constexpr int kPolls = 30;
constexpr auto kPollPeriod = std::chrono::milliseconds(100);

// A work folder made by `mktemp -d` under `parent`: one plain name directly below it.
bool plausible_work_dir(const std::string& dir, const std::string& parent)
{
    // The name is later passed to rm -rf under sudo, so it must match closely. With parent "/run",
    // "/run/gevfilter.ab12" passes, but "/run/gevfilter." and "/run/gevfilter.a/b" do not.
    const std::string prefix = parent + "/gevfilter.";
    return dir.size() > prefix.size() && dir.compare(0, prefix.size(), prefix) == 0
        && dir.find_first_of("/\n ", prefix.size()) == std::string::npos && dir.find("..") == std::string::npos;
}

void say_not_installed(InstallContext& context, const std::string& why)
{
    if (context.err != nullptr) {
        *context.err << "gevfilter not installed: " << why << std::endl;
    }
}

// The archive as the caller names it, found in an own folder and fit to be handed to root; empty when not.
std::string checked_archive(const std::string& requested, InstallContext& context, bool quiet_when_missing)
{
    std::string why, resolved;
    const std::string found = archive_in_own_folder(requested, context.own_folders, &why);
    if (found.empty()) {
        // Quiet applies only to an archive that was not found; one that is found but fails the
        // ownership check is reported in both modes.
        if (!quiet_when_missing) {
            say_not_installed(context, why);
        }
        return {};
    }
    if (!root_only_file(found, &resolved, &why)) {
        say_not_installed(context, why + " (it and every folder above it must be root's alone)");
        return {};
    }
    return resolved;
}

} // namespace

// True means that each step exited with zero, not that the service has been seen; the caller has
// to poll for that.
bool unpack_and_load(const std::string& archive, InstallContext& context)
{
    std::string resolved, why;
    const std::string program = "gevfilter.kext/" + context.service_program;
    // Repeats the check made in checked_archive because this function can also be called directly.
    // The resolved path is then used for both the member check and tar.
    if (!root_only_file(archive, &resolved, &why)) {
        say_not_installed(context, why + " (it and every folder above it must be root's alone)");
        return false;
    }
    if (!archive_members_safe(resolved, program, &why)) {
        say_not_installed(context, why);
        return false;
    }
    const std::string& sudo = context.sudo;
    CommandResult made
        = context.runner.run({ sudo, "/bin/mktemp", "-d", context.work_parent + "/gevfilter.XXXXXXXX" }, true);
    std::string work = made.output;
    // mktemp ends its output with a newline, which plausible_work_dir would refuse.
    while (!work.empty() && (work.back() == '\n' || work.back() == '\r')) {
        work.pop_back();
    }
    // Returns without the cleanup below, since there is no folder name fit to be removed.
    if (!made.ok() || !plausible_work_dir(work, context.work_parent)) {
        say_not_installed(context, "no folder of root's own to unpack into (sudo refused or failed)");
        return false;
    }
    const std::string driver = work + "/gevfilter.kext";
    // The order matters: ownership is set after unpacking and before the program is started, and
    // that program is the same member the archive check required.
    const std::vector<std::vector<std::string>> steps = {
        { sudo, "/bin/tar", "-x", "--no-same-owner", "--no-same-permissions", "-f", resolved, "-C", work },
        { sudo, "/bin/chown", "-R", "-P", "root:root", driver },
        { sudo, work + "/" + program, "--daemon" },
    };
    bool ok = true;
    for (const auto& step : steps) {
        if (!context.runner.run(step, false).ok()) {
            // step[0] is sudo, so step[1] names the program that failed.
            say_not_installed(context, step[1] + " failed");
            ok = false;
            break;
        }
    }
    // The running service keeps its program open; the folder is not needed any more.
    context.runner.run({ sudo, "/bin/rm", "-rf", "--", work }, false);
    // The result of the removal is not looked at; it runs after success and failure alike.
    return ok;
}

int install_utility_driver(const std::string& archive, InstallContext& context)
{
    if (context.present()) {
        return kAlreadyPresent;
    }
    const std::string found = checked_archive(archive, context, false);
    if (found.empty() || !unpack_and_load(found, context)) {
        if (context.present()) {
            return kAlreadyPresent; // another start won the race; its service serves
        }
        context.out << "gevfilter installed error." << std::endl;
        return kStepFailed;
    }
    // Thirty checks 100 ms apart allow about three seconds for the service to appear, with the
    // first check made at once.
    for (int poll = 0; poll < kPolls; ++poll) {
        if (context.present()) {
            context.out << "gevfilter installed success." << std::endl;
            return kInstalled;
        }
        context.clock.sleep_for(kPollPeriod);
    }
    context.out << "gevfilter installed error." << std::endl;
    return kNotSeen;
}

void install_producer_driver(InstallContext& context)
{
    if (context.present()) {
        return;
    }
    // A missing archive is passed over silently here, and the result of the load is not handed on.
    const std::string found = checked_archive("gevfilter.tar", context, true);
    if (!found.empty()) {
        unpack_and_load(found, context);
    }
}

} // namespace gev::install
