/*
 * Encodes and decodes Base64 and percent escapes over byte strings, and dispatches between them by
 * TextEncodingKind. The Base64 pair share one 64-character alphabet and a 128-entry reverse table
 * built at compile time. The URL pair share the unreserved-character test. encodeText and
 * decodeText pick a pair by the kind that textEncodingKindFromName derives from a word. Neither
 * decoder reports errors: malformed input still yields bytes.
 */
#include "base/text_encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/ascii_case.h"
#include "base/hex_digit.h"

namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Indexed by the low seven bits of a byte; characters outside the alphabet
// decode as 0.
constexpr std::array<uint8_t, 128> kBase64Values = [] {
    // The table starts zeroed, so 'A' and every character outside the alphabet both decode to 0.
    std::array<uint8_t, 128> values{};
    for (size_t i = 0; i < kBase64Alphabet.size(); ++i) {
        values[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<uint8_t>(i);
    }
    return values;
}();

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Every byte outside these ranges is escaped, including all bytes at or above 0x80; '~' is kept
// only with Tilde::Kept.
bool isUrlUnreserved(char c, Tilde tilde) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || (c == '~' && tilde == Tilde::Kept);
}

}  // namespace

namespace Base64 {

std::string encode(std::string_view bytes) {
    std::string out;
    // Reserves four characters per started group of three bytes, e.g. 5 bytes reserve 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form a 24-bit group cut into four 6-bit indices, e.g. "Man" = 0x4D616E gives
        // 19, 22, 5, 46, which encode as "TWFu".
        const uint32_t group = (static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16) |
                               (static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8) |
                               static_cast<uint8_t>(bytes[i + 2]);
        out.push_back(kBase64Alphabet[(group >> 18) & 0x3F]);
        out.push_back(kBase64Alphabet[(group >> 12) & 0x3F]);
        out.push_back(kBase64Alphabet[(group >> 6) & 0x3F]);
        out.push_back(kBase64Alphabet[group & 0x3F]);
    }
    // One leftover byte gives two characters and "==", and two leftover bytes give three
    // characters and "=". For example, "M" becomes "TQ==".
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (rest == 2) group |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        out.push_back(kBase64Alphabet[(group >> 18) & 0x3F]);
        out.push_back(kBase64Alphabet[(group >> 12) & 0x3F]);
        out.push_back(rest == 2 ? kBase64Alphabet[(group >> 6) & 0x3F] : '=');
        out.push_back('=');
    }
    return out;
}

std::string decode(std::string_view text) {
    // Only the characters before the first "=" or NUL take part; a byte is
    // produced when both characters carrying its bits are among them.
    size_t end = 0;
    while (end < text.size() && text[end] != '=' && text[end] != '\0')
        ++end;

    std::string out;
    out.reserve(end / 4 * 3 + 2);
    for (size_t group = 0; group < end; group += 4) {
        uint8_t v[4] = {0, 0, 0, 0};
        // A short final group still yields bytes: 2 characters give 1 byte and 3 give 2, while a
        // lone character gives none. For example, "TQ" decodes to "M".
        const size_t present = std::min<size_t>(4, end - group);
        for (size_t k = 0; k < present; ++k) {
            // Masking to seven bits keeps any byte inside the 128-entry table; a byte at or above
            // 0x80 reads the entry of its low seven bits.
            v[k] = kBase64Values[static_cast<uint8_t>(text[group + k]) & 0x7F];
        }
        if (present >= 2) out.push_back(static_cast<char>((v[0] << 2) | (v[1] >> 4)));
        if (present >= 3) out.push_back(static_cast<char>(((v[1] & 0x0F) << 4) | (v[2] >> 2)));
        if (present >= 4) out.push_back(static_cast<char>(((v[2] & 0x03) << 6) | v[3]));
    }
    return out;
}

}  // namespace Base64

std::string urlEncode(std::string_view bytes, bool plus, Tilde tilde) {
    std::string out;
    // Reserves the input size, which is exact when nothing is escaped; each escaped byte takes
    // three characters.
    out.reserve(bytes.size());
    for (char c : bytes) {
        if (isUrlUnreserved(c, tilde)) {
            out.push_back(c);
        } else if (c == ' ' && plus) {
            out.push_back('+');
        } else {
            const auto b = static_cast<uint8_t>(c);
            out.push_back('%');
            // Upper-case digits from the table, e.g. a blank without plus becomes "%20" and byte
            // 0xE9 becomes "%E9".
            out.push_back(kHexDigits[b >> 4]);
            out.push_back(kHexDigits[b & 0x0F]);
        }
    }
    return out;
}

std::string urlDecode(std::string_view text, bool plus) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escape needs two characters after the '%'. A '%' near the end, or one followed by a
        // non-hex digit, is copied as it is and scanning resumes at the next character, so "%4G"
        // stays "%4G".
        if (c == '%' && i + 2 < text.size()) {
            const int high = tavra::base::hexDigitValue(text[i + 1]);
            const int low = tavra::base::hexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>((high << 4) | low));
                i += 2;
                continue;
            }
        }
        // The '+' rule applies only to characters not consumed by an escape, so "%2B" yields a
        // literal '+' even with plus.
        out.push_back(c == '+' && plus ? ' ' : c);
    }
    return out;
}

TextEncodingKind textEncodingKindFromName(std::string_view kind) {
    const std::string lowered = asciiLower(kind);
    if (lowered == "base64") return TextEncodingKind::Base64;
    // "base64" and "url" must match exactly after lower-casing, while any word containing "url+"
    // also picks the plus form. Anything else, such as "url-" or an empty word, falls to plain
    // percent.
    if (lowered == "url" || lowered.find("url+") != std::string::npos) {
        return TextEncodingKind::UrlPlus;
    }
    return TextEncodingKind::UrlPercent;
}

std::string encodeText(std::string_view bytes, TextEncodingKind kind) {
    switch (kind) {
        // Both URL forms use the default Tilde::Encoded, so '~' is always escaped here.
        // UrlPercent, and any value outside the enumerators, breaks out to the shared fallback.
        case TextEncodingKind::Base64:
            return Base64::encode(bytes);
        case TextEncodingKind::UrlPlus:
            return urlEncode(bytes, true);
        case TextEncodingKind::UrlPercent:
            break;
    }
    return urlEncode(bytes, false);
}

// Mirrors encodeText; the URL forms differ only in whether '+' decodes to a blank.
std::string decodeText(std::string_view text, TextEncodingKind kind) {
    switch (kind) {
        case TextEncodingKind::Base64:
            return Base64::decode(text);
        case TextEncodingKind::UrlPlus:
            return urlDecode(text, true);
        case TextEncodingKind::UrlPercent:
            break;
    }
    return urlDecode(text, false);
}
