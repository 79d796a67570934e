/*
 * Builds and reads the SAORI/1.0 texts exchanged with modules. buildSaoriRequest writes the
 * request line, a fixed charset header and one numbered argument header per text. parseSaoriAnswer
 * works in two passes: it first collects the header lines into a map keyed by lower-cased name,
 * then takes "result" from that map and orders the numbered value headers by their number.
 */
#include "builtins/saori_text.h"

#include <cstdint>
#include <map>
#include <optional>

#include "base/ascii_case.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kValuePrefix = "value";
// The largest int32_t; N past it would not fit the int32_t key of the numbered map.
constexpr int64_t kMaxValueNumber = 2147483647;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// N of a header named "value" followed by decimal digits only, when N fits.
std::optional<int32_t> valueNumber(std::string_view name) {
    // Names reach here already lower-cased by parseSaoriAnswer, so a "Value3" header arrives as
    // "value3".
    if (name.substr(0, kValuePrefix.size()) != kValuePrefix) return std::nullopt;
    const std::string_view digits = name.substr(kValuePrefix.size());
    if (digits.empty()) return std::nullopt;
    int64_t number = 0;
    for (const char c : digits) {
        if (!isDigit(c)) return std::nullopt;
        number = number * 10 + (c - '0');
        // Checked after every digit, so the int64_t never overflows: "value2147483648" is dropped,
        // while "value2147483647" is kept.
        if (number > kMaxValueNumber) return std::nullopt;
    }
    return static_cast<int32_t>(number);
}

}  // namespace

std::string buildSaoriRequest(const std::vector<std::string>& arguments) {
    // The charset header is fixed at UTF-8, whatever charset requestLib passes to the parent
    // alongside the text.
    std::string request = "EXECUTE SAORI/1.0\r\nCharset: UTF-8\r\n";
    for (size_t i = 0; i < arguments.size(); ++i) {
        request += "Argument" + std::to_string(i) + ": ";
        request += arguments[i];
        request += kLineEnd;
    }
    // The empty line that ends the header block.
    request += kLineEnd;
    return request;
}

SaoriAnswer parseSaoriAnswer(std::string_view response) {
    std::map<std::string, std::string> headers;
    size_t start = 0;
    bool statusLine = true;
    while (start < response.size()) {
        // A last line without CR LF runs to the end; start then passes the size and the loop ends.
        size_t end = response.find(kLineEnd, start);
        if (end == std::string_view::npos) end = response.size();
        const std::string_view line = response.substr(start, end - start);
        start = end + kLineEnd.size();
        // The first line is skipped whatever it says, so the status code is never read.
        if (statusLine) {
            statusLine = false;
            continue;
        }
        if (line.empty()) break;
        const size_t colon = line.find(':');
        // Lines without a colon are ignored, not treated as an error.
        if (colon == std::string_view::npos) continue;
        std::string_view value = line.substr(colon + 1);
        if (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        // Lower-casing makes "Result" and "RESULT" one key; assignment lets the later one win.
        headers[asciiLower(line.substr(0, colon))] = std::string(value);
    }

    SaoriAnswer answer;
    std::map<int32_t, std::string> numbered;
    for (auto& [name, value] : headers) {
        if (name == "result") {
            answer.result = value;
        } else if (const std::optional<int32_t> n = valueNumber(name)) {
            // Leading zeros are allowed, so "value007" and "value7" share N = 7; the map visits
            // "value007" first, so "value7" wins.
            numbered[*n] = value;
        }
    }
    // The map yields ascending N with gaps closed: headers value0 and value5 give a two-element
    // list.
    for (auto& [n, value] : numbered)
        answer.values.push_back(std::move(value));
    return answer;
}
