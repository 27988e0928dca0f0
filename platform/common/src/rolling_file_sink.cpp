// Rolling log files over spdlog's rotating file sink, fed with finished records.
#include "lyx/log_sink.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>

namespace lyx {

namespace {

class RollingFileSink final : public LogSink {
public:
    RollingFileSink(const std::filesystem::path& file, std::size_t max_bytes, std::size_t max_files)
        : sink_(file.string(), max_bytes, max_files)
    {
        // Records arrive formatted, line end included: the file gets them byte for byte.
        sink_.set_formatter(std::make_unique<spdlog::pattern_formatter>("%v", spdlog::pattern_time_type::local, ""));
    }

    bool write(std::string_view record) override
    {
        const spdlog::details::log_msg message(
            spdlog::string_view_t {}, spdlog::level::info, spdlog::string_view_t(record.data(), record.size()));
        sink_.log(message);
        return true;
    }
    void flush() override { sink_.flush(); }

private:
    spdlog::sinks::rotating_file_sink_mt sink_;
};

} // namespace

std::unique_ptr<LogSink> make_rolling_file_sink(
    const std::filesystem::path& file, std::size_t max_bytes, std::size_t max_files)
{
    try {
        return std::make_unique<RollingFileSink>(file, max_bytes, max_files);
    } catch (const spdlog::spdlog_ex&) {
        return nullptr;
    }
}

} // namespace lyx
