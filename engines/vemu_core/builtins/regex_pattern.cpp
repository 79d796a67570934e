// The ECMAScript pattern dialect of the regular-expression built-ins,
// translated token by token into PCRE2 syntax. PCRE2 runs the translation in
// its own non-UTF 32-bit mode without Unicode properties, so "\d", "\w",
// "\s", "\b" and case folding stay ASCII, as in the standard library's
// wide-character ECMAScript engine.
#include "builtins/regex_pattern.h"

#include <cstddef>
#include <cstdio>

#include "base/hex_digit.h"

namespace {

bool isHexDigit(uint32_t c) {
    return tavra::base::hexDigitValue(c) >= 0;
}

bool isDecimalDigit(uint32_t c) {
    return c >= '0' && c <= '9';
}

bool isAsciiLetter(uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// ECMAScript's line terminators, as the inside of a PCRE2 class.
constexpr std::u32string_view kLineTerminators = U"\\n\\r\\x{2028}\\x{2029}";

class Translator {
public:
    Translator(const std::vector<uint32_t>& pattern, bool multiline)
        : in_(pattern), multiline_(multiline) {}

    std::u32string run() {
        while (i_ < in_.size()) {
            const uint32_t c = in_[i_++];
            switch (c) {
                case '\\': escape(); break;
                case '(': openGroup(); break;
                case ')': closeGroup(); break;
                case '[': characterClass(); break;
                case '.': atom(U"[^" + std::u32string(kLineTerminators) + U"]"); break;
                case '^': assertion(multiline_ ? U"(?<![^" + std::u32string(kLineTerminators) + U"])"
                                               : U"\\A");
                    break;
                case '$': assertion(multiline_ ? U"(?![^" + std::u32string(kLineTerminators) + U"])"
                                               : U"\\z");
                    break;
                case '|': assertion(U"|"); break;
                case '*':
                case '+':
                case '?': quantifier(std::u32string(1, static_cast<char32_t>(c))); break;
                case '{': quantifier(interval()); break;
                case ']':
                case '}': literal(c); break;
                default:
                    out_.push_back(static_cast<char32_t>(c));
                    canRepeat_ = true;
            }
        }
        if (!groups_.empty()) throw RegexError("missing closing parenthesis");
        return std::move(out_);
    }

private:
    const std::vector<uint32_t>& in_;
    const bool multiline_;
    size_t i_ = 0;
    std::u32string out_;
    // Whether the last item is an atom a quantifier may follow.
    bool canRepeat_ = false;
    // Open groups; true for a lookahead, which cannot be repeated.
    std::vector<bool> groups_;

    bool next(uint32_t c) const { return i_ < in_.size() && in_[i_] == c; }

    void atom(const std::u32string& text) {
        out_ += text;
        canRepeat_ = true;
    }

    void assertion(const std::u32string& text) {
        out_ += text;
        canRepeat_ = false;
    }

    // One code point, written as a hexadecimal escape so that nothing in it
    // is read as syntax.
    void emitCodePoint(uint32_t c) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "\\x{%x}", static_cast<unsigned>(c));
        for (const char* p = buffer; *p; ++p)
            out_.push_back(static_cast<char32_t>(*p));
    }

    void literal(uint32_t c) {
        emitCodePoint(c);
        canRepeat_ = true;
    }

    void openGroup() {
        if (next('?')) {
            const uint32_t kind = i_ + 1 < in_.size() ? in_[i_ + 1] : 0;
            if (kind != ':' && kind != '=' && kind != '!') throw RegexError("invalid group");
            i_ += 2;
            out_ += U"(?";
            out_.push_back(static_cast<char32_t>(kind));
            groups_.push_back(kind != ':');
        } else {
            out_ += U"(";
            groups_.push_back(false);
        }
        canRepeat_ = false;
    }

    void closeGroup() {
        if (groups_.empty()) throw RegexError("unmatched closing parenthesis");
        const bool lookahead = groups_.back();
        groups_.pop_back();
        out_ += U")";
        canRepeat_ = !lookahead;
    }

    // "{n}", "{n,}" or "{n,m}", copied; PCRE2 judges the numbers.
    std::u32string interval() {
        std::u32string text = U"{";
        const auto digits = [&] {
            const size_t from = i_;
            while (i_ < in_.size() && isDecimalDigit(in_[i_]))
                text.push_back(static_cast<char32_t>(in_[i_++]));
            return i_ > from;
        };
        if (!digits()) throw RegexError("invalid interval");
        if (next(',')) {
            text += U",";
            ++i_;
            digits();
        }
        if (!next('}')) throw RegexError("invalid interval");
        ++i_;
        return text + U"}";
    }

    void quantifier(const std::u32string& text) {
        if (!canRepeat_) throw RegexError("nothing to repeat");
        out_ += text;
        if (next('?')) {
            out_ += U"?";
            ++i_;
        }
        canRepeat_ = false;
    }

    // Code points of a "\xHH" or "\uHHHH" escape, the letter already read.
    uint32_t hexEscape(size_t count) {
        uint32_t value = 0;
        for (size_t k = 0; k < count; ++k) {
            if (i_ >= in_.size() || !isHexDigit(in_[i_])) throw RegexError("invalid hexadecimal escape");
            value = value * 16 + static_cast<uint32_t>(tavra::base::hexDigitValue(in_[i_++]));
        }
        return value;
    }

    // The escapes that mean one code point in and out of classes; false for
    // any other letter.
    bool characterEscape(uint32_t e, bool inClass) {
        switch (e) {
            case 'f': emitCodePoint('\f'); return true;
            case 'n': emitCodePoint('\n'); return true;
            case 'r': emitCodePoint('\r'); return true;
            case 't': emitCodePoint('\t'); return true;
            case 'v': emitCodePoint('\v'); return true;
            case '0': emitCodePoint(0); return true;
            case 'x': emitCodePoint(hexEscape(2)); return true;
            case 'u': emitCodePoint(hexEscape(4)); return true;
            case 'c': {
                // A control letter (digits and "_" too inside classes); any
                // other "\c" is a backslash followed by "c".
                const uint32_t x = i_ < in_.size() ? in_[i_] : 0;
                if (isAsciiLetter(x) || (inClass && (isDecimalDigit(x) || x == '_'))) {
                    ++i_;
                    emitCodePoint(x % 32);
                } else {
                    emitCodePoint('\\');
                    emitCodePoint('c');
                }
                return true;
            }
            default: return false;
        }
    }

    bool classEscape(uint32_t e) {
        switch (e) {
            case 'd': case 'D': case 's': case 'S': case 'w': case 'W':
                out_.push_back(U'\\');
                out_.push_back(static_cast<char32_t>(e));
                return true;
            default: return false;
        }
    }

    void escape() {
        if (i_ >= in_.size()) throw RegexError("trailing backslash");
        const uint32_t e = in_[i_++];
        if (e == 'b' || e == 'B') {
            assertion(e == 'b' ? U"\\b" : U"\\B");
        } else if (classEscape(e) || characterEscape(e, false)) {
            canRepeat_ = true;
        } else if (e >= '1' && e <= '9') {
            // A back-reference takes every digit that follows.
            out_ += U"\\g{";
            out_.push_back(static_cast<char32_t>(e));
            while (i_ < in_.size() && isDecimalDigit(in_[i_]))
                out_.push_back(static_cast<char32_t>(in_[i_++]));
            out_ += U"}";
            canRepeat_ = true;
        } else {
            literal(e);
        }
    }

    void classMemberEscape() {
        if (i_ >= in_.size()) throw RegexError("trailing backslash");
        const uint32_t e = in_[i_++];
        if (e == 'b') {
            emitCodePoint('\b');
        } else if (isDecimalDigit(e) && e != '0') {
            throw RegexError("back-reference in a character class");
        } else if (!classEscape(e) && !characterEscape(e, true)) {
            emitCodePoint(e);
        }
    }

    // Inside a class, after a "[": a named class such as "[:alpha:]" is
    // copied whole for PCRE2, which reads it the same way; any other "[" is
    // a plain character.
    void namedClassOrBracket() {
        if (next(':')) {
            for (size_t k = i_ + 1; k + 1 < in_.size() && in_[k] != ']'; ++k) {
                if (in_[k] == ':' && in_[k + 1] == ']') {
                    out_ += U"[";
                    for (size_t j = i_; j <= k + 1; ++j)
                        out_.push_back(static_cast<char32_t>(in_[j]));
                    i_ = k + 2;
                    return;
                }
            }
        }
        emitCodePoint('[');
    }

    // The class after its "[", up to and with its "]". "[]" matches nothing
    // and "[^]" any character (PCRE2_ALLOW_EMPTY_CLASS reads them so).
    void characterClass() {
        out_ += U"[";
        if (next('^')) {
            out_ += U"^";
            ++i_;
        }
        while (true) {
            if (i_ >= in_.size()) throw RegexError("missing terminating ] for character class");
            const uint32_t c = in_[i_++];
            if (c == ']') break;
            if (c == '\\') {
                classMemberEscape();
            } else if (c == '[') {
                namedClassOrBracket();
            } else {
                out_.push_back(static_cast<char32_t>(c));
            }
        }
        out_ += U"]";
        canRepeat_ = true;
    }
};

}  // namespace

std::string expandShortHexEscapes(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size());
    size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] != '\\' || i + 1 == pattern.size()) {
            out.push_back(pattern[i++]);
            continue;
        }
        const bool singleHex = pattern[i + 1] == 'x' && i + 2 < pattern.size() &&
                               isHexDigit(static_cast<unsigned char>(pattern[i + 2])) &&
                               (i + 3 == pattern.size() ||
                                !isHexDigit(static_cast<unsigned char>(pattern[i + 3])));
        if (singleHex) {
            out += "\\x0";
            out.push_back(pattern[i + 2]);
            i += 3;
        } else {
            out.append(pattern, i, 2);
            i += 2;
        }
    }
    return out;
}

std::u32string translateEcmaScriptPattern(const std::vector<uint32_t>& pattern, bool multiline) {
    return Translator(pattern, multiline).run();
}
