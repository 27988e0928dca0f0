// Size-capped log files: a new file, under a name asked for then, after each one that is full.
#include "lyx/log_sink.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace lyx {

CappedFileSink::CappedFileSink(std::function<std::string()> next_name, std::function<std::uint64_t()> capacity)
    : next_name_(std::move(next_name))
    , capacity_(std::move(capacity))
{
}

bool CappedFileSink::write(std::string_view record)
{
    std::lock_guard lock(mutex_);
    if (!file_) {
        const std::string name = next_name_();
        if (name.empty()) {
            return false;
        }
        // Never through a link: the name lies in a folder the service's user may share with others.
        file_.reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!file_) {
            return false;
        }
        size_ = 0;
        name_ = name;
    }
    size_t done = 0;
    while (done < record.size()) {
        const ssize_t n = ::write(file_.get(), record.data() + done, record.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A full disk: the part of the record that went in is taken back, so the file ends with a whole record,
            // and the record is reported lost; the next one tries a new file.
            // A file that got nothing goes again: each refused record would leave another empty one behind.
            if (size_ == 0) {
                ::unlink(name_.c_str());
            } else {
                const int cut = ::ftruncate(file_.get(), static_cast<off_t>(size_));
                (void)cut; // the file is given up either way
            }
            file_.reset();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    size_ += record.size();
    if (size_ >= capacity_()) {
        file_.reset();
    }
    return true;
}

} // namespace lyx
