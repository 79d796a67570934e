// qev_http_helper: a static web server on 127.0.0.1 for one ghost's
// localweb/html folder. Usage: qev_http_helper <ghost root> <parent id>.
// Writes "READY <port>" once it serves; its exit status is its only report.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "qev_http_helper/port_config.h"
#include "qev_http_helper/server_loop.h"
#include "qev_http_helper/signal_files.h"
#include "qev_http_helper/start_failure.h"
#include "qev_http_helper/startup.h"
#include "qev_http_helper/stop_flag.h"

namespace {

using namespace tavra::qev;

int run(int argc, char** argv) {
    if (argc != 3) return kExitFailure;
    installStopHandlers();
    const pid_t parent = parentFromArgument(argv[2]);
    const std::filesystem::path root = argv[1];
    const std::filesystem::path localweb = root / "localweb";
    const auto folder = openServedFolder(localweb / "html");
    const int port = readPort(root / "qev_config.txt");
    const auto listener = listenOnLoopback(port);
    const auto shutdownSignal = localweb / "shutdown.signal";
    if (presenceOf(shutdownSignal) != Presence::absent)
        throw StartFailure(kExitShutdownSignal, "shutdown requested");
    // From here on every way out of this function, a thrown failure
    // included, removes running.signal again.
    const RunningSignal running(localweb / "running.signal");
    std::printf("READY %d\n", port);
    std::fflush(stdout);
    serveUntilStopped({listener.get(), folder.get(), port, parent, shutdownSignal});
    return kExitStopped;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const StartFailure& failure) {
        return failure.status();
    } catch (...) {
        return kExitFailure;
    }
}
