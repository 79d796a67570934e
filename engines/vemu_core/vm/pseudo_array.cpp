/*
 * Splits, counts, indexes and joins texts read as lists of fields separated by a delimiter. The
 * three readers keep the same rules: an empty text has no fields, and an empty delimiter makes
 * each byte a field. Otherwise each search resumes just past the last delimiter found, so adjacent
 * delimiters give empty fields and the text after the last delimiter is always a field.
 */
#include "vm/pseudo_array.h"

std::vector<std::string> splitPseudoArray(std::string_view text, std::string_view delimiter) {
    std::vector<std::string> fields;
    if (text.empty()) return fields;
    if (delimiter.empty()) {
        fields.reserve(text.size());
        for (char c : text)
            fields.emplace_back(1, c);
        return fields;
    }
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(delimiter, from);
        if (at == std::string_view::npos) break;
        fields.emplace_back(text.substr(from, at - from));
        // Skipping the whole delimiter means matches never overlap: "aaa" split on "aa" gives ""
        // and "a".
        from = at + delimiter.size();
    }
    fields.emplace_back(text.substr(from));
    return fields;
}

size_t pseudoArrayCount(std::string_view text, std::string_view delimiter) {
    if (text.empty()) return 0;
    if (delimiter.empty()) return text.size();
    // Starts at one because n delimiters separate n+1 fields; "a,,b" with "," finds two delimiters
    // and counts 3.
    size_t count = 1;
    for (size_t at = text.find(delimiter); at != std::string_view::npos;
         at = text.find(delimiter, at + delimiter.size())) {
        ++count;
    }
    return count;
}

std::optional<std::string_view> pseudoArrayField(std::string_view text, std::string_view delimiter,
                                                 size_t index) {
    if (text.empty()) return std::nullopt;
    if (delimiter.empty()) {
        if (index >= text.size()) return std::nullopt;
        return text.substr(index, 1);
    }
    size_t from = 0;
    // Skips index delimiters; for index 2 of "a,b" the second search fails, so nothing is
    // returned.
    for (size_t i = 0; i < index; ++i) {
        const size_t at = text.find(delimiter, from);
        if (at == std::string_view::npos) return std::nullopt;
        from = at + delimiter.size();
    }
    const size_t at = text.find(delimiter, from);
    return text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
}

// The delimiter goes only between fields, so an empty list and a list holding one empty field both
// give an empty text.
std::string joinPseudoArray(const std::vector<std::string>& fields, std::string_view delimiter) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out.append(delimiter);
        out.append(fields[i]);
    }
    return out;
}
