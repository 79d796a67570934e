/*
 * Turns a player instance into a script. The instance's wrd value, or else its file extension,
 * picks a kind. The template section for that kind is used, falling back to NoWRD and then to the
 * built-in text. substitute fills in the title and format, and every inserted text passes through
 * safe first.
 */
#include "zuril_plugin/script_builder.h"

#include "zuril_plugin/safe_text.h"
#include "zuril_plugin/script_template.h"
#include "zuril_plugin/unicode_case.h"
#include "zuril_plugin/unicode_text.h"

namespace tavra::zuril {

namespace {

constexpr std::string_view kTitleField = "$title";
constexpr std::string_view kFormatField = "$format";
constexpr std::string_view kNeoKind = "NeoWRD";
constexpr std::string_view kPlainKind = "NoWRD";
constexpr std::string_view kNeoExtension = "NEO";
constexpr std::string_view kUnknownTitle = "Unknown";
constexpr std::string_view kDefaultFormat = "MIDI";

// Text that is not UTF-8 gives "", so buildScript then treats the file as having no extension.
std::string upperCased(std::string_view text) {
    const std::optional<std::u32string> decoded = decodeUtf8Strictly(text);
    if (!decoded) return {};
    return encodeUtf8(toUpperCase(*decoded));
}

// The script of a section when it has a non-empty one.
std::optional<std::string_view> sectionScript(const ScriptTemplate& sections, std::string_view name) {
    const auto found = sections.find(std::string(name));
    // An empty script counts as absent, so the caller moves on to its next choice.
    if (found == sections.end() || found->second.empty()) return std::nullopt;
    return found->second;
}

}  // namespace

// Only the last path component is searched, so a dot in a folder name is ignored: "a.b/song" gives
// "", "x/song.mid" gives "mid" and "song." gives "".
std::string fileExtension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string substitute(std::string_view scriptTemplate, std::string_view title,
                       std::string_view format) {
    std::string out;
    std::size_t i = 0;
    while (i < scriptTemplate.size()) {
        const std::string_view rest = scriptTemplate.substr(i);
        if (rest.starts_with(kTitleField)) {
            out += title;
            i += kTitleField.size();
        } else if (rest.starts_with(kFormatField)) {
            out += format;
            i += kFormatField.size();
        } else {
            out += scriptTemplate[i];
            ++i;
        }
        // The size is checked after every step, so building stops as soon as the output passes the
        // limit rather than after the whole template.
        if (out.size() > kMaxScriptBytes) return {};
    }
    return out;
}

std::string buildScript(const PlayerInstance& instance,
                        const std::optional<std::u32string>& templateText) {
    const ScriptTemplate sections = templateText ? parseScriptTemplate(*templateText) : ScriptTemplate{};
    const std::string extension = upperCased(fileExtension(instance.fileName));
    // The kind is the wrd value when there is one, else NeoWRD when the upper-cased extension is
    // NEO, else NoWRD; "x.Neo" without wrd gives NeoWRD.
    const std::string kind = safe(instance.wrd ? *instance.wrd
                                  : extension == kNeoExtension ? std::string(kNeoKind)
                                                               : std::string(kPlainKind),
                                  false);

    std::optional<std::string_view> scriptTemplate = sectionScript(sections, kind);
    // A kind with no usable section falls back to NoWRD, then below to kBuiltInScript.
    if (!scriptTemplate) scriptTemplate = sectionScript(sections, kPlainKind);

    // Only the title has its backslashes doubled; an empty title, or one that is not UTF-8,
    // becomes Unknown.
    std::string title = safe(instance.title, true);
    if (title.empty()) title = kUnknownTitle;
    // A file without an extension reports MIDI; "song.mid" reports MID, since the extension is
    // already upper-cased.
    const std::string format = extension.empty() ? std::string(kDefaultFormat) : safe(extension, false);
    return substitute(scriptTemplate.value_or(kBuiltInScript), title, format);
}

}  // namespace tavra::zuril
