// Size-capped log files: a new file, under a name asked for then, after each one that is full.
#include "lyx/log_sink.h"

namespace lyx {

CappedFileSink::CappedFileSink(std::function<std::string()> next_name, std::function<std::uint64_t()> capacity)
    : next_name_(std::move(next_name))
    , capacity_(std::move(capacity))
{
}

bool CappedFileSink::write(std::string_view record)
{
    std::lock_guard lock(mutex_);
    if (!file_.is_open()) {
        file_.open(next_name_(), std::ios::out | std::ios::trunc | std::ios::binary);
        if (!file_.is_open()) {
            return false;
        }
    }
    file_.write(record.data(), static_cast<std::streamsize>(record.size()));
    file_.flush();
    if (static_cast<std::uint64_t>(file_.tellp()) >= capacity_()) {
        file_.close();
    }
    return true;
}

} // namespace lyx
