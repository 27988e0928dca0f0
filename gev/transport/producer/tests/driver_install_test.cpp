// The producer asks for the packet-filter service when its transport layer opens, from the archive beside it and only
// when that archive and its folders are root's alone; the transport layer opens whatever the outcome.
#include <GenTL/GenTL.h>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <lyx/iokit.h>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder with a copy of the producer, maybe an archive beside it, and a `sudo` that only writes down
// what it was asked to run and refuses.
class ProducerCopy {
public:
    explicit ProducerCopy(bool withArchive)
    {
        std::string pattern = (fs::temp_directory_path() / "producer_install.XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        fs::copy_file(PRODUCER_LIBRARY, dir_ / "gevproducer.cti");
        if (withArchive) {
            std::ofstream(dir_ / "gevfilter.tar") << "archive";
        }
        fs::create_directories(dir_ / "bin");
        const fs::path sudo = dir_ / "bin" / "sudo";
        std::ofstream(sudo) << "#!/bin/sh\necho \"$@\" >> '" << log().string() << "'\nexit 1\n";
        fs::permissions(sudo, fs::perms::owner_all);
    }
    ~ProducerCopy() { fs::remove_all(dir_); }

    fs::path library() const { return dir_ / "gevproducer.cti"; }
    fs::path bin() const { return dir_ / "bin"; }
    std::string asked() const
    {
        std::ifstream in(log());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    fs::path log() const { return dir_ / "sudo.log"; }
    fs::path dir_;
};

template <typename F> F entry(void* library, const char* name)
{
    return reinterpret_cast<F>(::dlsym(library, name));
}

TEST(ProducerInstall, TransportLayerOpenAsksForTheServiceOnlyWithTheArchiveBesideIt)
{
    if (fs::exists(lyx::iokit::service_socket_path("LyxGevService"))) {
        GTEST_SKIP() << "a packet-filter service runs on this machine: nothing would be installed";
    }
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
    for (const bool withArchive : { true, false }) {
        SCOPED_TRACE(withArchive ? "with the archive" : "without an archive");
        ProducerCopy copy(withArchive);
        ::setenv("PATH", (copy.bin().string() + ":" + path).c_str(), 1);
        void* library = ::dlopen(copy.library().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
        ASSERT_EQ(entry<PGCInitLib>(library, "GCInitLib")(), GC_ERR_SUCCESS);
        TL_HANDLE tl = nullptr;
        EXPECT_EQ(entry<PTLOpen>(library, "TLOpen")(&tl), GC_ERR_SUCCESS);
        EXPECT_EQ(entry<PTLClose>(library, "TLClose")(tl), GC_ERR_SUCCESS);
        EXPECT_EQ(entry<PGCCloseLib>(library, "GCCloseLib")(), GC_ERR_SUCCESS);
        ::dlclose(library);
        ::setenv("PATH", path.c_str(), 1);
        // A sudo found in PATH is never run, nor anything for an archive in a folder that others may write (/tmp).
        EXPECT_EQ(copy.asked(), "");
    }
}

} // namespace
