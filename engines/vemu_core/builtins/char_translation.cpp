/*
 * Expands TRANSLATE's set notation into code point lists and maps text through two such lists.
 * expandCharacterSet walks the decoded set once, turning escapes and ranges into plain code
 * points. translateCharacters expands both sets, indexes the first position of each code point of
 * `from`, then rewrites each code point of the text.
 */
#include "builtins/char_translation.h"

#include <algorithm>
#include <unordered_map>

#include "base/utf8.h"

namespace {

// Only these letters become control codes; any other escaped character, a backslash or "-"
// included, stands for itself.
uint32_t escaped(uint32_t c) {
    switch (c) {
        case '0': return 0;
        case 'a': return 7;
        case 'b': return 8;
        case 'e': return 27;
        case 'f': return 12;
        case 'n': return 10;
        case 'r': return 13;
        case 't': return 9;
        case 'v': return 11;
        default: return c;
    }
}

}  // namespace

std::vector<uint32_t> expandCharacterSet(std::string_view set) {
    const std::vector<uint32_t> in = decodeUtf8(set);
    std::vector<uint32_t> out;
    for (size_t i = 0; i < in.size(); ++i) {
        const uint32_t c = in[i];
        const bool last = i + 1 == in.size();
        // A range needs a character already in `out` and one after "-", so an escaped start counts
        // too: "\n-z" runs from 10.
        if (c == '-' && !last && !out.empty()) {
            // The character after "-" is taken as it stands, never as an escape.
            const uint32_t first = out.back();
            const uint32_t second = in[++i];
            out.pop_back();
            // The start was already popped, so "z-a" leaves neither "z" nor "a".
            if (second < first) continue;
            // Computed in 64 bits so a start near UINT32_MAX cannot wrap; from "a" (97) the end is
            // at most 97 + 255 = 352.
            const uint64_t end = std::min<uint64_t>(second, uint64_t{first} + kMaxTranslationRange - 1);
            for (uint64_t cp = first; cp <= end; ++cp)
                out.push_back(static_cast<uint32_t>(cp));
        } else if (c == '\\' && !last) {
            out.push_back(escaped(in[++i]));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string translateCharacters(std::string_view text, std::string_view from, std::string_view to) {
    const std::vector<uint32_t> source = decodeUtf8(text);
    const std::vector<uint32_t> fromSet = expandCharacterSet(from);
    std::vector<uint32_t> toSet = expandCharacterSet(to);
    const bool deleting = toSet.empty();
    // From "abc" with to "x" the target becomes "xxx"; an empty `to` means deleting instead.
    if (!deleting && toSet.size() < fromSet.size()) toSet.resize(fromSet.size(), toSet.back());

    // The first position of each code point of `from` wins.
    std::unordered_map<uint32_t, size_t> position;
    // emplace leaves an existing key alone, so a repeated code point keeps its first position.
    for (size_t k = 0; k < fromSet.size(); ++k)
        position.emplace(fromSet[k], k);

    std::string out;
    out.reserve(text.size());
    for (uint32_t cp : source) {
        const auto found = position.find(cp);
        if (found == position.end()) {
            appendUtf8(out, cp);
        } else if (!deleting) {
            appendUtf8(out, toSet[found->second]);
        }
    }
    return out;
}
