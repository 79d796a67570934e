// Parsing JSON that comes from outside the process (command lines, replies
// of a child, save files, configuration files) without letting its shape
// harm the process: arrays and objects may nest only so deep, the tree is
// built without recursion, and a zero byte is never taken for the end of
// the text.
//
// The JSON library builds and destroys trees of any depth without recursion,
// but copying and writing a tree recurse once per level; a document nested
// a few hundred thousand deep would end the process on the stack of any
// thread. Every tree parsed here can be copied, written and walked safely.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace tavra::base {

// Deepest nesting of arrays and objects accepted from outside. A save file
// nests two levels per level of a script value, and the JSON built-ins stop
// script values at 128 levels, so every value a script can save fits.
inline constexpr std::size_t kMaxJsonNesting = 512;

// Raised for a document nested deeper than kMaxJsonNesting.
class JsonNestingError : public std::runtime_error {
public:
    JsonNestingError() : std::runtime_error("JSON nesting too deep") {}
};

struct JsonReadRules {
    // Whether anything but white space may follow the value (it is then
    // ignored, like a stream read of one value).
    bool allowTrailingText = false;
    // What happens to an array or object nested deeper than the limit: by
    // default the whole document is refused with JsonNestingError; when set,
    // that array or object alone becomes a discarded value (is_discarded())
    // and its content is read over without being built.
    bool discardTooDeep = false;
};

// The one JSON value in `text`. Errors of the text are the JSON library's
// own parse errors, with its wording; a zero byte outside a string is an
// invalid character like any other, not the end of the text.
nlohmann::json parseBoundedJson(std::string_view text, JsonReadRules rules = {});

}  // namespace tavra::base
