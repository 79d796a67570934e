// A stand-in for the local web helper: argv[1] is the ghost folder, argv[2]
// the parent's process id. What it does comes from <ghost>/web_helper.mode:
//   ready (default)  write "READY 8123\n" and wait to be stopped
//   split            write the ready line in two pieces, 200 ms apart
//   exit             exit at once; a child of it writes the ready line later
//   silent           write nothing and wait
//   garbage          write "HELLO\n" and wait
//   stubborn         write the ready line and ignore SIGTERM
// Each start appends "start <pid> <ghost> <parent>" to <ghost>/web_helper.log,
// and a SIGTERM appends "term <pid>".

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string logFile;

void appendLog(const std::string& text) {
    std::ofstream(logFile, std::ios::app) << text << "\n";
}

void say(const char* text) {
    const std::size_t length = std::strlen(text);
    if (write(1, text, length) != static_cast<ssize_t>(length)) _exit(1);
}

void onTerm(int) {
    const std::string line = "term " + std::to_string(getpid()) + "\n";
    std::FILE* log = std::fopen(logFile.c_str(), "a");
    if (log != nullptr) {
        std::fputs(line.c_str(), log);
        std::fclose(log);
    }
    _exit(0);
}

[[noreturn]] void waitToBeStopped() {
    for (;;)
        pause();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string ghost = argv[1];
    logFile = ghost + "/web_helper.log";
    appendLog("start " + std::to_string(getpid()) + " " + ghost + " " + argv[2]);
    std::string mode = "ready";
    std::ifstream(ghost + "/web_helper.mode") >> mode;

    signal(SIGTERM, mode == "stubborn" ? SIG_IGN : onTerm);
    if (mode == "ready" || mode == "stubborn") {
        say("READY 8123\n");
    } else if (mode == "split") {
        say("REA");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        say("DY 8123\n");
    } else if (mode == "exit") {
        if (fork() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            say("READY 8123\n");
            _exit(0);
        }
        return 0;
    } else if (mode == "garbage") {
        say("HELLO\n");
    }
    waitToBeStopped();
}
