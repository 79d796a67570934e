// Built-ins over charset names and text encodings: STRENCODE, STRDECODE,
// GETSTRURLENCODE, GETSTRURLDECODE, CHARSETTEXTTOID, CHARSETIDTOTEXT,
// ZEN2HAN and HAN2ZEN. None of them sets a last-error number.
#include <cstdint>
#include <string>

#include "builtins/builtin_args.h"
#include "builtins/char_width.h"
#include "base/charset.h"
#include "builtins/registry.h"
#include "base/text_encoding.h"
#include "base/utf8.h"

namespace {

// Re-encodes every code point of the text after mapping it; bytes that are
// not valid UTF-8 come back as the UTF-8 form of their own value.
std::string mapCodePoints(const std::string& text, uint32_t (*map)(uint32_t)) {
    std::string out;
    out.reserve(text.size());
    for (uint32_t cp : decodeUtf8(text))
        appendUtf8(out, map(cp));
    return out;
}

Value strEncode(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(std::string());
    // Arguments are read in their order, so random array reads happen in a
    // fixed order.
    const std::string text = args[0].asString();
    const auto kind = textEncodingKindFromName(argString(args, 1, "url"));
    return Value(encodeText(text, kind));
}

Value strDecode(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(std::string());
    const std::string text = args[0].asString();
    const auto kind = textEncodingKindFromName(argString(args, 1, "url"));
    return Value(decodeText(text, kind));
}

// Further arguments (a charset name, as a rule) are ignored: the UTF-8 bytes
// of the text are what gets encoded.
Value getStrUrlEncode(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(std::string());
    return Value(urlEncode(args[0].asString(), true));
}

Value getStrUrlDecode(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(std::string());
    return Value(urlDecode(args[0].asString(), true));
}

Value charsetTextToIdBuiltin(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(int32_t{0});
    return Value(charsetTextToId(args[0].asString()));
}

Value charsetIdToTextBuiltin(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(std::string("UTF-8"));
    return Value(charsetIdToText(args[0].asInt()));
}

Value zenToHan(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(std::string());
    return Value(mapCodePoints(args[0].asString(), toHalfWidth));
}

Value hanToZen(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(std::string());
    return Value(mapCodePoints(args[0].asString(), toFullWidth));
}

}  // namespace

void registerCharsetBuiltins(VM& vm) {
    registerBuiltin(vm, "STRENCODE", strEncode);
    registerBuiltin(vm, "STRDECODE", strDecode);
    registerBuiltin(vm, "GETSTRURLENCODE", getStrUrlEncode);
    registerBuiltin(vm, "GETSTRURLDECODE", getStrUrlDecode);
    registerBuiltin(vm, "CHARSETTEXTTOID", charsetTextToIdBuiltin);
    registerBuiltin(vm, "CHARSETIDTOTEXT", charsetIdToTextBuiltin);
    registerBuiltin(vm, "ZEN2HAN", zenToHan);
    registerBuiltin(vm, "HAN2ZEN", hanToZen);
}
