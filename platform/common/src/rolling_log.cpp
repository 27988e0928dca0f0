// Rolling logs: an spdlog logger over a rolling file sink.
#include "lyx/rolling_log.h"

#include "lyx/log_sink.h"

#include <spdlog/sinks/null_sink.h>

namespace lyx {

std::shared_ptr<spdlog::logger> make_rolling_log(const std::string& name, const RollingLogOptions& options)
{
    std::error_code ec;
    if (options.file.has_parent_path()) {
        // The error_code form keeps a folder that cannot be made from throwing. The failure shows
        // up in the next step, where a null sink leads to the silent logger.
        std::filesystem::create_directories(options.file.parent_path(), ec);
    }
    std::shared_ptr<LogSink> file = make_rolling_file_sink(options.file, options.max_bytes, options.max_files);
    std::shared_ptr<spdlog::logger> logger;
    if (file) {
        logger = std::make_shared<spdlog::logger>(name, make_record_sink(std::move(file)));
    } else {
        // A null sink in place of a null logger lets callers log without checking the result, at
        // the price of dropped records.
        logger = std::make_shared<spdlog::logger>(name, std::make_shared<spdlog::sinks::null_sink_mt>());
    }
    logger->set_pattern(options.pattern);
    logger->set_level(options.level);
    logger->flush_on(spdlog::level::warn);
    return logger;
}

} // namespace lyx
