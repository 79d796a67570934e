/*
 * Parses a raw request in three steps. It refuses NUL bytes and bytes that are not strict UTF-8,
 * then cuts the decoded text at each CR LF. Finally it matches the start line against the four
 * known forms and reads every middle piece as a name, a colon and a value. Any failure returns
 * nothing, never a partly filled request.
 */
#include "zuril_plugin/plugin_request.h"

#include <array>
#include <vector>

#include "zuril_plugin/unicode_case.h"
#include "zuril_plugin/unicode_text.h"

namespace tavra::zuril {

namespace {

constexpr std::array<std::u32string_view, 4> kStartLines{
    U"GET PLUGIN/2.0", U"GET PLUGIN/2.0M", U"NOTIFY PLUGIN/2.0", U"NOTIFY PLUGIN/2.0M"};
constexpr std::u32string_view kNotifyPrefix = U"NOTIFY ";
constexpr std::u32string_view kLineEnd = U"\r\n";

// Only the pair CR LF separates pieces; a lone CR or LF stays inside a piece. Text after the last
// CR LF becomes the final piece, so "A\r\n\r\n" gives "A", "" and "".
std::vector<std::u32string_view> splitAtLineEnds(std::u32string_view text) {
    std::vector<std::u32string_view> pieces;
    for (;;) {
        const std::size_t end = text.find(kLineEnd);
        pieces.push_back(text.substr(0, end));
        if (end == std::u32string_view::npos) return pieces;
        text.remove_prefix(end + kLineEnd.size());
    }
}

}  // namespace

std::optional<PluginRequest> parsePluginRequest(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
    const std::optional<std::u32string> text = decodeUtf8Strictly(bytes);
    if (!text) return std::nullopt;

    // The text ends in CR LF CR LF, so the last two pieces are empty.
    const std::vector<std::u32string_view> pieces = splitAtLineEnds(*text);
    const std::size_t count = pieces.size();
    // Three pieces is the least a request can have: "GET PLUGIN/2.0\r\n\r\n" splits into the start
    // line and two empty pieces, and carries no headers.
    if (count < 3 || !pieces[count - 1].empty() || !pieces[count - 2].empty()) return std::nullopt;

    PluginRequest request;
    const std::u32string_view startLine = pieces.front();
    // The prefix alone decides notify; the value is only used once the whole line is found in
    // kStartLines below.
    request.notify = startLine.starts_with(kNotifyPrefix);
    bool known = false;
    for (const std::u32string_view line : kStartLines) known = known || startLine == line;
    if (!known) return std::nullopt;

    // The bound i + 2 < count skips the two trailing empty pieces. An empty line among the headers
    // has no colon and fails the request.
    for (std::size_t i = 1; i + 2 < count; ++i) {
        const std::u32string_view line = pieces[i];
        const std::size_t colon = line.find(U':');
        if (colon == std::u32string_view::npos || colon == 0) return std::nullopt;
        // Lower-casing the name before emplace makes "ID" and "id" count as the same name, so the
        // second one is refused as a duplicate.
        std::string name = encodeUtf8(toLowerCase(line.substr(0, colon)));
        std::string value = encodeUtf8(trimWhiteSpace(line.substr(colon + 1)));
        if (!request.headers.emplace(std::move(name), std::move(value)).second) return std::nullopt;
    }
    return request;
}

}  // namespace tavra::zuril
