// A SAORI back-end for the adapter tests. What a request answers depends on
// its "Argument0" header:
//   echo       200 with "Result: " + Argument1     nocontent  204
//   refuse     400                                 null       no answer
//   toomuch    an answer of 4 MiB + 1 bytes        max        exactly 4 MiB
//   negative   a negative length                  badutf8    200, not UTF-8
//   sjis       200 in Shift_JIS                    badsjis    Shift_JIS, broken
// Build variants: SAORI_SHORT_NAMES (loadu/request/unload), SAORI_LOAD_FAILS,
// SAORI_NO_REQUEST. Every call appends a line to saori.log in the library's
// folder: "<tag> load <folder>", "<tag> request <Argument0>", "<tag> unload".

#include <cstdlib>
#include <fstream>
#include <string>

#define SAORI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr std::size_t kLimit = 4'194'304;

std::string folder;
std::string answer;

void log(const std::string& text) {
    std::ofstream(folder + "saori.log", std::ios::app) << SAORI_TAG << " " << text << "\n";
}

std::string header(const std::string& text, const std::string& name) {
    const std::string key = "\r\n" + name + ": ";
    const std::size_t start = text.find(key);
    if (start == std::string::npos) return {};
    const std::size_t value = start + key.size();
    return text.substr(value, text.find("\r\n", value) - value);
}

std::string padded(std::size_t size) {
    std::string text = "SAORI/1.0 200 OK\r\nCharset: UTF-8\r\nResult: ";
    text.append(size - text.size() - 4, 'a');
    return text + "\r\n\r\n";
}

int loadBackend(char* dir, long length) {
    folder.assign(dir, static_cast<std::size_t>(length));
    std::free(dir);
    log("load " + folder);
#ifdef SAORI_LOAD_FAILS
    return 0;
#else
    return 1;
#endif
}

[[maybe_unused]] const char* requestBackend(const char* request, long length, long* outLength) {
    const std::string text(request, static_cast<std::size_t>(length));
    const std::string command = header(text, "Argument0");
    log("request " + command);
    if (command == "echo") {
        answer = "SAORI/1.0 200 OK\r\nCharset: UTF-8\r\nResult: " + header(text, "Argument1") +
                 "\r\n\r\n";
    } else if (command == "nocontent") {
        answer = "SAORI/1.0 204 No Content\r\n\r\n";
    } else if (command == "refuse") {
        answer = "SAORI/1.0 400 Bad Request\r\nCharset: UTF-8\r\n\r\n";
    } else if (command == "null") {
        return nullptr;
    } else if (command == "toomuch") {
        answer = padded(kLimit + 1);
    } else if (command == "max") {
        answer = padded(kLimit);
    } else if (command == "negative") {
        answer = "SAORI/1.0 200 OK\r\n\r\n";
        *outLength = -1;
        return answer.c_str();
    } else if (command == "badutf8") {
        answer = "SAORI/1.0 200 OK\r\nResult: \xff\xfe\r\n\r\n";
    } else if (command == "sjis") {
        answer = "SAORI/1.0 200 OK\r\nCharset: Shift_JIS\r\nResult: \x93\xfa\x96\x7b\r\n\r\n";
    } else if (command == "badsjis") {
        answer = "SAORI/1.0 200 OK\r\nCharset: Shift_JIS\r\nResult: \x93\r\n\r\n";
    } else {
        answer = "SAORI/1.0 400 Bad Request\r\n\r\n";
    }
    *outLength = static_cast<long>(answer.size());
    return answer.c_str();
}

void unloadBackend() {
    log("unload");
}

}  // namespace

#ifdef SAORI_SHORT_NAMES
SAORI_EXPORT int loadu(char* dir, long length) {
    return loadBackend(dir, length);
}
#ifndef SAORI_NO_REQUEST
SAORI_EXPORT const char* request(const char* text, long length, long* outLength) {
    return requestBackend(text, length, outLength);
}
#endif
SAORI_EXPORT void unload() {
    unloadBackend();
}
#else
SAORI_EXPORT int plugin_loadu(char* dir, long length) {
    return loadBackend(dir, length);
}
#ifndef SAORI_NO_REQUEST
SAORI_EXPORT const char* plugin_request(const char* text, long length, long* outLength) {
    return requestBackend(text, length, outLength);
}
#endif
SAORI_EXPORT void plugin_unload() {
    unloadBackend();
}
#endif
