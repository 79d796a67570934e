// A stand-in for the Orlek engine library, for the tests of orlek_helper and
// TavraOrlekPlugin. It has the three entry points with the engine's calling
// terms, frees the buffers it is handed and records what it received in
// files of the folder given to `loadu`:
//   engine.pids     the process id, one line per successful `loadu`
//   engine.log      one line per call: "loadu <length> <root>",
//                   "request <length>", "unload"
//   request.bin     the bytes of the last request, exactly as received
// Files it reads from that folder at `loadu`:
//   engine.mode     words: "load-fails" (loadu returns 0), "unload-fails"
//                   (unload returns 0), "unload-throws"
// Each request chooses its answer with the header line "X-Answer: <mode>":
//   (none)          "PLUGIN/2.0 200 OK", a blank line and the request's bytes
//   m-answer        the same with the start line "PLUGIN/2.0M 200 OK"
//   null            a null pointer (the count is left non-zero)
//   empty           an allocated answer of 0 bytes
//   bad-start       an answer whose first line is "PLUGIN/2.0" with no blank
//   size=<n>        an answer of exactly n bytes beginning "PLUGIN/2.0 200 OK"
//   stdout          prints on standard output, then answers as usual
//   throw           throws a C++ exception out of `request`
//   exit            ends the process without answering
//   hang            never answers
// Built once more without `unload` (ORLEK_STAND_IN_NO_UNLOAD).

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

std::string folder;
bool unloadFails = false;
bool unloadThrows = false;

void appendFile(const char* name, std::string_view text) {
    std::ofstream(folder + name, std::ios::app | std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

void writeFile(const char* name, std::string_view text) {
    std::ofstream(folder + name, std::ios::trunc | std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string readFile(const char* name) {
    std::ifstream in(folder + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of "X-Answer: " in the request's header lines, or "".
std::string answerMode(std::string_view request) {
    constexpr std::string_view kName = "\r\nX-Answer: ";
    const std::size_t at = request.find(kName);
    if (at == std::string_view::npos) return "";
    const std::size_t start = at + kName.size();
    return std::string(request.substr(start, request.find("\r\n", start) - start));
}

// A malloc'ed copy of the answer, as the engine's caller releases it with free.
char* handOver(const std::string& answer, std::uint32_t* count) {
    char* buffer = static_cast<char*>(std::malloc(answer.empty() ? 1 : answer.size()));
    if (buffer == nullptr) return nullptr;
    std::memcpy(buffer, answer.data(), answer.size());
    *count = static_cast<std::uint32_t>(answer.size());
    return buffer;
}

std::string answerFor(const std::string& request, const std::string& mode) {
    if (mode == "m-answer") return "PLUGIN/2.0M 200 OK\r\n\r\n" + request;
    if (mode == "bad-start") return "PLUGIN/2.0\r\nCharset: UTF-8\r\n\r\n";
    if (mode.rfind("size=", 0) == 0) {
        std::string answer = "PLUGIN/2.0 200 OK\r\n\r\n";
        answer.resize(std::stoul(mode.substr(5)), 'x');
        return answer;
    }
    if (mode == "stdout") {
        std::printf("engine chatter on standard output\n");
        std::fflush(stdout);
        static_cast<void>(write(1, "more chatter\n", 13));
    }
    return "PLUGIN/2.0 200 OK\r\n\r\n" + request;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int loadu(char* root, long long length) {
    folder = root;
    std::free(root);
    std::ostringstream line;
    line << "loadu " << length << ' ' << folder << '\n';
    appendFile("engine.log", line.str());
    std::istringstream words(readFile("engine.mode"));
    bool loadFails = false;
    for (std::string word; words >> word;) {
        loadFails = loadFails || word == "load-fails";
        unloadFails = unloadFails || word == "unload-fails";
        unloadThrows = unloadThrows || word == "unload-throws";
    }
    if (loadFails) return 0;
    appendFile("engine.pids", std::to_string(getpid()) + "\n");
    return 1;
}

extern "C" __attribute__((visibility("default"))) char* request(char* buffer,
                                                                std::uint32_t* count) {
    const std::string received(buffer, *count);
    std::free(buffer);
    appendFile("engine.log", "request " + std::to_string(received.size()) + "\n");
    writeFile("request.bin", received);
    const std::string mode = answerMode(received);
    if (mode == "null") {
        *count = 5;
        return nullptr;
    }
    if (mode == "empty") return handOver("", count);
    if (mode == "throw") throw std::runtime_error("engine failure");
    if (mode == "exit") std::_Exit(7);
    if (mode == "hang") {
        for (;;)
            pause();
    }
    return handOver(answerFor(received, mode), count);
}

#ifndef ORLEK_STAND_IN_NO_UNLOAD
extern "C" __attribute__((visibility("default"))) int unload() {
    appendFile("engine.log", "unload\n");
    if (unloadThrows) throw std::runtime_error("engine unload failure");
    return unloadFails ? 0 : 1;
}
#endif
