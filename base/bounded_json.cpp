#include "base/bounded_json.h"

#include <string>
#include <utility>
#include <vector>

using nlohmann::json;

namespace tavra::base {

namespace {

// Hands the bytes of the text to the library's lexer. The lexer takes a zero
// byte outside a string for the end of the input (a convenience for C
// strings), which would accept anything after it; such a byte is handed on
// as a value that is no character, so the lexer reports it as an invalid
// literal. Inside a string a zero byte is passed as it is, and the lexer
// refuses it as an unescaped control character.
class ZeroByteAwareInput {
public:
    using char_type = char;

    explicit ZeroByteAwareInput(std::string_view text) : text_(text) {}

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
    std::size_t position_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
};

// Builds the tree from the parser's events with an explicit stack of open
// containers, so that no step recurses, and keeps the nesting bounded.
class BoundedTreeBuilder {
public:
    BoundedTreeBuilder(json& root, const JsonReadRules& rules) : root_(root), rules_(rules) {}

    bool null() { return leaf(nullptr); }
    bool boolean(bool value) { return leaf(value); }
    bool number_integer(json::number_integer_t value) { return leaf(value); }
    bool number_unsigned(json::number_unsigned_t value) { return leaf(value); }
    bool number_float(json::number_float_t value, const std::string&) { return leaf(value); }
    bool string(std::string& value) { return leaf(std::move(value)); }
    bool binary(json::binary_t& value) { return leaf(json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& name) {
        if (skipped_ == 0) member_ = &(*open_.back())[name];
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw error;
    }

private:
    json& root_;
    const JsonReadRules& rules_;
    std::vector<json*> open_;
    json* member_ = nullptr;
    // Containers open inside a discarded one; nothing is built meanwhile.
    std::size_t skipped_ = 0;

    json* place(json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *member_ = std::move(value);
        return member_;
    }

    template <class Value>
    bool leaf(Value&& value) {
        if (skipped_ == 0) place(json(std::forward<Value>(value)));
        return true;
    }

    bool open(json::value_t type) {
        if (skipped_ > 0) {
            ++skipped_;
            return true;
        }
        if (open_.size() >= kMaxJsonNesting) {
            if (!rules_.discardTooDeep) throw JsonNestingError();
            place(json(json::value_t::discarded));
            skipped_ = 1;
            return true;
        }
        open_.push_back(place(json(type)));
        return true;
    }

    bool close() {
        if (skipped_ > 0) {
            --skipped_;
        } else {
            open_.pop_back();
        }
        return true;
    }
};

}  // namespace

json parseBoundedJson(std::string_view text, JsonReadRules rules) {
    json root;
    BoundedTreeBuilder builder(root, rules);
    nlohmann::detail::parser<json, ZeroByteAwareInput> parser{ZeroByteAwareInput(text)};
    parser.sax_parse(&builder, !rules.allowTrailingText);
    return root;
}

}  // namespace tavra::base
