#include "host/directive_preprocessor.h"

#include <cstddef>
#include <optional>

namespace {

struct Directive {
    bool global;
    std::string name;
    std::string value;
};

bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

size_t skipBlanks(std::string_view line, size_t i) {
    while (i < line.size() && isBlankOrTab(line[i]))
        ++i;
    return i;
}

void cutTrailingCarriageReturns(std::string& text) {
    while (!text.empty() && text.back() == '\r')
        text.pop_back();
}

// A directive starts in column 0 with its keyword and at least one blank or
// tab; a line without a name is none.
std::optional<Directive> parseDirective(std::string_view line) {
    bool global;
    size_t i;
    if (line.starts_with("#globaldefine")) {
        global = true;
        i = std::string_view("#globaldefine").size();
    } else if (line.starts_with("#define")) {
        global = false;
        i = std::string_view("#define").size();
    } else {
        return std::nullopt;
    }
    if (i >= line.size() || !isBlankOrTab(line[i])) return std::nullopt;
    i = skipBlanks(line, i);
    const size_t nameStart = i;
    while (i < line.size() && !isBlankOrTab(line[i]))
        ++i;
    Directive d{global, std::string(line.substr(nameStart, i - nameStart)), {}};
    cutTrailingCarriageReturns(d.name);
    if (d.name.empty()) return std::nullopt;
    d.value = std::string(line.substr(skipBlanks(line, i)));
    cutTrailingCarriageReturns(d.value);
    return d;
}

// Replaces every occurrence from the left; the search goes on after the
// inserted value, so a value is never searched again by its own definition.
void replaceAll(std::string& line, const std::string& name, const std::string& value) {
    size_t at = line.find(name);
    while (at != std::string::npos) {
        line.replace(at, name.size(), value);
        at = line.find(name, at + value.size());
    }
}

// True when some line of the text is a directive. Directives start their
// line with "#", so only the "#" bytes are looked at, not every line.
bool hasDirectiveLine(std::string_view text) {
    for (size_t at = text.find('#'); at != std::string_view::npos; at = text.find('#', at + 1)) {
        if (at != 0 && text[at - 1] != '\n') continue;
        const size_t end = text.find('\n', at);
        const size_t length = end == std::string_view::npos ? std::string_view::npos : end - at;
        if (parseDirective(text.substr(at, length))) return true;
    }
    return false;
}

std::string substituteDirectives(std::string_view text, DefineList& globalDefines) {
    DefineList localDefines;
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const std::string_view piece = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (auto directive = parseDirective(piece)) {
            (directive->global ? globalDefines : localDefines)
                .emplace_back(std::move(directive->name), std::move(directive->value));
            out.append(piece);
        } else if (globalDefines.empty() && localDefines.empty()) {
            out.append(piece);
        } else {
            std::string line(piece);
            for (const auto& [name, value] : globalDefines)
                replaceAll(line, name, value);
            for (const auto& [name, value] : localDefines)
                replaceAll(line, name, value);
            out.append(line);
        }
        if (end == std::string_view::npos) break;
        out.push_back('\n');
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string preprocessDirectives(std::string text, DefineList& globalDefines) {
    // Without any definition every line stays as it is: the text is its own
    // result, and a large dictionary is not copied.
    if (globalDefines.empty() && !hasDirectiveLine(text)) return text;
    return substituteDirectives(text, globalDefines);
}
