// The exports of the Toolnest plug-in. Between requests it keeps only the
// last Sender it saw; every response is a new malloc'ed buffer that the host
// hands back through plugin_free.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "toolnest/request_text.h"
#include "toolnest/responses.h"

namespace {

// Requests must not overlap (the host calls one at a time), so no lock.
std::string* g_last_sender = nullptr;

void forget_last_sender() {
    delete g_last_sender;
    g_last_sender = nullptr;
}

char* answer(std::string_view request, int64_t* out_length) {
    if (const auto sender = toolnest::header_value(request, "Sender"); sender && !sender->empty()) {
        std::string* copy = new std::string(*sender);
        forget_last_sender();
        g_last_sender = copy;
    }
    const std::string response =
        toolnest::handle_request(request, g_last_sender ? *g_last_sender : std::string());
    char* buffer = static_cast<char*>(std::malloc(response.size() + 1));
    if (buffer == nullptr) return nullptr;
    std::memcpy(buffer, response.c_str(), response.size() + 1);
    *out_length = static_cast<int64_t>(response.size());
    return buffer;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t load(const char*) {
    return 1;
}

__attribute__((visibility("default"))) int32_t loadu(const char*) {
    return 1;
}

__attribute__((visibility("default"))) void unload() {
    forget_last_sender();
}

__attribute__((visibility("default"))) void unloadu() {
    forget_last_sender();
}

__attribute__((visibility("default"))) char* request(const char* bytes, uint64_t length,
                                                     int64_t* out_length) {
    if (bytes == nullptr || out_length == nullptr) return nullptr;
    *out_length = 0;
    try {
        // Everything after the first NUL byte is ignored.
        const std::string_view whole(bytes, static_cast<size_t>(length));
        return answer(whole.substr(0, whole.find('\0')), out_length);
    } catch (const std::bad_alloc&) {
        *out_length = 0;
        return nullptr;
    }
}

__attribute__((visibility("default"))) void plugin_free(void* pointer) {
    std::free(pointer);
}

}  // extern "C"
