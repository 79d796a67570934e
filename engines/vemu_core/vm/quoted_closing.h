// Where a bracketed stretch of embedded code ends, for the scanners of
// embedded expressions in texts ("%[n]" in interpolation, "%(...)" in
// E.EvalEmbedValue).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Position of the `close` that ends a stretch opened just before `from`,
// counting nested `open`/`close` pairs, or npos when none does. Inside
// single or double quotes nothing counts; a quote is ended only by the same
// quote character.
inline size_t findQuotedClosing(std::string_view text, size_t from, char open, char close) {
    int64_t depth = 1;
    char quote = 0;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == open) {
            ++depth;
        } else if (c == close && --depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}
