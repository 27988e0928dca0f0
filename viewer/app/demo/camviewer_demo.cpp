// camviewer_demo: the viewer with a simulated GigE Vision camera in a private network namespace, on the
// user's display, or on a virtual one with a screenshot when there is none.
#include "gevsim/demo_camera.h"
#include "gevsim/namespace_camera.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs a program with an argument vector and the given extra environment; returns its exit status.
int run(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& e : env)
            ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        std::perror("camviewer_demo: exec");
        std::_Exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) < 0)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int runViewer(const gev::test::NetnsPair& ns);

} // namespace

int main()
{
    if (::geteuid() != 0) {
        std::cerr << "camviewer_demo needs root to create network namespaces" << std::endl;
        return 1;
    }
    gev::test::NetnsPair ns;
    if (!ns.ok()) {
        std::cerr << "camviewer_demo: " << ns.error() << std::endl;
        return 1;
    }
    // A camera of the served family with the features of a real one, streaming its test picture.
    auto sim = GenTL::test::StartCameraIn(
        ns, "DEMO0001", GenTL::test::DemoDescription(), "lx-demo1280.xml", GenTL::test::DemoIdentity);
    if (!sim) {
        std::cerr << "camviewer_demo: the simulated camera did not start" << std::endl;
        return 1;
    }
    GenTL::test::LoadDemoDefaults(*sim);
    GenTL::test::DemoCameraPump pump(*sim, [&](const std::function<void()>& body) { ns.run_in(ns.host_ns(), body); });
    return runViewer(ns);
}

namespace {

int runViewer(const gev::test::NetnsPair& ns)
{
    const std::filesystem::path bin = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::string viewer = (bin / "camviewer").string();
    std::cout << "camviewer_demo: camera DEMO0001 at 10.213.0.2 in namespace " << ns.device_ns() << ", the viewer in "
              << ns.host_ns() << std::endl;
    if (std::getenv("DISPLAY") != nullptr)
        return run({ "ip", "netns", "exec", ns.host_ns(), viewer }, {});

    const std::string shot = (bin.parent_path() / "screenshots" / "camviewer_run.png").string();
    std::filesystem::create_directories(bin.parent_path() / "screenshots");
    std::cout << "camviewer_demo: no display; running on a virtual one, screenshot " << shot << std::endl;
    return run({ "xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", "ip", "netns", "exec", ns.host_ns(), viewer },
        { "LYX_CAMVIEWER_SCREENSHOT=" + shot, "LYX_CAMVIEWER_GRAB_FIRST=1", "QT_QPA_PLATFORM=xcb" });
}

} // namespace
