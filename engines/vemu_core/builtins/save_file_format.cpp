/*
 * Converts runtime values to and from the JSON objects of the variable save file. encodeSavedValue
 * tags each value with a one-letter kind and recurses into arrays and dicts. decodeSavedValue
 * reverses this, and one undecodable nested element fails the whole value. parseSaveFileText turns
 * text into JSON without throwing. isSupportedSaveFormat checks only the top level of a parsed
 * document.
 */
#include "builtins/save_file_format.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "base/bounded_json.h"

using nlohmann::json;

namespace {

// The six kinds that encodeSavedValue writes.
bool isKnownKind(const std::string& kind) {
    return kind == "s" || kind == "i" || kind == "r" || kind == "a" || kind == "d" || kind == "v";
}

// 2^63 as a double: the first value past the signed 64-bit range.
constexpr double kTwoTo63 = 9223372036854775808.0;

// A JSON number (or boolean) as a 64-bit integer: fractions are cut off, an
// integer above the signed range wraps as it does everywhere in the
// language; a real outside the range does not decode.
std::optional<int64_t> integerOf(const json& v) {
    switch (v.type()) {
        case json::value_t::number_integer:
            return v.get<int64_t>();
        case json::value_t::number_unsigned:
            // Values above the int64_t maximum wrap: 18446744073709551615 becomes -1.
            return static_cast<int64_t>(v.get<uint64_t>());
        case json::value_t::boolean:
            return v.get<bool>() ? 1 : 0;
        case json::value_t::number_float: {
            const double d = v.get<double>();
            // The negated comparison also rejects NaN. -2^63 is exactly representable and
            // accepted; 2^63 and above are refused, since converting them to int64_t is undefined.
            if (!(d >= -kTwoTo63 && d < kTwoTo63)) return std::nullopt;
            // The conversion truncates toward zero: -2.7 becomes -2.
            return static_cast<int64_t>(d);
        }
        default:
            return std::nullopt;
    }
}

std::optional<double> realOf(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            // Accepted because encodeSavedValue writes null for a NaN or an infinity; it comes
            // back as 0.0, not as the saved real.
            return 0.0;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            // Integers beyond 2^53 lose precision as doubles.
            return v.get<double>();
        case json::value_t::boolean:
            return v.get<bool>() ? 1.0 : 0.0;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<json> parseSaveFileText(std::string_view text) {
    try {
        // Any JSON parse failure is caught and reported as no value.
        return tavra::base::parseBoundedJson(text, {.discardTooDeep = true});
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

json encodeSavedValue(const Value& value) {
    json out = json::object();
    switch (value.getType()) {
        case ValueType::STRING:
            out["t"] = "s";
            out["v"] = value.text();
            break;
        case ValueType::INT:
            out["t"] = "i";
            out["v"] = value.integer();
            break;
        case ValueType::REAL:
            out["t"] = "r";
            // NaN and infinities have no JSON form, so they are written as null.
            out["v"] = std::isfinite(value.real()) ? json(value.real()) : json(nullptr);
            break;
        case ValueType::ARRAY: {
            json elements = json::array();
            for (const Value& element : value.array())
                elements.push_back(encodeSavedValue(element));
            out["t"] = "a";
            out["v"] = std::move(elements);
            break;
        }
        case ValueType::DICT: {
            json members = json::object();
            for (const auto& [key, element] : value.dict())
                members[key] = encodeSavedValue(element);
            out["t"] = "d";
            out["v"] = std::move(members);
            break;
        }
        default:
            // Void and any other type get only the "t" member, with no "v".
            out["t"] = "v";
            break;
    }
    return out;
}

std::optional<Value> decodeSavedValue(const json& encoded) {
    if (!encoded.is_object()) return std::nullopt;
    // A missing "t" defaults to void, so an object {"v": 5} decodes as void.
    std::string kind = "v";
    if (const auto t = encoded.find("t"); t != encoded.end()) {
        if (!t->is_string()) return std::nullopt;
        kind = t->get<std::string>();
    }
    const auto v = encoded.find("v");
    const bool hasV = v != encoded.end();

    if (kind == "s") {
        // For "s", "i" and "r", a missing "v" gives the kind's empty value, but a "v" of the wrong
        // JSON type fails.
        if (!hasV) return Value(std::string());
        if (!v->is_string()) return std::nullopt;
        return Value(v->get<std::string>());
    }
    if (kind == "i") {
        if (!hasV) return Value(int64_t{0});
        const std::optional<int64_t> n = integerOf(*v);
        if (!n) return std::nullopt;
        return Value(*n);
    }
    if (kind == "r") {
        if (!hasV) return Value(0.0);
        const std::optional<double> d = realOf(*v);
        if (!d) return std::nullopt;
        return Value(*d);
    }
    if (kind == "a") {
        Value::Array elements;
        // Unlike the scalar kinds, a "v" that is not an array gives an empty array instead of
        // failing: {"t": "a", "v": 5} decodes to [].
        if (hasV && v->is_array()) {
            for (const json& element : *v) {
                std::optional<Value> decoded = decodeSavedValue(element);
                // The failure of one element propagates up through every enclosing array and dict.
                if (!decoded) return std::nullopt;
                elements.push_back(std::move(*decoded));
            }
        }
        return Value(std::move(elements));
    }
    if (kind == "d") {
        Value::Dict members;
        if (hasV && v->is_object()) {
            for (const auto& [key, element] : v->items()) {
                std::optional<Value> decoded = decodeSavedValue(element);
                if (!decoded) return std::nullopt;
                // JSON object keys are unique, so emplace adds each key exactly once.
                members.emplace(key, std::move(*decoded));
            }
        }
        return Value(std::move(members));
    }
    // Unknown kinds such as "x" decode as void, like "v"; only isSupportedSaveFormat refuses them,
    // and only at the top level.
    return Value();
}

bool isSupportedSaveFormat(const json& document) {
    if (!document.is_object()) return false;
    // Each member must carry a known "t"; elements nested inside arrays and dicts are not checked
    // here.
    for (const auto& [name, member] : document.items()) {
        if (!member.is_object()) return false;
        const auto t = member.find("t");
        if (t == member.end() || !t->is_string() || !isKnownKind(t->get<std::string>()))
            return false;
    }
    return true;
}
