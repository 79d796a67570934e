/*
 * Decodes UTF-8 strictly and encodes it again, counts UTF-16 units, and tests for white space and
 * line breaks. Trimming and splitting into lines build on those tests. Sequence lengths come from
 * base's sequenceLength and encoding from appendUtf8; every value check is done here.
 */
#include "zuril_plugin/unicode_text.h"

#include "base/utf8.h"

namespace tavra::zuril {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;
constexpr char32_t kFirstSupplementary = 0x10000;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The smallest value a sequence of each length may carry; anything below is
// an over-long form.
constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, kFirstSupplementary};

}  // namespace

std::optional<std::u32string> decodeUtf8Strictly(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // Lengths follow base's one sequence rule; only the values are
        // checked further here.
        const std::size_t length = lead < 0x80 ? 1 : sequenceLength(lead);
        // Length 0 marks a lead byte that sequenceLength refuses; the size test catches a sequence
        // cut short by the end of the input.
        if (length == 0 || bytes.size() - i < length) return std::nullopt;
        // 0x7F >> length masks the lead's payload bits; length 3 gives 0x0F, the four bits of
        // 1110xxxx.
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(bytes[i + k]);
            if (!isContinuation(byte)) return std::nullopt;
            value = (value << 6) | (byte & 0x3F);
        }
        // A value below the smallest for its length, such as 0x41 carried in two bytes, is
        // refused, as are surrogates and values past U+10FFFF.
        if (value < kSmallestOfLength[length] || value > kLastCodePoint ||
            (value >= kFirstSurrogate && value <= kLastSurrogate)) {
            return std::nullopt;
        }
        out.push_back(value);
        i += length;
    }
    return out;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    // The reserve is one byte per code point, the least the output can take.
    out.reserve(text.size());
    for (const char32_t c : text)
        appendUtf8(out, static_cast<uint32_t>(c));
    return out;
}

// Counts from the bytes alone and relies on well-formed input: C3 A9 counts 1, and a four-byte
// sequence (lead F0 to F7) counts 2.
std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (const char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        // Every lead byte starts one unit; a four-byte lead starts a pair.
        if (!isContinuation(value)) ++units;
        if ((value & 0xF8) == 0xF0) ++units;
    }
    return units;
}

bool isWhiteSpace(char32_t c) {
    switch (c) {
        case U'\t':
        case U' ':
        case 0x00A0:
        case 0x1680:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

bool isLineBreak(char32_t c) {
    // U+000A to U+000D covers LF, VT, FF and CR.
    return (c >= U'\n' && c <= U'\r') || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

std::u32string_view trimWhiteSpace(std::u32string_view text) {
    while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Every break ends a piece and the end of the text closes the last, so "a\r\nb" gives "a", "" and
// "b", and "" gives one empty piece.
std::vector<std::u32string_view> splitAtLineBreaks(std::u32string_view text) {
    std::vector<std::u32string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text[i])) {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

}  // namespace tavra::zuril
