// A text read as the list of the fields between occurrences of a delimiter.
// An empty text has no fields; an empty delimiter makes every byte a field;
// otherwise no field is dropped, empty ones and the last one included.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> splitPseudoArray(std::string_view text, std::string_view delimiter);

// The number of fields, without building them.
size_t pseudoArrayCount(std::string_view text, std::string_view delimiter);

// Field `index`, or nothing when there is no such field.
std::optional<std::string_view> pseudoArrayField(std::string_view text, std::string_view delimiter,
                                                 size_t index);

std::string joinPseudoArray(const std::vector<std::string>& fields, std::string_view delimiter);
