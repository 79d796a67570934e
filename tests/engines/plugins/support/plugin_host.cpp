// A small host program: loads a plug-in library and calls its exports in the
// order given on the command line, printing one line per call.
//   plugin_host <library> <folder> <step>...
//   load               prints "load <result>"
//   request=<file>     sends the file's bytes; prints "request <status line>"
//   unload             prints "unload"
//   await-exit=<file>  waits until the process whose id is the file's last
//                      line has ended (it may remain a zombie)
// Exits 0 after the last step, so a host killed by a signal is visible.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "plugin_library.h"
#include "process_state.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string afterEquals(const std::string& step) {
    return step.substr(step.find('=') + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    tavra::testing::PluginLibrary plugin(argv[1]);
    for (int i = 3; i < argc; ++i) {
        const std::string step = argv[i];
        if (step == "load") {
            std::printf("load %d\n", plugin.load(argv[2]));
        } else if (step.rfind("request=", 0) == 0) {
            const std::string response = plugin.request(readFile(afterEquals(step)));
            std::printf("request %s\n", response.substr(0, response.find("\r\n")).c_str());
        } else if (step == "unload") {
            plugin.unload();
            std::printf("unload\n");
        } else if (step.rfind("await-exit=", 0) == 0) {
            tavra::testing::awaitExit(tavra::testing::lastPid(afterEquals(step)));
        } else {
            return 2;
        }
        std::fflush(stdout);
    }
    return 0;
}
