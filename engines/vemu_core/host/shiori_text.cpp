/*
 * Builds SHIORI/3.0 request text from a method, an ID, caller headers and references, and reads a
 * response text back into a status, headers and a value. Header names are compared without case
 * when choosing which defaults to add and which caller header supplies the ID, but response header
 * names are kept exactly as written. Two predicates decide when an event's answer is a numeric
 * control value and which NOTIFY ids get no value in the reply.
 */
#include "host/shiori_text.h"

#include <cerrno>
#include <cstdlib>
#include <set>

#include "base/ascii_case.h"

namespace {

constexpr std::string_view kCrlf = "\r\n";

struct DefaultHeader {
    const char* name;
    const char* value;
};

// Each default is written only when no caller header has the same name, ignoring case.
constexpr DefaultHeader kDefaultHeaders[] = {
    {"Charset", "UTF-8"},
    {"Sender", "Tavra"},
    {"SenderType", "Plugin"},
    {"SecurityLevel", "local"},
};

void appendLine(std::string& out, std::string_view name, std::string_view value) {
    out.append(name).append(": ").append(value).append(kCrlf);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Leading decimal digits with an optional sign; 0 when there are none or the
// number does not fit in 32 bits.
int32_t readStatus(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !isDigit(text[i])) return 0;
    int64_t n = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        n = n * 10 + (text[i] - '0');
        // Stopping just above INT32_MAX keeps long digit runs from overflowing n while still
        // letting "-2147483648" fit after negation; "2147483648" passes this check but fails the
        // range check below and gives 0.
        if (n > int64_t{INT32_MAX} + 1) return 0;
    }
    if (negative) n = -n;
    if (n > INT32_MAX || n < INT32_MIN) return 0;
    return static_cast<int32_t>(n);
}

bool isTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string buildShioriRequest(const std::string& method, const std::string& id,
                               const HeaderMap& headers, const std::vector<std::string>& refs) {
    // The caller's names are lower-cased, so a caller's "charset" suppresses the default
    // "Charset".
    std::set<std::string> callerNames;
    for (const auto& [name, value] : headers)
        callerNames.insert(asciiLower(name));

    std::string out = method + " SHIORI/3.0";
    out.append(kCrlf);
    for (const DefaultHeader& h : kDefaultHeaders) {
        if (!callerNames.count(asciiLower(h.name))) appendLine(out, h.name, h.value);
    }
    // A caller header named "ID" in any case replaces the id argument. The map is walked in byte
    // order, so among several spellings the first in that order wins, e.g. "ID" before "id".
    std::string_view idValue = id;
    for (const auto& [name, value] : headers) {
        if (asciiLower(name) == "id") {
            idValue = value;
            break;
        }
    }
    appendLine(out, "ID", idValue);
    std::set<std::string> written;
    for (const auto& [name, value] : headers) {
        const std::string lower = asciiLower(name);
        // Skips the ID header already written, and any header whose name differs only in case from
        // one already written; given "Foo" and "foo", only "Foo" is written.
        if (lower == "id" || !written.insert(lower).second) continue;
        appendLine(out, name, value);
    }
    for (size_t i = 0; i < refs.size(); ++i)
        appendLine(out, "Reference" + std::to_string(i), refs[i]);
    out.append(kCrlf);
    return out;
}

ShioriResponse parseShioriResponse(std::string_view text) {
    ShioriResponse response;
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        const size_t end = text.find(kCrlf, start);
        const std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // An empty line ends the header block and nothing after it is read; a text that begins
        // with CRLF gives the default response.
        if (line.empty()) break;
        if (first) {
            first = false;
            const size_t blank = line.find(' ');
            if (blank != std::string_view::npos) {
                const size_t next = line.find(' ', blank + 1);
                // The status is the token between the first and second blanks: "SHIORI/3.0 200 OK"
                // gives 200. A start line with no blank leaves the status at 0.
                response.status = readStatus(line.substr(blank + 1, next == std::string_view::npos
                                                                        ? std::string_view::npos
                                                                        : next - blank - 1));
            }
        } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
            const std::string name(line.substr(0, colon));
            std::string_view value = line.substr(colon + 1);
            // Only one blank after the colon is dropped; any further leading or trailing blanks
            // stay in the value.
            if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            // A repeated name keeps its last value, and a response "Charset" replaces the default
            // one.
            response.headers[name] = std::string(value);
            if (name == "Value") response.value = std::string(value);
        }
        // A last line without CRLF is still read before the loop ends.
        if (end == std::string_view::npos) break;
        start = end + kCrlf.size();
    }
    return response;
}

bool isNumericEventControlValue(std::string_view id, std::string_view value) {
    if (id.size() < 2 || !id.starts_with("On") || id == "OnTranslate") return false;
    while (!value.empty() && isTrimmed(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && isTrimmed(value.back()))
        value.remove_suffix(1);
    if (value.empty()) return false;
    // Requiring a digit keeps texts such as "inf" or "nan", which strtod accepts, from counting as
    // numbers.
    bool hasDigit = false;
    for (char c : value)
        hasDigit = hasDigit || isDigit(c);
    if (!hasDigit) return false;
    // The interpreter never sets a locale, so strtod reads the POSIX form.
    const std::string number(value);
    char* end = nullptr;
    errno = 0;
    std::strtod(number.c_str(), &end);
    // The whole trimmed text must be consumed: "12" gives true, while "12abc" gives false because
    // end stops at 'a'. ERANGE rejects out-of-range values such as "1e999".
    return errno != ERANGE && end == number.c_str() + number.size();
}

bool isNotifyReturnIgnored(const std::string& id) {
    // Matching is exact and case-sensitive; the id must equal one of these spellings byte for
    // byte.
    static const std::set<std::string> kIgnored{
        "basewareversion",
        "hwnd",
        "uniqueid",
        "capability",
        "ownerghostname",
        "otherghostname",
        "installedsakuraname",
        "installedkeroname",
        "installedghostname",
        "installedshellname",
        "installedballoonname",
        "installedheadlinename",
        "installedplugin",
        "configuredbiffname",
        "ghostpathlist",
        "balloonpathlist",
        "headlinepathlist",
        "pluginpathlist",
        "calendarskinpathlist",
        "calendarpluginpathlist",
        "rateofusegraph",
        "enable_log",
        "enable_debug",
        "OnNotifySelfInfo",
        "OnNotifyBalloonInfo",
        "OnNotifyShellInfo",
        "OnNotifyDressupInfo",
        "OnNotifyUserInfo",
        "OnNotifyOSInfo",
        "OnNotifyFontInfo",
        "OnNotifyInternationalInfo",
    };
    return kIgnored.count(id) > 0;
}
