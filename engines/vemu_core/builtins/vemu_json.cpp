#include "builtins/vemu_json.h"

#include <cmath>
#include <stdexcept>

using nlohmann::json;

namespace {

// 2^63: the first integral double beyond the signed 64-bit range.
constexpr double kInt64Bound = 9223372036854775808.0;

[[noreturn]] void nestingLimitReached() {
    throw std::runtime_error("JSON nesting limit");
}

void checkDepth(int depth) {
    if (depth > VemuJson::kNestingLimit) nestingLimitReached();
}

Value decodeNumber(const json& number) {
    if (number.is_number_unsigned()) {
        const auto n = number.get<uint64_t>();
        if (n <= static_cast<uint64_t>(INT64_MAX)) return Value(static_cast<int64_t>(n));
        return Value(static_cast<double>(n));
    }
    if (number.is_number_integer()) return Value(number.get<int64_t>());
    const double d = number.get<double>();
    if (std::isfinite(d) && std::trunc(d) == d && d >= -kInt64Bound && d < kInt64Bound)
        return Value(static_cast<int64_t>(d));
    return Value(d);
}

}  // namespace

Value VemuJson::parse(const std::string& text) {
    // The parser reports how many containers enclose each key, value and
    // container start; refusing there keeps a deep document from being built.
    const json::parser_callback_t limit = [](int depth, json::parse_event_t event, json&) {
        const bool counted =
            event == json::parse_event_t::key || event == json::parse_event_t::value ||
            event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        if (counted) checkDepth(depth);
        return true;
    };
    return decode(json::parse(text, limit, /*allow_exceptions=*/true, /*ignore_comments=*/true), 0);
}

Value VemuJson::decode(const json& document, int depth) {
    checkDepth(depth);
    switch (document.type()) {
        case json::value_t::null:
            return Value();
        case json::value_t::boolean:
            return Value(int32_t{document.get<bool>() ? 1 : 0});
        case json::value_t::string:
            return Value(document.get<std::string>());
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return decodeNumber(document);
        case json::value_t::array: {
            Value::Array elements;
            elements.reserve(document.size());
            for (const json& element : document)
                elements.push_back(decode(element, depth + 1));
            return Value(std::move(elements));
        }
        case json::value_t::object: {
            Value::Dict entries;
            for (const auto& [key, member] : document.items())
                entries.emplace(key, decode(member, depth + 1));
            return Value(std::move(entries));
        }
        default:
            // Binary values never come out of the text parser.
            return Value();
    }
}

json VemuJson::encode(const Value& value, int depth) {
    checkDepth(depth);
    switch (value.getType()) {
        case ValueType::STRING:
            return json(value.asString());
        case ValueType::INT:
            return json(value.asInt64());
        case ValueType::REAL: {
            const double d = value.asReal();
            return std::isfinite(d) ? json(d) : json();
        }
        case ValueType::ARRAY: {
            json elements = json::array();
            for (const Value& element : value.asArray())
                elements.push_back(encode(element, depth + 1));
            return elements;
        }
        case ValueType::DICT: {
            json members = json::object();
            for (const auto& [key, member] : value.asDict())
                members[key] = encode(member, depth + 1);
            return members;
        }
        case ValueType::VOID:
        default:
            return json();
    }
}
