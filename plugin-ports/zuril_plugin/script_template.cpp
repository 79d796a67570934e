/*
 * Finds, reads and parses the script template. readTemplateText chooses the file and reads it
 * through readSmallFile, bounded by kMaxTemplateBytes. decodeTemplateBytes turns the bytes into
 * code points, and parseScriptTemplate maps each section name to its first script line.
 */
#include "zuril_plugin/script_template.h"

#include <system_error>

#include "base/charset.h"
#include "zuril_plugin/resource_files.h"
#include "zuril_plugin/safe_text.h"
#include "zuril_plugin/unicode_text.h"

namespace tavra::zuril {

namespace {

constexpr std::u32string_view kSectionPrefix = U"#";
constexpr std::u32string_view kScriptPrefix = U"Script:";
constexpr std::u32string_view kByteOrderMark = U"\uFEFF";

std::filesystem::path templateFile(const std::filesystem::path& resources) {
    const std::filesystem::path payload = resources / "payload" / "sstp_sample.txt";
    std::error_code error;
    // The error_code form of exists does not throw; when it fails it reports false, and the plain
    // Resources path is used instead.
    if (std::filesystem::exists(payload, error)) return payload;
    return resources / "sstp_sample.txt";
}

}  // namespace

std::optional<std::u32string> decodeTemplateBytes(std::string_view bytes) {
    if (std::optional<std::u32string> text = decodeUtf8Strictly(bytes)) {
        // The byte-order mark is removed only on the UTF-8 path, and only at the very start.
        if (text->starts_with(kByteOrderMark)) text->erase(0, kByteOrderMark.size());
        return text;
    }
    std::string converted;
    // Bytes that are not UTF-8 are tried as CP932. The converted text is decoded strictly again,
    // so the caller always gets checked code points.
    if (!convertEncodingVM(bytes, "CP932", "UTF-8", converted)) return std::nullopt;
    return decodeUtf8Strictly(converted);
}

std::optional<std::u32string> readTemplateText(const std::optional<std::filesystem::path>& resources) {
    if (!resources) return std::nullopt;
    const SmallFile read = readSmallFile(templateFile(*resources), kMaxTemplateBytes);
    if (read.status != SmallFile::Status::kRead) return std::nullopt;
    return decodeTemplateBytes(read.bytes);
}

ScriptTemplate parseScriptTemplate(std::u32string_view text) {
    ScriptTemplate sections;
    std::string section;
    for (const std::u32string_view line : splitAtLineBreaks(text)) {
        if (line.starts_with(kSectionPrefix)) {
            const std::u32string_view rest = line.substr(kSectionPrefix.size());
            // The name stops at the first comma and is then trimmed, so "# NeoWRD, x" names
            // "NeoWRD"; with no comma, find gives npos and the whole rest is kept.
            section = encodeUtf8(trimWhiteSpace(rest.substr(0, rest.find(U','))));
        } else if (line.starts_with(kScriptPrefix)) {
            const std::u32string_view script = trimWhiteSpace(line.substr(kScriptPrefix.size()));
            // The first script line of a section wins.
            sections.emplace(section, safe(encodeUtf8(script), false));
        }
    }
    return sections;
}

}  // namespace tavra::zuril
