/*
 * Opens the bundle at TAVRA_TEST_TOOLNEST with dlopen and binds its five exports to function
 * pointers. It then wraps request so that the answer is copied into a std::string and its buffer
 * goes back through plugin_free. The destructor calls unload before dlclose. plugin_request builds
 * request texts with CRLF line ends.
 */
#include "toolnest_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace toolnest_test {

namespace {

template <typename Function>
void bind(void* handle, const char* name, Function& out) {
    // A missing symbol throws with the export's name, so construction fails instead of leaving a
    // null pointer to call later.
    void* address = dlsym(handle, name);
    if (address == nullptr) throw std::runtime_error(std::string("missing export ") + name);
    out = reinterpret_cast<Function>(address);
}

}  // namespace

ToolnestLibrary::ToolnestLibrary() {
    handle_ = dlopen(TAVRA_TEST_TOOLNEST, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
    bind(handle_, "load", load_);
    bind(handle_, "loadu", loadu_);
    bind(handle_, "unload", unload_);
    bind(handle_, "request", request_);
    bind(handle_, "plugin_free", free_);
}

ToolnestLibrary::~ToolnestLibrary() {
    unload_();
    dlclose(handle_);
}

std::string ToolnestLibrary::request(std::string_view text) const {
    // A null answer throws before `length` is read, so its -1 start never reaches the copy.
    int64_t length = -1;
    char* answer = request_(text.data(), text.size(), &length);
    if (answer == nullptr) throw std::runtime_error("no response");
    std::string copy(answer, static_cast<size_t>(length));
    free_(answer);
    return copy;
}

std::string plugin_request(std::string_view method, std::initializer_list<std::string> headers) {
    std::string text = std::string(method) + " PLUGIN/2.0M\r\n";
    for (const std::string& header : headers) text += header + "\r\n";
    return text + "\r\n";
}

}  // namespace toolnest_test
