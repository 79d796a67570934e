// Turning the bytes of a dictionary file into UTF-8 text: byte-order mark,
// the declared charset, detection between UTF-8 and CP932, and conversion.
// Every decision that is not silent writes one "[DictionaryManager] " line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"  // isValidUTF8, the structural check used for detection

bool hasNonAscii(std::string_view text);

// The canonical charset of a declared name ("UTF-8", "CP932", ... or "AUTO"),
// with a warning line for a name that is neither known nor one of "", "auto"
// and "default".
std::string normalizeEncodingName(std::string_view name);

// Converts the whole text from a canonical charset into UTF-8; nothing when
// the converter cannot be opened (with a line saying so) or the text is not
// valid in that charset.
std::optional<std::string> convertWithIconv(std::string_view text, const std::string& from);

// The UTF-8 text of a dictionary file. `displayName` only labels messages.
// A text that cannot be converted is returned as its raw bytes.
std::string decodeContent(std::string bytes, std::string_view charset,
                          std::string_view displayName);
