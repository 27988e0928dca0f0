// ctiloadtest walked through its menus to the first camera and back, for tests against any camera.
#pragma once

#include "console_process.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gevutil::test {

// Starts ctiloadtest with `argv` in `cwd`, opens the first camera listed and grabs until a frame is printed,
// calling `pump` while it waits (a simulated camera sends only when told; empty for a free-running one), then stops and
// quits. Checks the steps every walk shows and returns the whole output.
inline std::string WalkCtiLoadTest(
    const std::vector<std::string>& argv, const std::string& cwd, const std::function<void()>& pump)
{
    ConsoleProcess p(argv, cwd);
    const auto step = [&](const std::string& text, size_t from = 0) {
        const bool seen = p.wait_for(text, std::chrono::seconds(10), from);
        EXPECT_TRUE(seen) << "no \"" << text << "\" in:\n" << p.output();
        return seen;
    };
    if (!step("Please input 'd' to search camera, input 'q' to quit: ")) {
        return p.output();
    }
    p.send("d\n");
    if (!step("-> select the index of the camera: ")) {
        return p.output();
    }
    p.send("1\n");
    if (!step("DSStartAcquisition:0\n")) {
        return p.output();
    }
    if (pump) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (p.output().find("frameID: ") == std::string::npos && std::chrono::steady_clock::now() < until) {
            pump();
        }
    } else {
        p.wait_for("frameID: ", std::chrono::seconds(10));
    }
    p.send("x\n");
    if (!step("-> select the index of the camera: ", p.output().find("DSStartAcquisition"))) {
        return p.output();
    }
    p.send("q\nq\n");
    EXPECT_EQ(p.wait_exit(std::chrono::seconds(15)), 0);

    const std::string out = p.output();
    for (const char* shown : { "GCInitLib OK.\n", "TLOpen Success!\n", "1. id:", "  TLTYPE:GEV\n",
             "IFOpenDevice Success!\n", "frameID: " }) {
        EXPECT_NE(out.find(shown), std::string::npos) << shown << " in:\n" << out;
    }
    return out;
}

} // namespace gevutil::test
