/*
 * Maps text to upper or lower case one code point at a time. toUpperCase first tries the
 * iota-subscript rule, then the table of expansions, and otherwise towupper_l in a C.UTF-8 locale.
 * toLowerCase special-cases only U+0130 and otherwise uses towlower_l. The locale is created on
 * first use and shared by every later call.
 */
#include "zuril_plugin/unicode_case.h"

#include <locale.h>
#include <wctype.h>

#include <array>

namespace tavra::zuril {

namespace {

// One-to-one mappings come from the C library's UTF-8 locale, which carries
// the whole Unicode table; without that locale only ASCII letters change.
// Freed when the library is unloaded.
class UnicodeLocale {
public:
    // newlocale returns (locale_t)0 when C.UTF-8 is not available; that null is kept, and each
    // mapping checks it before use.
    UnicodeLocale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {}
    ~UnicodeLocale() {
        // Only a locale that was actually created is freed.
        if (locale_ != static_cast<locale_t>(0)) freelocale(locale_);
    }
    // Copying is disabled so that the one handle is freed exactly once.
    UnicodeLocale(const UnicodeLocale&) = delete;
    UnicodeLocale& operator=(const UnicodeLocale&) = delete;

    locale_t get() const { return locale_; }

private:
    locale_t locale_;
};

locale_t unicodeLocale() {
    // A function-local static is created on the first case mapping, its initialization is
    // thread-safe by the language, and it is destroyed at unload.
    static const UnicodeLocale locale;
    return locale.get();
}

char32_t simpleUpper(char32_t c) {
    if (const locale_t locale = unicodeLocale(); locale != static_cast<locale_t>(0)) {
        // towupper_l returns its argument unchanged for a character that has no simple upper-case
        // mapping.
        return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
    }
    // The ASCII fallback: 'q' (0x71) becomes 0x71 - 0x61 + 0x41 = 0x51, which is 'Q'.
    return (c >= U'a' && c <= U'z') ? c - U'a' + U'A' : c;
}

char32_t simpleLower(char32_t c) {
    if (const locale_t locale = unicodeLocale(); locale != static_cast<locale_t>(0)) {
        return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
    }
    return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c;
}

// One code point and the sequence of several code points that replaces it.
struct FullMapping {
    char32_t from;
    std::u32string_view to;
};

// The unconditional upper-case mappings to more than one character, apart
// from the Greek letters with a subscript iota that expandIotaSubscript
// handles by rule.
constexpr std::array kUpperExpansions{
    FullMapping{0x00DF, U"\u0053\u0053"},       FullMapping{0x0149, U"\u02BC\u004E"},
    FullMapping{0x01F0, U"\u004A\u030C"},       FullMapping{0x0390, U"\u0399\u0308\u0301"},
    FullMapping{0x03B0, U"\u03A5\u0308\u0301"}, FullMapping{0x0587, U"\u0535\u0552"},
    FullMapping{0x1E96, U"\u0048\u0331"},       FullMapping{0x1E97, U"\u0054\u0308"},
    FullMapping{0x1E98, U"\u0057\u030A"},       FullMapping{0x1E99, U"\u0059\u030A"},
    FullMapping{0x1E9A, U"\u0041\u02BE"},       FullMapping{0x1F50, U"\u03A5\u0313"},
    FullMapping{0x1F52, U"\u03A5\u0313\u0300"}, FullMapping{0x1F54, U"\u03A5\u0313\u0301"},
    FullMapping{0x1F56, U"\u03A5\u0313\u0342"}, FullMapping{0x1FB2, U"\u1FBA\u0399"},
    FullMapping{0x1FB4, U"\u0386\u0399"},       FullMapping{0x1FB6, U"\u0391\u0342"},
    FullMapping{0x1FB7, U"\u0391\u0342\u0399"}, FullMapping{0x1FC2, U"\u1FCA\u0399"},
    FullMapping{0x1FC4, U"\u0389\u0399"},       FullMapping{0x1FC6, U"\u0397\u0342"},
    FullMapping{0x1FC7, U"\u0397\u0342\u0399"}, FullMapping{0x1FD2, U"\u0399\u0308\u0300"},
    FullMapping{0x1FD3, U"\u0399\u0308\u0301"}, FullMapping{0x1FD6, U"\u0399\u0342"},
    FullMapping{0x1FD7, U"\u0399\u0308\u0342"}, FullMapping{0x1FE2, U"\u03A5\u0308\u0300"},
    FullMapping{0x1FE3, U"\u03A5\u0308\u0301"}, FullMapping{0x1FE4, U"\u03A1\u0313"},
    FullMapping{0x1FE6, U"\u03A5\u0342"},       FullMapping{0x1FE7, U"\u03A5\u0308\u0342"},
    FullMapping{0x1FF2, U"\u1FFA\u0399"},       FullMapping{0x1FF4, U"\u038F\u0399"},
    FullMapping{0x1FF6, U"\u03A9\u0342"},       FullMapping{0x1FF7, U"\u03A9\u0342\u0399"},
    FullMapping{0xFB00, U"\u0046\u0046"},       FullMapping{0xFB01, U"\u0046\u0049"},
    FullMapping{0xFB02, U"\u0046\u004C"},       FullMapping{0xFB03, U"\u0046\u0046\u0049"},
    FullMapping{0xFB04, U"\u0046\u0046\u004C"}, FullMapping{0xFB05, U"\u0053\u0054"},
    FullMapping{0xFB06, U"\u0053\u0054"},       FullMapping{0xFB13, U"\u0544\u0546"},
    FullMapping{0xFB14, U"\u0544\u0535"},       FullMapping{0xFB15, U"\u0544\u053B"},
    FullMapping{0xFB16, U"\u054E\u0546"},       FullMapping{0xFB17, U"\u0544\u053D"},
};

// A Greek letter with a subscript (or adscript) iota becomes its capital
// without the iota, followed by a capital iota. Zero when c is none of them.
char32_t iotaSubscriptBase(char32_t c) {
    // Each pair holds a block's first code point and the base its letters map to. For 0x1F8A:
    // offset 10, 10 % 8 = 2, so the base is 0x1F08 + 2 = 0x1F0A, which toUpperCase follows with
    // 0x0399.
    constexpr char32_t kBlocks[][2] = {{0x1F80, 0x1F08}, {0x1F90, 0x1F28}, {0x1FA0, 0x1F68}};
    for (const auto& block : kBlocks) {
        // Eight small and eight capital letters share the capitals' bases.
        if (c >= block[0] && c < block[0] + 16) return block[1] + (c - block[0]) % 8;
    }
    // The six letters outside the three blocks pair up, small and capital, onto three bases.
    switch (c) {
        case 0x1FB3:
        case 0x1FBC:
            return 0x0391;
        case 0x1FC3:
        case 0x1FCC:
            return 0x0397;
        case 0x1FF3:
        case 0x1FFC:
            return 0x03A9;
        default:
            return 0;
    }
}

constexpr char32_t kCapitalIota = 0x0399;
constexpr char32_t kCapitalIWithDot = 0x0130;
constexpr std::u32string_view kSmallIWithDot = U"\u0069\u0307";

}  // namespace

std::u32string toUpperCase(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        // The iota rule comes first, so these letters never reach the table or the locale.
        if (const char32_t base = iotaSubscriptBase(c); base != 0) {
            out.push_back(base);
            out.push_back(kCapitalIota);
            continue;
        }
        bool expanded = false;
        // The table is searched in a line. A match appends its whole replacement, so the output
        // can grow past text.size() despite the reserve.
        for (const FullMapping& mapping : kUpperExpansions) {
            if (mapping.from == c) {
                out.append(mapping.to);
                expanded = true;
                break;
            }
        }
        // Whatever neither rule handles goes to the locale, or to the ASCII fallback.
        if (!expanded) out.push_back(simpleUpper(c));
    }
    return out;
}

std::u32string toLowerCase(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        // U+0130 is handled here because its lower case is two code points, and towlower_l can
        // return only one.
        if (c == kCapitalIWithDot) {
            out.append(kSmallIWithDot);
        } else {
            out.push_back(simpleLower(c));
        }
    }
    return out;
}

}  // namespace tavra::zuril
