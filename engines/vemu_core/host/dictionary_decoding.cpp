/*
 * Decodes a dictionary file's bytes into UTF-8 by a fixed order of checks. A leading UTF-8
 * byte-order mark wins over everything. Otherwise the declared charset, canonicalised by
 * normalizeEncodingName, picks one of three paths. Declared UTF-8 that fails validation is retried
 * as CP932. Any other named charset is converted through CharsetConverter, unless its content is
 * non-ASCII and already valid UTF-8. AUTO tries UTF-8 and then CP932. When a conversion fails, the
 * raw bytes are returned so that loading can continue.
 */
#include "host/dictionary_decoding.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/charset.h"
#include "base/charset_converter.h"
#include "vm/vm_log.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void log(const std::string& text) {
    vmLog("[DictionaryManager] " + text);
}

}  // namespace

bool hasNonAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<uint8_t>(c) >= 0x80) return true;
    }
    return false;
}

std::string normalizeEncodingName(std::string_view name) {
    std::string canonical = normalizeEncodingNameVM(name);
    if (canonical == "AUTO") {
        const std::string folded = foldCharsetName(name);
        if (!folded.empty() && folded != "auto" && folded != "default")
            log("Unknown encoding name '" + folded + "', falling back to auto-detection");
    }
    return canonical;
}

std::optional<std::string> convertWithIconv(std::string_view text, const std::string& from) {
    auto converter = CharsetConverter::open(from, "UTF-8");
    if (!converter) {
        // errno is copied first because building and logging the message may call functions that
        // change it.
        const int error = errno;
        log("iconv_open(UTF-8, " + from + ") failed: " + std::strerror(error));
        return std::nullopt;
    }
    return converter->convert(text);
}

std::string decodeContent(std::string bytes, std::string_view charset,
                          std::string_view displayName) {
    const std::string name(displayName);
    // A byte-order mark overrides any declared charset: it is stripped and the rest is returned
    // without a validity check.
    if (bytes.size() >= kByteOrderMark.size() && bytes.starts_with(kByteOrderMark)) {
        bytes.erase(0, kByteOrderMark.size());
        return bytes;
    }
    const std::string canonical = normalizeEncodingName(charset);
    if (canonical == "UTF-8") {
        if (isValidUTF8(bytes)) return bytes;
        if (auto converted = convertWithIconv(bytes, "CP932")) {
            log("WARNING: " + name +
                " declared UTF-8 but contains invalid UTF-8; converted from CP932");
            return std::move(*converted);
        }
        log("ERROR: " + name +
            " is not valid UTF-8 and CP932 conversion failed; loading raw bytes (may mis-parse)");
        return bytes;
    }
    if (canonical != "AUTO") {
        // Pure ASCII text does not override the declaration and still goes through the converter;
        // only content with non-ASCII bytes that passes the UTF-8 check is taken as UTF-8.
        if (hasNonAscii(bytes) && isValidUTF8(bytes)) {
            log("WARNING: " + name + " declared " + canonical +
                " but content is valid UTF-8; using as UTF-8");
            return bytes;
        }
        if (auto converted = convertWithIconv(bytes, canonical)) return std::move(*converted);
        log("ERROR: " + name + ": " + canonical +
            " -> UTF-8 conversion failed; loading raw bytes (may mis-parse)");
        return bytes;
    }
    if (isValidUTF8(bytes)) return bytes;
    if (auto converted = convertWithIconv(bytes, "CP932")) {
        log(name + ": detected CP932/Shift_JIS, converted to UTF-8");
        return std::move(*converted);
    }
    log("ERROR: " + name +
        ": encoding detection failed (not UTF-8, CP932 conversion failed); loading raw bytes");
    return bytes;
}
