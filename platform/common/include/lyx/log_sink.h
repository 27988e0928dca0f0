// Where log records go: one interface over standard output, size-capped files and rolling files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <lyx/unique_fd.h>
#include <memory>
#include <mutex>
#include <spdlog/sinks/sink.h>
#include <string>
#include <string_view>

namespace lyx {

// Takes finished records (line end included); every sink may be written from several threads.
class LogSink {
public:
    virtual ~LogSink() = default;
    // False when the record could not be written (the sink has no file).
    virtual bool write(std::string_view record) = 0;
    virtual void flush() { }
};

enum class Flush { buffered, each_record };

// Standard output through stdio, so records keep their order with every other write there. A record is
// written whole: records of several threads and libraries never mix.
LogSink& standard_output(Flush flush = Flush::buffered);

// Files of at most about `capacity` bytes, each record written through at once. A record that takes a file
// to its capacity closes it; the next record opens a new file under the name `next_name` gives then. A record
// that cannot be written whole (a full disk) is taken out of the file again and refused, and the file is closed
// (and removed when it holds no record).
class CappedFileSink final : public LogSink {
public:
    CappedFileSink(std::function<std::string()> next_name, std::function<std::uint64_t()> capacity);
    bool write(std::string_view record) override;

private:
    std::function<std::string()> next_name_;
    std::function<std::uint64_t()> capacity_;
    std::mutex mutex_;
    UniqueFd file_;
    std::string name_;
    std::uint64_t size_ = 0;
};

// One file that rolls over to numbered files (.1, .2, ... before the extension) when the next record
// would take it past `max_bytes`, keeping `max_files` rolled files. Null when the file cannot be opened.
std::unique_ptr<LogSink> make_rolling_file_sink(
    const std::filesystem::path& file, std::size_t max_bytes, std::size_t max_files);

// An spdlog sink that formats records with the logger's pattern and hands them to `target`.
std::shared_ptr<spdlog::sinks::sink> make_record_sink(std::shared_ptr<LogSink> target);

} // namespace lyx
