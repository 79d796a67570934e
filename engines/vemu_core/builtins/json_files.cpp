/*
 * Maps a script's charset argument and file path to what FREADJSON and FWRITEJSON use. A charset
 * is looked up in three places in turn: a number table, then this file's own spellings, then the
 * shared name normaliser. Paths go through ghost-root confinement with links followed. Both
 * functions answer "" when they refuse; only the charset function sets a last error.
 */
#include "builtins/json_files.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/charset.h"
#include "base/path_confinement.h"
#include "builtins/builtin_args.h"
#include "vm/vm.h"

namespace {

constexpr const char* kUtf8 = "UTF-8";

struct CharsetNumber {
    int64_t number;
    const char* name;
};

// Several numbers may map to the same name, as 1, 126 and 127 do here.
constexpr std::array kCharsetNumbers{
    CharsetNumber{0, "CP932"},       CharsetNumber{1, kUtf8},   CharsetNumber{2, "EUC-JP"},
    CharsetNumber{3, "CP950"},       CharsetNumber{4, "CP936"}, CharsetNumber{5, "CP949"},
    CharsetNumber{6, "ISO-2022-JP"}, CharsetNumber{126, kUtf8}, CharsetNumber{127, kUtf8},
};

// `folded` is compared byte for byte with foldCharsetName's output, so a new entry must be written
// in that folded form.
struct CharsetName {
    std::string_view folded;
    const char* name;
};

// Spellings of the JSON built-ins' own, looked at before the common table.
constexpr std::array kCharsetNames{
    CharsetName{"binary", kUtf8},
    CharsetName{"default", kUtf8},
    CharsetName{"utf8n", kUtf8},
    CharsetName{"cp65001", kUtf8},
    CharsetName{"eucjp", "EUC-JP"},
    CharsetName{"jis", "ISO-2022-JP"},
    CharsetName{"iso2022jp", "ISO-2022-JP"},
};

// Returning "" lets callers treat the empty name as the refusal signal once the error is recorded.
std::string refuse(VM& vm, int32_t code) {
    setLastError(vm, code);
    return {};
}

}  // namespace

std::string resolveJsonCharset(VM& vm, const Value& charset, bool allowDefault) {
    const ValueType type = charset.getType();
    // This applies only with allowDefault. Otherwise void fails the kind check below, and an empty
    // text goes on to folding and normalisation.
    if (allowDefault &&
        (type == ValueType::VOID || (type == ValueType::STRING && charset.asString().empty())))
        return kUtf8;
    // A REAL is matched by its asInt64 value. An unlisted number, such as 8, is refused as
    // unsupported.
    if (type == ValueType::INT || type == ValueType::REAL) {
        const int64_t number = charset.asInt64();
        for (const CharsetNumber& c : kCharsetNumbers) {
            if (c.number == number) return c.name;
        }
        return refuse(vm, BuiltinError::kUnsupportedCharset);
    }
    if (type != ValueType::STRING) return refuse(vm, BuiltinError::kWrongArgumentKind);
    const std::string folded = foldCharsetName(charset.asString());
    for (const CharsetName& c : kCharsetNames) {
        if (c.folded == folded) return c.name;
    }
    // Any name the normaliser answers is passed on as is; AUTO is the only answer turned away.
    std::string canonical = normalizeEncodingNameVM(folded);
    if (canonical == "AUTO") return refuse(vm, BuiltinError::kUnsupportedCharset);
    return canonical;
}

std::string resolveJsonPath(const VM& vm, const std::string& path) {
    const std::string& root = vm.ghostRootPath;
    // With no ghost root, every path is refused.
    if (root.empty()) return {};
    const std::optional<std::string> target = confineGhostPath(root, path, LinkPolicy::FollowAll);
    if (!target) return {};
    // The root itself is no file to read or write.
    const std::optional<std::filesystem::path> resolvedRoot =
        resolveLinks(std::filesystem::path(root), LinkPolicy::FollowAll);
    // The root is resolved with the same link policy as the target, so both are compared in
    // physical form. A root that does not resolve refuses the path.
    if (!resolvedRoot || isWithinPath(std::filesystem::path(*target), *resolvedRoot)) return {};
    return *target;
}
