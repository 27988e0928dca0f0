// Standard output as a log sink: each record one locked stdio write.
#include "lyx/log_sink.h"

#include <cstdio>

namespace lyx {

namespace {

class StandardOutput final : public LogSink {
public:
    explicit StandardOutput(Flush flush)
        : flush_(flush)
    {
    }

    bool write(std::string_view record) override
    {
        // The stdio lock is the process's one lock on stdout, shared by every library that carries this code.
        flockfile(stdout);
        std::fwrite(record.data(), 1, record.size(), stdout);
        if (flush_ == Flush::each_record) {
            std::fflush(stdout);
        }
        funlockfile(stdout);
        return true;
    }
    void flush() override { std::fflush(stdout); }

private:
    Flush flush_;
};

} // namespace

LogSink& standard_output(Flush flush)
{
    static StandardOutput buffered(Flush::buffered);
    static StandardOutput each_record(Flush::each_record);
    return flush == Flush::each_record ? each_record : buffered;
}

} // namespace lyx
