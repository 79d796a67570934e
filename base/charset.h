// Charset names: folding into canonical names, code-page numbers, and
// whole-text conversion between charsets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// ASCII lower-casing, then every "-", "_" and blank removed: the form in
// which charset names are compared.
std::string foldCharsetName(std::string_view name);

// Folds a charset name and looks it up in the alias table. Returns one of "UTF-8",
// "CP932", "CP950", "CP936", "GB18030", "CP949", or "AUTO" for any other name,
// the empty one included.
std::string normalizeEncodingNameVM(std::string_view name);

// The name handed to iconv for a charset name, or nothing when the name is not
// one we convert. Accepts every alias of the table above (except AUTO) plus
// the folded forms of "EUC-JP" and "ISO-2022-JP". Only names made here ever
// reach iconv, so a caller's spelling (blanks, "Shift_JIS" meaning the
// glibc table that differs from CP932 in backslash and tilde) never does.
std::optional<std::string> iconvCharsetName(std::string_view name);

// Converts the whole input from one charset to another. On success replaces
// `output` and returns true; on failure (unknown charset, input not valid in
// the source charset or not representable in the target) returns false and
// leaves `output` untouched. Never throws.
bool convertEncodingVM(std::string_view input, std::string_view from, std::string_view to,
                       std::string& output);

// Code-page number of a charset name, matched after ASCII lower-casing only
// ("shiftjis" is not "shift_jis"); 0 for an unknown name.
int32_t charsetTextToId(std::string_view name);

// Charset name of a code-page number; "UTF-8" for an unknown number.
std::string charsetIdToText(int32_t id);
