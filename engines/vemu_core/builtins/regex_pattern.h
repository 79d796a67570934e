// Patterns of the regular-expression built-ins: the ECMAScript dialect that
// scripts write, turned into an equivalent pattern for the matching engine
// (PCRE2, 32-bit code units, one code point per unit).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A pattern that cannot be compiled or a match the engine gave up on; the
// text is the engine's own short message.
class RegexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lets scripts write "\x" with a single hexadecimal digit: "\xA" becomes
// "\x0A" when the digit is not followed by another one. Every other
// backslash pair is copied whole, so an escaped backslash never starts a
// rewrite. Works on the bytes of the UTF-8 pattern.
std::string expandShortHexEscapes(std::string_view pattern);

// The ECMAScript pattern (code points) as a PCRE2 pattern with the same
// meaning: "." and "^"/"$" keep ECMAScript's line terminators (LF, CR,
// U+2028, U+2029), "$" matches only at the very end outside multi-line
// mode, "\v", "\0", "\cX", "\xHH" and "\uHHHH" are ECMAScript's, decimal
// escapes are back-references, other escaped letters stand for themselves,
// and PCRE2-only syntax ("(?<", "(*", possessive quantifiers) is refused.
// Throws RegexError for a pattern the ECMAScript grammar rejects.
std::u32string translateEcmaScriptPattern(const std::vector<uint32_t>& pattern, bool multiline);
