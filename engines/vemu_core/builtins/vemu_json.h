// The mapping between script values and JSON documents, used by the JSON
// built-ins. Nesting is bounded so that neither a document nor a value can
// run the recursion of the mapping out of stack.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "syntax/value.h"

class VemuJson {
public:
    // Containers that may enclose a key or a value (an element inside more
    // is refused with "JSON nesting limit").
    static constexpr int kNestingLimit = 128;

    // Parses text (line and block comments allowed) and decodes it. Throws
    // the library's parse errors and std::runtime_error("JSON nesting limit").
    // The values are built straight from the text, not through decode: only
    // the text tells an integer too large for 64 bits (a real, whatever its
    // value) from a number written with fraction or exponent.
    static Value parse(const std::string& text);

    // Decodes a tree the library built. null: void; true/false: 1/0;
    // integers that fit 64 signed bits and integral numbers inside that
    // range: integers; any other number: real; arrays and objects: arrays and
    // dictionaries.
    static Value decode(const nlohmann::json& json, int depth);

    // void and non-finite reals: null; dictionaries: objects (keys in byte
    // order). Throws std::runtime_error("JSON nesting limit").
    static nlohmann::json encode(const Value& value, int depth);
};
