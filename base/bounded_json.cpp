// The tree builder behind parseBoundedJson: the library's tree, made from
// the events of the bounded reader.
#include "base/bounded_json.h"

#include <string>
#include <utility>
#include <vector>

using nlohmann::json;

namespace tavra::base {

namespace {

// Builds the tree with an explicit stack of open containers, so that no
// step recurses; the nesting is bounded before an event arrives here.
class TreeBuilder {
public:
    // The builder writes straight into the caller's `root`, so that value must outlive the
    // builder; it starts as whatever the caller passed in and is replaced by the first value
    // placed at the top level.
    explicit TreeBuilder(json& root) : root_(root) {}

    bool null() { return leaf(nullptr); }
    bool boolean(bool value) { return leaf(value); }
    bool number_integer(json::number_integer_t value) { return leaf(value); }
    bool number_unsigned(json::number_unsigned_t value) { return leaf(value); }
    bool number_float(json::number_float_t value, const std::string&) { return leaf(value); }
    bool string(std::string& value) { return leaf(std::move(value)); }
    bool binary(json::binary_t& value) { return leaf(json::binary(std::move(value))); }

    // The announced size is ignored: each container starts empty and grows as its members arrive.
    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& name) {
        // For a key already in the object, operator[] returns the existing member, so the later
        // value replaces the earlier one; for a new key it adds a null member that the next placed
        // value fills.
        member_ = &(*open_.back())[name];
        return true;
    }

    // The discarded value takes the slot the too-deep container would have had, so an array keeps
    // its length and a key keeps its member.
    void discarded() { place(json(json::value_t::discarded)); }

private:
    json& root_;
    // The containers currently open, innermost last; each entry points into the tree rooted at
    // `root_`.
    std::vector<json*> open_;
    json* member_ = nullptr;

    // With nothing open, the value becomes the root; in an open array it is appended; otherwise it
    // fills the member that the last key created. It returns where the value landed, so that
    // open() can push a pointer to the stored container.
    json* place(json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            // The address of the stored element is returned, not that of the moved-from local
            // `value`.
            return &parent.back();
        }
        *member_ = std::move(value);
        return member_;
    }

    template <class Value>
    bool leaf(Value&& value) {
        place(json(std::forward<Value>(value)));
        return true;
    }

    bool open(json::value_t type) {
        open_.push_back(place(json(type)));
        return true;
    }

    bool close() {
        // There is no check for an empty stack: it relies on the parser and the nesting gate
        // delivering balanced start and end events.
        open_.pop_back();
        return true;
    }
};

}  // namespace

namespace bounded_json_detail {

void refuseZeroByte(std::string_view text, std::size_t read, const JsonReadRules& rules) {
    // With trailing text, a read of 4 searches bytes 0 to 2, and a read of 0 searches nothing.
    const std::size_t end = rules.allowTrailingText ? (read == 0 ? 0 : read - 1) : text.size();
    const std::size_t zero = text.substr(0, end).find('\0');
    if (zero == std::string_view::npos) return;
    // The reported position is 1-based, so a zero byte at index 3 is reported at byte 4.
    throw json::parse_error::create(101, zero + 1, "zero byte in the JSON text", nullptr);
}

}  // namespace bounded_json_detail

json parseBoundedJson(std::string_view text, JsonReadRules rules) {
    json root;
    TreeBuilder builder(root);
    // When the read throws, the partly built tree in `root` is dropped with it.
    readBoundedJson(text, builder, rules);
    return root;
}

json parseBoundedJsonOrDiscarded(std::string_view text, JsonReadRules rules) {
    // Only the library's exceptions and JsonNestingError are turned into a discarded value; any
    // other exception still propagates.
    try {
        return parseBoundedJson(text, rules);
    } catch (const json::exception&) {
    } catch (const JsonNestingError&) {
    }
    return json(json::value_t::discarded);
}

}  // namespace tavra::base
