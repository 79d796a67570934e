/*
 * Parses a header-style block in one pass over its lines. splitHeaderLine decides whether a line
 * is "Name: value"; a line that is not counts only when it is the first one. Headers collect in
 * parallel key, value and raw-value arrays and in a dictionary. The first empty line ends the scan
 * and the rest becomes the body.
 */
#include "builtins/header_block.h"

#include <string>
#include <utility>

#include "builtins/number_text.h"

namespace {

// The name and raw value of a header line, or false for another line.
bool splitHeaderLine(std::string_view line, std::string_view& name, std::string_view& raw) {
    // A colon at position 0 and a name holding a blank or tab are both rejected. "Type: text"
    // gives "Type" and "text", while "a b: c" is not a header.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    name = line.substr(0, colon);
    if (name.find_first_of(" \t") != std::string_view::npos) return false;
    raw = line.substr(colon + 1);
    // Only one blank is dropped: "X:  y" keeps " y".
    if (!raw.empty() && (raw[0] == ' ' || raw[0] == '\t')) raw.remove_prefix(1);
    return true;
}

}  // namespace

Value parseHeaderBlock(std::string_view text, bool convert) {
    std::string start;
    Value::Dict header;
    Value::Array keys;
    Value::Array values;
    Value::Array rawValues;
    std::string body;

    size_t from = 0;
    bool firstLine = true;
    // Using <= lets a last line without a newline be read; next = size + 1 then ends the loop.
    while (from <= text.size()) {
        const size_t newline = text.find('\n', from);
        const size_t next = newline == std::string_view::npos ? text.size() + 1 : newline + 1;
        std::string_view line =
            text.substr(from, (newline == std::string_view::npos ? text.size() : newline) - from);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (line.empty()) {
            // A "\r\n" line is empty after its '\r' is stripped and ends the headers too; text
            // that ends at that newline leaves the body empty.
            if (next <= text.size()) body = std::string(text.substr(next));
            break;
        }
        std::string_view name;
        std::string_view raw;
        if (splitHeaderLine(line, name, raw)) {
            const Value rawValue{std::string(raw)};
            const Value value = convert ? autoConvert(rawValue, true) : rawValue;
            keys.emplace_back(std::string(name));
            values.push_back(value);
            rawValues.push_back(rawValue);
            // In the dictionary a repeated name keeps its last value, while the arrays keep every
            // occurrence in order.
            header[std::string(name)] = value;
        } else if (firstLine) {
            start = std::string(line);
        }
        firstLine = false;
        from = next;
    }

    Value::Dict result;
    result.emplace("start", Value(std::move(start)));
    result.emplace("header", Value(std::move(header)));
    result.emplace("key", Value(std::move(keys)));
    result.emplace("value", Value(std::move(values)));
    result.emplace("rawvalue", Value(std::move(rawValues)));
    result.emplace("body", Value(std::move(body)));
    return Value(std::move(result));
}
