// The mapping between script values and JSON, and the reading of JSON text
// into script values.
#include "builtins/vemu_json.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/bounded_json.h"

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

Value unsignedNumber(uint64_t n) {
    if (n <= static_cast<uint64_t>(INT64_MAX)) return Value(static_cast<int64_t>(n));
    return Value(static_cast<double>(n));
}

// A number written with fraction or exponent: an integer when its value is
// integral and inside the signed 64-bit range.
Value fractionalNumber(double d) {
    if (std::isfinite(d) && std::trunc(d) == d && d >= -kInt64Bound && d < kInt64Bound)
        return Value(static_cast<int64_t>(d));
    return Value(d);
}

Value decodeNumber(const json& number) {
    if (number.is_number_unsigned()) return unsignedNumber(number.get<uint64_t>());
    if (number.is_number_integer()) return Value(number.get<int64_t>());
    return fractionalNumber(number.get<double>());
}

// Builds the value straight from the events of the bounded reader, with an
// explicit stack of open containers: linear in the text and free of
// recursion. The reader reads an integer written without fraction or
// exponent as a double only when it fits no 64-bit integer, and such a
// number stays a real whatever its value.
class ValueBuilder {
public:
    Value take() { return std::move(root_); }

    bool null() { return place(Value()); }
    bool boolean(bool value) { return place(Value(int32_t{value ? 1 : 0})); }
    bool number_integer(json::number_integer_t value) { return place(Value(int64_t{value})); }
    bool number_unsigned(json::number_unsigned_t value) { return place(unsignedNumber(value)); }
    bool number_float(json::number_float_t value, const std::string& text) {
        const bool integerText = text.find_first_of(".eE") == std::string::npos;
        return place(integerText ? Value(value) : fractionalNumber(value));
    }
    bool string(std::string& value) { return place(Value(std::move(value))); }
    bool binary(json::binary_t&) { return place(Value()); }

    bool start_object(std::size_t) {
        open_.emplace_back(true);
        return true;
    }
    bool start_array(std::size_t) {
        open_.emplace_back(false);
        return true;
    }
    bool key(std::string& name) {
        open_.back().key = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

private:
    struct Container {
        explicit Container(bool object) : isObject(object) {}
        bool isObject;
        Value::Array elements;
        Value::Dict members;
        std::string key;
    };

    Value root_;
    std::vector<Container> open_;

    // A repeated key keeps the last value, as in the library's own trees.
    bool place(Value value) {
        if (open_.empty()) {
            root_ = std::move(value);
        } else if (Container& parent = open_.back(); parent.isObject) {
            parent.members.insert_or_assign(std::move(parent.key), std::move(value));
        } else {
            parent.elements.push_back(std::move(value));
        }
        return true;
    }

    bool close() {
        Container done = std::move(open_.back());
        open_.pop_back();
        return place(done.isObject ? Value(std::move(done.members))
                                   : Value(std::move(done.elements)));
    }
};

}  // namespace

Value VemuJson::parse(const std::string& text) {
    // A key or a value may lie inside kNestingLimit containers; one more
    // container may open there as long as it stays empty.
    const tavra::base::JsonReadRules rules{
        .allowComments = true,
        .maxNesting = kNestingLimit + 1,
        .maxContentNesting = kNestingLimit,
    };
    ValueBuilder builder;
    try {
        tavra::base::readBoundedJson(text, builder, rules);
    } catch (const tavra::base::JsonNestingError&) {
        nestingLimitReached();
    }
    return builder.take();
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
