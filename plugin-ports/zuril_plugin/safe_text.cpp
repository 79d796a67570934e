/*
 * Checks a text's whole encoding first, then rewrites it byte by byte into one line.
 */
#include "zuril_plugin/safe_text.h"

#include "zuril_plugin/unicode_text.h"

namespace tavra::zuril {

std::string safe(std::string_view text, bool doubleBackslashes) {
    // Byte-wise rewriting is sound only on valid UTF-8, where backslash, CR, LF and NUL bytes
    // never occur inside a multi-byte sequence.
    if (!decodeUtf8Strictly(text)) return {};
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\' && doubleBackslashes) {
            out += "\\\\";
        } else if (c == '\r' || c == '\n' || c == '\0') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace tavra::zuril
