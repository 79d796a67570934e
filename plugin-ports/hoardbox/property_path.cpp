#include "hoardbox/property_path.h"

#include <cstring>

namespace hoardbox {

namespace {

constexpr char k_ghost_marker[] = ".ext.ghost(";
// Accepted when the path has no leading dot before "ext".
constexpr char k_short_ghost_marker[] = "ext.ghost(";
constexpr char k_key_marker[] = ".key(";

// The text from `begin` up to the next ")" as a malloc'ed copy, with *after
// set past that ")". Null when there is no ")" (or no memory: *out_of_memory).
char* text_up_to_parenthesis(const char* begin, const char** after, bool* out_of_memory) {
    const char* end = std::strchr(begin, ')');
    if (end == nullptr) return nullptr;
    const size_t length = static_cast<size_t>(end - begin);
    auto* text = static_cast<char*>(std::malloc(length + 1));
    if (text == nullptr) {
        *out_of_memory = true;
        return nullptr;
    }
    std::memcpy(text, begin, length);
    text[length] = '\0';
    *after = end + 1;
    return text;
}

}  // namespace

bool parse_property(const char* path, PropertyPath* property, bool* out_of_memory) {
    *out_of_memory = false;
    const char* ghost_start = std::strstr(path, k_ghost_marker);
    if (ghost_start != nullptr) {
        ghost_start += sizeof k_ghost_marker - 1;
    } else {
        ghost_start = std::strstr(path, k_short_ghost_marker);
        if (ghost_start == nullptr) return false;
        ghost_start += sizeof k_short_ghost_marker - 1;
    }
    const char* after_ghost = nullptr;
    property->ghost.reset(text_up_to_parenthesis(ghost_start, &after_ghost, out_of_memory));
    if (!property->ghost || *property->ghost == '\0') return false;

    const char* key_start = std::strstr(after_ghost, k_key_marker);
    if (key_start == nullptr) return false;
    const char* after_key = nullptr;
    property->key.reset(
        text_up_to_parenthesis(key_start + sizeof k_key_marker - 1, &after_key, out_of_memory));
    return property->key != nullptr;
}

}  // namespace hoardbox
