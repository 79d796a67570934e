#include "vemu_adapter/plugin_charset.h"

#include <iconv.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tavra::vemu_adapter {

namespace {

constexpr const char* kUnsupported = "unsupported charset";
constexpr const char* kConversionFailed = "charset conversion failed";

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = lowerAscii(c);
    return result;
}

// Names are handed to iconv only when they hold nothing but letters, digits
// and . _ : -, so that blanks and the converter's own suffixes ("//IGNORE",
// "//TRANSLIT") never change what the conversion does.
bool plainCharsetName(std::string_view name) {
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '.' && c != '_' && c != ':' && c != '-') return false;
    }
    return !name.empty();
}

class Converter {
public:
    Converter(const std::string& from, const std::string& to)
        : handle_(iconv_open(to.c_str(), from.c_str())) {
        if (handle_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(kUnsupported);
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    iconv_t get() const { return handle_; }

private:
    iconv_t handle_;
};

}  // namespace

std::string header(std::string_view text, std::string_view name) {
    const std::string wanted = lowered(name);
    std::size_t start = text.find("\r\n");
    if (start == std::string_view::npos) return {};
    start += 2;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) return {};
        const std::string_view line = text.substr(start, end - start);
        if (line.empty()) return {};
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && lowered(line.substr(0, colon)) == wanted) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            return std::string(value);
        }
        start = end + 2;
    }
}

std::string normalizeCharsetName(std::string_view name) {
    std::string result = lowered(name);
    if (result == "shift_jis" || result == "shift-jis" || result == "sjis") return "CP932";
    if (result.empty()) return "utf-8";
    return result;
}

std::string codec(std::string_view text, std::string_view from, std::string_view to) {
    const std::string source = normalizeCharsetName(from);
    const std::string target = normalizeCharsetName(to);
    if (source == target) return std::string(text);
    if (!plainCharsetName(source) || !plainCharsetName(target)) {
        throw std::runtime_error(kUnsupported);
    }
    Converter converter(source, target);
    if (text.size() > (SIZE_MAX - 32) / 4) throw std::runtime_error(kConversionFailed);
    std::vector<char> output(text.size() * 4 + 32, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    const std::size_t failed = static_cast<std::size_t>(-1);
    if (iconv(converter.get(), &in, &inLeft, &out, &outLeft) == failed || inLeft != 0) {
        throw std::runtime_error(kConversionFailed);
    }
    // A charset with shift states (ISO-2022-JP) needs its closing sequence.
    if (iconv(converter.get(), nullptr, nullptr, &out, &outLeft) == failed) {
        throw std::runtime_error(kConversionFailed);
    }
    return std::string(output.data(), static_cast<std::size_t>(out - output.data()));
}

}  // namespace tavra::vemu_adapter
