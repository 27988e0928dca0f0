// A small file system of a test's own, in a private mount namespace, that the test can fill up.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lyx::testing {

class FullDisk {
public:
    // Mounts a tmpfs of `bytes` in a mount namespace of the calling thread (threads it starts later share
    // it). Null, with the reason in `whyNot`, where namespaces or mounts are not allowed.
    static std::unique_ptr<FullDisk> make(std::string* whyNot, std::size_t bytes = 256 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    // Takes every free block with a filler file but about `leave` bytes (whole pages); writes of more new
    // data than that fail afterwards.
    void fill(std::size_t leave = 0);
    // Gives the blocks back.
    void drain();
    // Names in the folder other than the filler: what a save left behind.
    std::vector<std::string> entries() const;

private:
    explicit FullDisk(std::filesystem::path dir);
    std::filesystem::path dir_;
};

// The whole content of a file (empty when missing).
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

} // namespace lyx::testing
