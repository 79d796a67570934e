/*
 * Drives the built Hoardbox library from a test. Each host owns a fresh temporary folder, which it
 * passes to the library's load export. It forwards event texts built by hoardboxRequest to the
 * request export. It also reads and writes files in that folder, so tests can plant or inspect
 * stored data. The destructor unloads only if load was called.
 */
#include "hoardbox_host.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "injected_clock.h"

namespace tavra::testing {

namespace fs = std::filesystem;

namespace {

const PluginExports k_hoardbox_exports{"loadu", "request", "unloadu", false};

}  // namespace

HoardboxHost::HoardboxHost() : library_(TAVRA_TEST_HOARDBOX, k_hoardbox_exports) {
    // Clears any injected time, so a new host starts without one; fixtures set it after the host
    // is constructed.
    releaseInjectedTime();
}

HoardboxHost::~HoardboxHost() {
    if (loaded_) library_.unload();
}

int HoardboxHost::load() {
    // Set before the library call, so the destructor also unloads after a load that returned
    // failure.
    loaded_ = true;
    return library_.load(folder());
}

void HoardboxHost::unload() {
    library_.unload();
    loaded_ = false;
}

std::string HoardboxHost::event(std::string_view id, const Headers& headers) {
    return request(hoardboxRequest(id, headers));
}

std::string HoardboxHost::request(std::string_view text) {
    return library_.request(text);
}

void HoardboxHost::writeFile(const std::string& name, std::string_view bytes) const {
    std::ofstream out(folder() / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a path that cannot be opened and a failed write both throw.
    if (!out) throw std::runtime_error("cannot write " + name);
}

std::string HoardboxHost::readFile(const std::string& name) const {
    std::ifstream in(folder() / name, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HoardboxHost::hasFile(const std::string& name) const {
    return fs::exists(folder() / name);
}

}  // namespace tavra::testing
