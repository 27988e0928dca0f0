// The install steps as one table of argument vectors, run through sudo with every status checked.
#include "driver_installer.h"

#include <filesystem>

namespace gev::install {

namespace {

constexpr const char* kWorkTemplate = "/tmp/gevfilter.XXXXXXXX";
constexpr int kPolls = 30;
constexpr auto kPollPeriod = std::chrono::milliseconds(100);

// A work folder made by `sudo mktemp -d`: absolute, directly under /tmp, one plain name.
bool plausible_work_dir(const std::string& dir)
{
    const std::string prefix = "/tmp/gevfilter.";
    return dir.size() > prefix.size() && dir.compare(0, prefix.size(), prefix) == 0
        && dir.find_first_of("/\n ", prefix.size()) == std::string::npos;
}

// An archive name that tar could read as an option is made explicitly relative.
std::string archive_argument(const std::string& archive)
{
    return !archive.empty() && archive[0] == '-' ? "./" + archive : archive;
}

} // namespace

bool unpack_and_load(const std::string& archive, InstallContext& context)
{
    // Without an archive there is nothing to install: no privileged program is started.
    std::error_code error;
    if (!std::filesystem::is_regular_file(archive, error)) {
        return false;
    }
    CommandResult made = context.runner.run({ "sudo", "mktemp", "-d", kWorkTemplate }, true);
    std::string work = made.output;
    while (!work.empty() && (work.back() == '\n' || work.back() == '\r')) {
        work.pop_back();
    }
    if (!made.ok() || !plausible_work_dir(work)) {
        return false;
    }
    const std::string driver = work + "/gevfilter.kext/";
    const std::vector<std::vector<std::string>> steps = {
        { "sudo", "tar", "-xvf", archive_argument(archive), "-C", work },
        { "sudo", "chown", "-R", "root:root", driver },
        { "sudo", driver + context.service_program, "--daemon" },
    };
    for (const auto& step : steps) {
        if (!context.runner.run(step, false).ok()) {
            context.runner.run({ "sudo", "rm", "-R", "--", work }, false);
            return false;
        }
    }
    return true;
}

int install_utility_driver(const std::string& archive, InstallContext& context)
{
    if (context.present()) {
        return kAlreadyPresent;
    }
    if (!unpack_and_load(archive, context)) {
        context.out << "gevfilter installed error." << std::endl;
        return kStepFailed;
    }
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

void install_producer_driver(const std::string& module_dir, InstallContext& context)
{
    if (!context.present()) {
        unpack_and_load(module_dir + "gevfilter.tar", context);
    }
}

} // namespace gev::install
