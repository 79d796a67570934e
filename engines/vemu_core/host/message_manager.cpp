/*
 * Reads a message catalogue file and files its entries by section and key. load reads the whole
 * file and passes it to parseMessageTxt, which walks it line by line. A "!!!" line picks the
 * current section from the word table, and each "*" line after it adds one message. Comments,
 * malformed lines and lines before any known section are skipped, and messages is never cleared,
 * so entries build up across loads.
 */
#include "host/message_manager.h"

#include <array>
#include <optional>
#include <vector>

#include "base/diagnostic_log.h"
#include "base/regular_file.h"

namespace {

constexpr std::string_view kTag = "[MessageManager] ";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSectionPrefix = "!!!";
constexpr std::string_view kEntrySeparator = " : ";

struct SectionWord {
    std::string_view word;
    std::string_view section;
};

// A section line must name one of these words exactly after "!!!": "!!!msge" opens the "error"
// section.
constexpr std::array kSectionWords{
    SectionWord{"msgf", "fatal"}, SectionWord{"msge", "error"}, SectionWord{"msgw", "warning"},
    SectionWord{"msgn", "note"},  SectionWord{"msgj", "log"},
};

void logLine(std::string_view text) {
    DiagnosticLine() << kTag << text;
}

bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

bool isTrailingJunk(char c) {
    return c == '\r' || c == '\n' || isBlankOrTab(c);
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlankOrTab(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlankOrTab(s.back()))
        s.remove_suffix(1);
    return s;
}

std::optional<std::string_view> sectionFor(std::string_view word) {
    for (const SectionWord& s : kSectionWords) {
        if (s.word == word) return s.section;
    }
    return std::nullopt;
}

}  // namespace

bool MessageManager::load(const std::string& path) {
    // Only a regular file is read, and a path holding a zero byte names no
    // file: the system would cut it there and open another one.
    std::optional<RegularFileReader> reader = RegularFileReader::open(path);
    const std::optional<std::string> text = reader ? reader->readAll() : std::nullopt;
    if (!text) {
        logLine("Failed to open message file: " + path);
        return false;
    }
    return parseMessageTxt(*text);
}

bool MessageManager::parseMessageTxt(std::string_view text) {
    std::optional<std::string> current;
    size_t start = 0;
    // The "<=" lets a last line without "\n" be read: end becomes the text size and start moves
    // past it, ending the loop.
    while (start <= text.size()) {
        const size_t newline = text.find('\n', start);
        const size_t end = newline == std::string_view::npos ? text.size() : newline;
        std::string_view line = text.substr(start, end - start);
        start = end + 1;

        // A byte order mark is removed from the start of any line, not only the first.
        if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
        while (!line.empty() && isTrailingJunk(line.back()))
            line.remove_suffix(1);
        if (line.empty() || line.starts_with("//")) continue;

        if (line.starts_with(kSectionPrefix)) {
            // An unknown word leaves the previous section in force.
            if (const auto section = sectionFor(line.substr(kSectionPrefix.size()))) {
                current = std::string(*section);
                logLine("Entering section: " + *current);
            }
            continue;
        }

        if (!line.starts_with('*') || !current) continue;
        const size_t separator = line.find(kEntrySeparator);
        if (separator == std::string_view::npos) continue;
        // The key is what follows the first space between "*" and " : ". For example, "*msge E001
        // : Bad input" files "Bad input" under "E001", and a later line with the same key replaces
        // it.
        const std::string_view left = line.substr(1, separator - 1);
        const size_t blank = left.find(' ');
        if (blank == std::string_view::npos) continue;
        const std::string key(trimBlanks(left.substr(blank + 1)));
        messages[*current][key] = std::string(line.substr(separator + kEntrySeparator.size()));
    }

    std::string summary = "Loaded messages: ";
    for (const auto& [section, entries] : messages) {
        summary += section + "=" + std::to_string(entries.size()) + " ";
    }
    logLine(summary);
    // True once the file was read, even when no entry was found.
    return true;
}
