/*
 * Maps charset names through small fixed tables that are searched in order. Folded names (from
 * foldCharsetName) go to canonical alias names or to names for iconv. Code-page lookups use only
 * ASCII lower-casing, so their keys keep their hyphens and underscores. Numbers map back through a
 * separate table.
 */
#include "base/charset.h"

#include <array>
#include <utility>

#include "base/ascii_case.h"

namespace {

struct Alias {
    std::string_view folded;
    std::string_view canonical;
};

// The keys are already in folded form, because lookup compares them with foldCharsetName's output.
// For example, "Shift_JIS" folds to "shiftjis", which gives "CP932".
constexpr std::array kAliases{
    Alias{"utf8", "UTF-8"},       Alias{"shiftjis", "CP932"},    Alias{"sjis", "CP932"},
    Alias{"cp932", "CP932"},      Alias{"windows31j", "CP932"},  Alias{"ms932", "CP932"},
    Alias{"mskanji", "CP932"},    Alias{"big5", "CP950"},        Alias{"cp950", "CP950"},
    Alias{"windows950", "CP950"}, Alias{"xbig5", "CP950"},       Alias{"gb2312", "CP936"},
    Alias{"gbk", "CP936"},        Alias{"cp936", "CP936"},       Alias{"windows936", "CP936"},
    Alias{"euccn", "CP936"},      Alias{"xgbk", "CP936"},        Alias{"gb18030", "GB18030"},
    Alias{"euckr", "CP949"},      Alias{"cp949", "CP949"},       Alias{"windows949", "CP949"},
    Alias{"uhc", "CP949"},        Alias{"ksc56011987", "CP949"}, Alias{"ksc5601", "CP949"},
};

// Charsets that scripts reach only through the file built-ins' own tables;
// they are not in the alias table, which folds them to AUTO.
constexpr std::array kExtraConvertible{
    Alias{"eucjp", "EUC-JP"},
    Alias{"iso2022jp", "ISO-2022-JP"},
};

std::string_view lookup(std::string_view folded) {
    for (const Alias& a : kAliases) {
        if (a.folded == folded) return a.canonical;
    }
    // "AUTO" is both the answer for unknown names and the signal that iconvCharsetName checks
    // before trying its extra table.
    return "AUTO";
}

struct CodePage {
    std::string_view name;
    int32_t id;
};

// The keys are lower-cased but not folded: "Shift_JIS" becomes "shift_jis" and gives 932, while
// "ShiftJIS" becomes "shiftjis", matches nothing and gives 0.
constexpr std::array kCodePagesByName{
    CodePage{"utf-8", 65001},       CodePage{"utf8", 65001},   CodePage{"shift_jis", 932},
    CodePage{"shift-jis", 932},     CodePage{"sjis", 932},     CodePage{"cp932", 932},
    CodePage{"windows-31j", 932},   CodePage{"euc-jp", 20932}, CodePage{"eucjp", 20932},
    CodePage{"iso-2022-jp", 50220}, CodePage{"jis", 50220},    CodePage{"us-ascii", 20127},
    CodePage{"ascii", 20127},
};

// This table has one name per number, so 932 maps back to "Shift_JIS", not to any other spelling
// in the lookup table.
constexpr std::array kCodePageNames{
    CodePage{"Shift_JIS", 932},     CodePage{"US-ASCII", 20127}, CodePage{"EUC-JP", 20932},
    CodePage{"ISO-2022-JP", 50220}, CodePage{"UTF-8", 65001},
};

}  // namespace

std::string foldCharsetName(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (char c : name) {
        // Only the space character is dropped as a blank; tabs and other white space stay in the
        // folded name.
        if (c == '-' || c == '_' || c == ' ') continue;
        folded.push_back(asciiLower(c));
    }
    return folded;
}

std::string normalizeEncodingNameVM(std::string_view name) {
    return std::string(lookup(foldCharsetName(name)));
}

std::optional<std::string> iconvCharsetName(std::string_view name) {
    const std::string folded = foldCharsetName(name);
    const std::string_view canonical = lookup(folded);
    if (canonical != "AUTO") return std::string(canonical);
    // "EUC-JP" folds to "eucjp", misses the alias table and is found here.
    for (const Alias& a : kExtraConvertible) {
        if (a.folded == folded) return std::string(a.canonical);
    }
    return std::nullopt;
}

int32_t charsetTextToId(std::string_view name) {
    const std::string lowered = asciiLower(name);
    for (const CodePage& cp : kCodePagesByName) {
        if (cp.name == lowered) return cp.id;
    }
    return 0;
}

std::string charsetIdToText(int32_t id) {
    for (const CodePage& cp : kCodePageNames) {
        if (cp.id == id) return std::string(cp.name);
    }
    // The fallback also covers 0, the number charsetTextToId gives for an unknown name, so an
    // unknown name maps to 0 and then back to "UTF-8".
    return "UTF-8";
}
