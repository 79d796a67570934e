// The Toolnest bundle loaded and called the way the host does it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace toolnest_test {

class ToolnestLibrary {
public:
    ToolnestLibrary();
    ~ToolnestLibrary();
    ToolnestLibrary(const ToolnestLibrary&) = delete;
    ToolnestLibrary& operator=(const ToolnestLibrary&) = delete;

    int32_t load(const char* path) const { return load_(path); }
    int32_t loadu(const char* path) const { return loadu_(path); }
    void unload() const { unload_(); }

    // request; the answer is copied and its buffer returned through plugin_free.
    std::string request(std::string_view text) const;
    // request with the raw arguments; the caller frees what comes back.
    char* request_raw(const char* bytes, uint64_t length, int64_t* out_length) const {
        return request_(bytes, length, out_length);
    }
    void free(void* pointer) const { free_(pointer); }

private:
    void* handle_ = nullptr;
    int32_t (*load_)(const char*) = nullptr;
    int32_t (*loadu_)(const char*) = nullptr;
    void (*unload_)() = nullptr;
    char* (*request_)(const char*, uint64_t, int64_t*) = nullptr;
    void (*free_)(void*) = nullptr;
};

// A PLUGIN/2.0M request text: the start line, then each header line.
std::string plugin_request(std::string_view method, std::initializer_list<std::string> headers);

}  // namespace toolnest_test
