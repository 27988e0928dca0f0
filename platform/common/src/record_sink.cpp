// An spdlog sink that formats each record with the logger's pattern and hands it to one of our sinks.
#include "lyx/log_sink.h"

#include <spdlog/sinks/base_sink.h>

namespace lyx {

namespace {

class RecordSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit RecordSink(std::shared_ptr<LogSink> target)
        : target_(std::move(target))
    {
    }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override
    {
        spdlog::memory_buf_t record;
        formatter_->format(message, record);
        target_->write(std::string_view(record.data(), record.size()));
    }
    void flush_() override { target_->flush(); }

private:
    std::shared_ptr<LogSink> target_;
};

} // namespace

std::shared_ptr<spdlog::sinks::sink> make_record_sink(std::shared_ptr<LogSink> target)
{
    return std::make_shared<RecordSink>(std::move(target));
}

} // namespace lyx
