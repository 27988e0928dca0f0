// Rolling text logs: one file that rolls over to numbered files at a size limit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <spdlog/logger.h>
#include <string>

namespace lyx {

struct RollingLogOptions {
    std::filesystem::path file; // the current file; rolled files get .1, .2, ... before the extension
    std::size_t max_bytes = 10u << 20;
    std::size_t max_files = 5; // rolled files kept besides the current one
    spdlog::level::level_enum level = spdlog::level::debug;
    // Record layout: time, level, thread, message.
    std::string pattern = "%Y-%m-%d %H:%M:%S.%e %-5l [%t] %v";
};

// Creates the folder when needed. Never throws: a log that cannot be opened discards its records.
std::shared_ptr<spdlog::logger> make_rolling_log(const std::string& name, const RollingLogOptions& options);

} // namespace lyx
