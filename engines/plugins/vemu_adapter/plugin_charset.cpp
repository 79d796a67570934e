/*
 * Reads PLUGIN and SAORI headers and converts their text between charsets with iconv. header()
 * finds a charset name in a message, normalizeCharsetName maps it to a name iconv accepts, and
 * codec converts or returns the text unchanged when both names match. An empty name counts as
 * UTF-8, so a message with no Charset header passes through unchanged.
 */
#include "vemu_adapter/plugin_charset.h"

#include <iconv.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/ascii_case.h"
#include "base/iconv_handle.h"

namespace tavra::vemu_adapter {

namespace {

constexpr const char* kUnsupported = "unsupported charset";
constexpr const char* kConversionFailed = "charset conversion failed";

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

}  // namespace

std::string header(std::string_view text, std::string_view name) {
    const std::string wanted = asciiLower(name);
    // The first line is the request or status line and is never read as a header.
    std::size_t start = text.find("\r\n");
    if (start == std::string_view::npos) return {};
    start += 2;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) return {};
        const std::string_view line = text.substr(start, end - start);
        // The blank line ends the headers; a header after it, or a block with no closing CRLF,
        // gives an empty value.
        if (line.empty()) return {};
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && asciiLower(line.substr(0, colon)) == wanted) {
            // Only leading blanks are stripped; trailing ones stay in the value.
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
    std::string result = asciiLower(name);
    // Example: "Shift_JIS" and "SJIS" both become "CP932"; "UTF-8" becomes "utf-8" and so equals
    // an empty name.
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
    const std::optional<base::IconvHandle> converter =
        base::IconvHandle::open(source.c_str(), target.c_str());
    if (!converter) throw std::runtime_error(kUnsupported);
    // Without this check the buffer size text.size() * 4 + 32 could wrap around.
    if (text.size() > (SIZE_MAX - 32) / 4) throw std::runtime_error(kConversionFailed);
    // Four bytes out for each byte in, plus 32: a 10-byte text gets 72 bytes. Output that does not
    // fit makes iconv fail and the conversion throws.
    std::vector<char> output(text.size() * 4 + 32, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    const std::size_t failed = static_cast<std::size_t>(-1);
    // inLeft is checked too, so a text cut inside a character fails instead of being shortened.
    if (iconv(converter->get(), &in, &inLeft, &out, &outLeft) == failed || inLeft != 0) {
        throw std::runtime_error(kConversionFailed);
    }
    // A charset with shift states (ISO-2022-JP) needs its closing sequence.
    if (iconv(converter->get(), nullptr, nullptr, &out, &outLeft) == failed) {
        throw std::runtime_error(kConversionFailed);
    }
    return std::string(output.data(), static_cast<std::size_t>(out - output.data()));
}

}  // namespace tavra::vemu_adapter
