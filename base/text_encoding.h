// Base64 and percent (URL) encoding of byte strings, and the choice between
// them by a script's kind word.
#pragma once

#include <string>
#include <string_view>

namespace Base64 {
// Standard alphabet, "=" padding, no line breaks.
std::string encode(std::string_view bytes);
// Never fails: stops at the first "=" or NUL byte or at the end; a character
// outside the alphabet counts as the value 0.
std::string decode(std::string_view text);
}  // namespace Base64

// What percent-encoding does with "~": STRENCODE and GETSTRURLENCODE encode
// it, FREADENCODE keeps it.
enum class Tilde { Encoded, Kept };

// Keeps A-Z, a-z, 0-9, "_", "-" and "." (and "~" when `tilde` says so); every
// other byte becomes "%XX" with upper-case digits, except that a blank
// becomes "+" when `plus` is set.
std::string urlEncode(std::string_view bytes, bool plus, Tilde tilde = Tilde::Encoded);

// Turns "%" and two hexadecimal digits into their byte and copies a malformed
// escape as it is; with `plus`, "+" becomes a blank.
std::string urlDecode(std::string_view text, bool plus);

enum class TextEncodingKind { Base64, UrlPlus, UrlPercent };

// The kind word is ASCII-lower-cased: "base64" selects Base64; "url" or any
// word containing "url+" selects the form with "+" for blanks; any other word
// the plain percent form.
TextEncodingKind textEncodingKindFromName(std::string_view kind);

std::string encodeText(std::string_view bytes, TextEncodingKind kind);
std::string decodeText(std::string_view text, TextEncodingKind kind);
