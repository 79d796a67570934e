// Parsing JSON that comes from outside the process (command lines, replies
// of a child, save files, configuration files, script texts) without letting
// its shape harm the process: arrays and objects may nest only so deep, the
// tree is built without recursion and in time linear in the text, and a text
// holding a zero byte is refused wherever the byte stands.
//
// The JSON library builds and destroys trees of any depth without recursion,
// but copying and writing a tree recurse once per level; a document nested
// a few hundred thousand deep would end the process on the stack of any
// thread. Every tree parsed here can be copied, written and walked safely.
//
// parseBoundedJson builds the library's tree. A reader that builds values of
// its own gives readBoundedJson a sink with the library's SAX events; the
// nesting rules are applied before the sink sees an event, so every reader
// is bounded by the same code.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavra::base {

// Deepest nesting of arrays and objects accepted from outside. A save file
// nests two levels per level of a script value, and the JSON built-ins stop
// script values at 128 levels, so every value a script can save fits.
inline constexpr std::size_t kMaxJsonNesting = 512;

// Raised for a document nested deeper than its rules allow.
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
    // Whether "//" line comments and "/*" block "*/" comments count as white
    // space.
    bool allowComments = false;
    // How many arrays and objects may nest one inside the other.
    std::size_t maxNesting = kMaxJsonNesting;
    // How many arrays and objects may enclose a key or a value that is no
    // array or object (with maxNesting one more, the deepest containers must
    // be empty). Deeper content refuses the document.
    std::size_t maxContentNesting = kMaxJsonNesting;
};

// The one JSON value in `text`. Errors of the text are the JSON library's
// own parse errors, with its wording. A zero byte anywhere in the JSON text
// (before the value, inside it or a string, in a comment, or after it unless
// trailing text is allowed) refuses it: inside a string the library refuses
// it as a raw control character, where a token would begin as an invalid
// literal, and elsewhere a parse error of its own at the byte says "zero
// byte in the JSON text".
nlohmann::json parseBoundedJson(std::string_view text, JsonReadRules rules = {});

// As parseBoundedJson, but a text that is no JSON value or nests too deep
// gives a discarded value (is_discarded()) instead of an exception, as the
// library's own parse does when asked not to throw.
nlohmann::json parseBoundedJsonOrDiscarded(std::string_view text, JsonReadRules rules = {});

namespace bounded_json_detail {

// Hands the bytes of the text to the library's lexer and counts how many it
// took. The lexer takes a zero byte outside a string for the end of the input
// (a convenience for C strings), which would accept anything after it; such
// a byte is handed on as a value that is no character, so the lexer reports
// it as an invalid literal. Inside a string a zero byte is passed as it is,
// and the lexer refuses it as an unescaped control character. Where a string
// begins is judged by quotes alone, which a quote inside a comment misleads,
// and in a comment the lexer skips any byte: readBoundedJson refuses what
// gets through (the input only chooses the library's wording).
class ZeroByteAwareInput {
public:
    using char_type = char;

    ZeroByteAwareInput(std::string_view text, std::size_t& position)
        : text_(text), position_(position) {}

    std::char_traits<char>::int_type get_character() {
        if (position_ == text_.size()) return std::char_traits<char>::eof();
        const char c = text_[position_++];
        if (inString_) {
            if (escaped_) {
                escaped_ = false;
            } else if (c == '\\') {
                escaped_ = true;
            } else if (c == '"') {
                inString_ = false;
            }
        } else if (c == '"') {
            inString_ = true;
        } else if (c == '\0') {
            return kNotACharacter;
        }
        return std::char_traits<char>::to_int_type(c);
    }

private:
    static constexpr std::char_traits<char>::int_type kNotACharacter = 0x100;

    std::string_view text_;
    std::size_t& position_;  // bytes handed to the lexer
    bool inString_ = false;
    bool escaped_ = false;
};

// Counts the open arrays and objects and applies the nesting rules before
// an event reaches the sink. Inside a discarded container nothing reaches
// it; the container itself reaches it as one call of discarded().
template <class Sink>
class NestingGate {
public:
    using json = nlohmann::json;

    NestingGate(Sink& sink, const JsonReadRules& rules) : sink_(sink), rules_(rules) {}

    bool null() { return content() && (skipped_ > 0 || sink_.null()); }
    bool boolean(bool value) { return content() && (skipped_ > 0 || sink_.boolean(value)); }
    bool number_integer(json::number_integer_t value) {
        return content() && (skipped_ > 0 || sink_.number_integer(value));
    }
    bool number_unsigned(json::number_unsigned_t value) {
        return content() && (skipped_ > 0 || sink_.number_unsigned(value));
    }
    bool number_float(json::number_float_t value, const std::string& text) {
        return content() && (skipped_ > 0 || sink_.number_float(value, text));
    }
    bool string(std::string& value) { return content() && (skipped_ > 0 || sink_.string(value)); }
    bool binary(json::binary_t& value) {
        return content() && (skipped_ > 0 || sink_.binary(value));
    }
    bool key(std::string& name) { return content() && (skipped_ > 0 || sink_.key(name)); }

    bool start_object(std::size_t size) {
        return open() && (skipped_ > 0 || sink_.start_object(size));
    }
    bool start_array(std::size_t size) {
        return open() && (skipped_ > 0 || sink_.start_array(size));
    }
    bool end_object() { return close() || sink_.end_object(); }
    bool end_array() { return close() || sink_.end_array(); }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw error;
    }

private:
    Sink& sink_;
    const JsonReadRules& rules_;
    // Arrays and objects open around the current event, discarded ones
    // included.
    std::size_t depth_ = 0;
    // Containers open inside and including a discarded one.
    std::size_t skipped_ = 0;

    bool content() const {
        if (skipped_ == 0 && depth_ > rules_.maxContentNesting) throw JsonNestingError();
        return true;
    }

    bool open() {
        if (skipped_ > 0) {
            ++skipped_;
        } else if (depth_ >= rules_.maxNesting) {
            if constexpr (requires { sink_.discarded(); }) {
                if (!rules_.discardTooDeep) throw JsonNestingError();
                sink_.discarded();
            } else {
                throw JsonNestingError();
            }
            skipped_ = 1;
        }
        ++depth_;
        return true;
    }

    // True when the container closed was inside a discarded one (or was it),
    // so the sink must not hear of it.
    bool close() {
        --depth_;
        if (skipped_ == 0) return false;
        --skipped_;
        return true;
    }
};

// Throws the parse error of a zero byte that the lexer let through, when the
// part of `text` that is the JSON text holds one. `read` is how many bytes
// the lexer took. Without trailing text the whole text is the JSON text.
// With it, the JSON text is what the lexer took but its last byte, which may
// be the one it looked at past a number to see the number end; that byte is
// no zero byte of the value, which the lexer refuses itself (a zero byte it
// let through earlier stood in a comment, or was its end of input).
void refuseZeroByte(std::string_view text, std::size_t read, const JsonReadRules& rules);

}  // namespace bounded_json_detail

// Feeds the one JSON value in `text` to `sink` (the library's SAX interface,
// plus discarded() when too deep containers are discarded), under `rules`.
// A refused text may have fed the sink part of its events first.
//
// The parser is the library's own, reached below its public entry point: that
// one reads a zero byte as the end of the text, so only an input of our own
// lets the library itself word the refusal of one.
template <class Sink>
void readBoundedJson(std::string_view text, Sink& sink, const JsonReadRules& rules) {
    using namespace bounded_json_detail;
    NestingGate<Sink> gate(sink, rules);
    std::size_t read = 0;
    nlohmann::detail::parser<nlohmann::json, ZeroByteAwareInput> parser{
        ZeroByteAwareInput(text, read), nullptr, /*allow_exceptions_=*/true,
        rules.allowComments};
    parser.sax_parse(&gate, !rules.allowTrailingText);
    refuseZeroByte(text, read, rules);
}

}  // namespace tavra::base
