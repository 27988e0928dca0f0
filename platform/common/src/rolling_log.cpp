// Rolling logs over spdlog's rotating file sink.
#include "lyx/rolling_log.h"

#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>

namespace lyx {

std::shared_ptr<spdlog::logger> make_rolling_log(const std::string& name, const RollingLogOptions& options)
{
    std::shared_ptr<spdlog::logger> logger;
    try {
        std::error_code ec;
        if (options.file.has_parent_path()) {
            std::filesystem::create_directories(options.file.parent_path(), ec);
        }
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            options.file.string(), options.max_bytes, options.max_files);
        logger = std::make_shared<spdlog::logger>(name, std::move(sink));
    } catch (const spdlog::spdlog_ex&) {
        logger = std::make_shared<spdlog::logger>(name, std::make_shared<spdlog::sinks::null_sink_mt>());
    }
    logger->set_pattern(options.pattern);
    logger->set_level(options.level);
    logger->flush_on(spdlog::level::warn);
    return logger;
}

} // namespace lyx
