#include "hoardbox_host.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "injected_clock.h"

namespace tavra::testing {

namespace fs = std::filesystem;

namespace {

const PluginExports k_hoardbox_exports{"loadu", "request", "unloadu", false};

std::string headerLines(const Headers& headers) {
    std::string text;
    for (const auto& [name, value] : headers)
        text += name + ": " + value + "\r\n";
    return text;
}

std::string hexOf(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

}  // namespace

std::string hoardboxRequest(std::string_view id, const Headers& headers) {
    return "GET PLUGIN/2.0M\r\nCharset: UTF-8\r\nID: " + std::string(id) + "\r\n" +
           headerLines(headers) + "\r\n";
}

std::string hoardboxAnswer(int status, const Headers& headers) {
    const char* reason = status == 200   ? "OK"
                         : status == 204 ? "No Content"
                         : status == 400 ? "Bad Request"
                         : status == 501 ? "Not Implemented"
                                         : "Plugin Error";
    return "PLUGIN/2.0M " + std::to_string(status) + " " + reason + "\r\nCharset: UTF-8\r\n" +
           headerLines(headers) + "\r\n";
}

Headers references(int first, const std::vector<std::string>& texts) {
    Headers headers;
    for (const std::string& text : texts)
        headers.emplace_back("Reference" + std::to_string(first++), text);
    return headers;
}

Headers operator+(Headers a, const Headers& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string hbd2File(const std::vector<std::string>& payloads) {
    std::string file = "HBD2\n";
    for (const std::string& payload : payloads)
        file += hexOf(payload) + "\n";
    return file;
}

HoardboxHost::HoardboxHost() : library_(TAVRA_TEST_HOARDBOX, k_hoardbox_exports) {
    releaseInjectedTime();
}

HoardboxHost::~HoardboxHost() {
    if (loaded_) library_.unload();
}

int HoardboxHost::load() {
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
