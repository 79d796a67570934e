/*
 * Handles UTF-8 byte strings by lead-byte length: sequenceLength reads 2, 3 or 4 from a lead byte.
 * Validation, decoding and length counting accept a sequence when that many continuation bytes
 * follow its lead. decodeUtf8 and utf8Length treat each byte of a broken sequence as one character
 * of its own. The two index functions count every non-continuation byte as a character start.
 * encoding back goes through appendUtf8, which utf8Slice uses on decoded code points.
 */
#include "base/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Continuation bytes have the bit pattern 10xxxxxx, i.e. 0x80..0xBF.
bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

// Returns 0 for ASCII, continuation bytes and 0xF8..0xFF, so callers handle ASCII themselves. For
// example, 0xE2 gives 3.
size_t sequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

bool isValidUTF8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // Runs of plain ASCII, most of a dictionary, go eight bytes a step.
        while (text.size() - i >= sizeof(uint64_t)) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            // The mask tests the high bit of all eight bytes at once, and memcpy reads the word
            // without alignment demands. A word with any non-ASCII byte falls through to the
            // byte-wise check below.
            if ((word & 0x8080808080808080ULL) != 0) break;
            i += sizeof word;
        }
        if (i >= text.size()) break;
        const auto lead = static_cast<unsigned char>(text[i]);
        // Rejects a stray continuation byte or a 0xF8+ lead (length 0), and a sequence cut off by
        // the end, such as a final lone 0xC3.
        const size_t length = lead < 0x80 ? 1 : sequenceLength(lead);
        if (length == 0 || length > text.size() - i) return false;
        for (size_t k = 1; k < length; ++k) {
            if (!isContinuation(static_cast<unsigned char>(text[i + k]))) return false;
        }
        i += length;
    }
    return true;
}

std::vector<uint32_t> decodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        const size_t len = sequenceLength(lead);
        bool valid = len != 0 && i + len <= text.size();
        for (size_t k = 1; valid && k < len; ++k) {
            valid = isContinuation(static_cast<unsigned char>(text[i + k]));
        }
        // A broken lead is kept as its own byte value, so 0xC3 followed by 'A' decodes to 0xC3,
        // 0x41.
        if (!valid) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // 0x7F >> len keeps the lead's payload bits: 5 bits for len 2, 4 for 3, 3 for 4. For
        // example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        uint32_t cp = lead & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Picks the byte count from the value alone, e.g. 0xE9 gives C3 A9, and anything above 0xFFFF
// takes four bytes.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp <= 0xFFFF) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string utf8Slice(const std::vector<uint32_t>& codePoints, size_t start, size_t count) {
    const size_t size = codePoints.size();
    start = std::min(start, size);
    // Start is clamped to the size. A count past the end is cut to the end, and checking count <=
    // size first keeps start + count from overflowing. For example, size 5, start 3, count 10
    // gives code points 3..4.
    const size_t end = (count <= size && start + count <= size) ? start + count : size;
    std::string out;
    out.reserve(end - start);
    for (size_t i = start; i < end; ++i)
        appendUtf8(out, codePoints[i]);
    return out;
}

size_t utf8Length(std::string_view text) {
    size_t count = 0;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t len = lead < 0x80 ? 1 : sequenceLength(lead);
        bool valid = len != 0 && i + len <= text.size();
        for (size_t k = 1; valid && k < len; ++k) {
            valid = isContinuation(static_cast<unsigned char>(text[i + k]));
        }
        // A broken sequence counts as one character and advances one byte, so the count equals
        // decodeUtf8's output size.
        i += valid ? len : 1;
        ++count;
    }
    return count;
}

size_t utf8ByteIndexFromChar(std::string_view text, size_t n) {
    size_t starts = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isContinuation(static_cast<unsigned char>(text[i]))) continue;
        // Returns the offset of the n-th non-continuation byte, or text.size() when n is past the
        // last. In "aé" (61 C3 A9), n = 1 gives 1 and n = 2 gives 3.
        if (starts == n) return i;
        ++starts;
    }
    return text.size();
}

size_t utf8CharIndexFromByte(std::string_view text, size_t n) {
    // Counts character starts strictly before byte n, clamped to the text, so byte 3 of "aé" gives
    // 2.
    const size_t end = std::min(n, text.size());
    size_t starts = 0;
    for (size_t i = 0; i < end; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[i]))) ++starts;
    }
    return starts;
}
