/*
 * Calls the text encoding and charset built-ins through a VM with all built-ins registered. A
 * table checks what each returns with no argument and with typical arguments, comparing both
 * result type and text. A second test passes arrays as arguments and shows that STRENCODE and
 * STRDECODE take one random draw for the text and then one for the kind.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "builtins/registry.h"
#include "syntax/rng.h"
#include "base/text_encoding.h"
#include "vm/vm.h"

namespace {

struct Call {
    const char* name;
    std::vector<Value> args;
    Value expected;
};

TEST(CharsetBuiltins, DefaultsAndResultKinds) {
    VM vm{&registerAllBuiltins};
    // Traced: "a+b%41%4" decodes to "a bA%4": the plus becomes a space, %41 becomes A, and the
    // incomplete %4 is left as it is. 0x1000003A4 keeps its low 32 bits, 0x3A4, which is 932.
    const Call calls[] = {
        {"STRENCODE", {}, Value("")},
        {"STRENCODE", {Value("a b~")}, Value("a+b%7E")},
        {"STRENCODE", {Value("a b"), Value("percent")}, Value("a%20b")},
        {"STRENCODE", {Value(int64_t{12}), Value("base64")}, Value("MTI=")},
        {"STRDECODE", {}, Value("")},
        {"STRDECODE", {Value("a+b%41%4")}, Value("a bA%4")},
        {"STRDECODE", {Value("a+b"), Value("form")}, Value("a+b")},
        {"GETSTRURLENCODE", {}, Value("")},
        {"GETSTRURLENCODE", {Value("a b"), Value("Shift_JIS")}, Value("a+b")},
        {"GETSTRURLDECODE", {}, Value("")},
        {"GETSTRURLDECODE", {Value("a+b%2B"), Value("x")}, Value("a b+")},
        {"CHARSETTEXTTOID", {}, Value(int32_t{0})},
        {"CHARSETTEXTTOID", {Value("Windows-31J")}, Value(int32_t{932})},
        {"CHARSETIDTOTEXT", {}, Value("UTF-8")},
        {"CHARSETIDTOTEXT", {Value(int64_t{0x1'0000'03A4})}, Value("Shift_JIS")},  // low 32 bits
        {"CHARSETIDTOTEXT", {Value("20932")}, Value("EUC-JP")},
        {"ZEN2HAN", {}, Value("")},
        {"ZEN2HAN", {Value("\xEF\xBC\xA1\xE3\x80\x80")}, Value("A ")},
        {"HAN2ZEN", {}, Value("")},
        {"HAN2ZEN", {Value("\x80")}, Value("\xC2\x80")},  // a stray byte comes back re-encoded
    };
    for (const Call& c : calls) {
        const Value result = vm.callBuiltin(c.name, c.args);
        EXPECT_EQ(result.getType(), c.expected.getType()) << c.name;
        EXPECT_EQ(result.asString(), c.expected.asString()) << c.name;
    }
    // None of these calls sets lastError, so no input in the table counts as a failure.
    EXPECT_EQ(vm.lastError, 0);
}

TEST(CharsetBuiltins, ArgumentsAreReadInTheirOrder) {
    VM vm{&registerAllBuiltins};
    const Value texts(Value::Array{Value("a b"), Value("c d"), Value("e f")});
    const Value kinds(Value::Array{Value("base64"), Value("percent"), Value("url")});
    for (const char* name : {"STRENCODE", "STRDECODE"}) {
        for (int i = 0; i < 20; ++i) {
            // A replica of the shared engine draws the text first, then the kind.
            std::mt19937 replica = vemu_rng::engine();
            std::uniform_int_distribution<uint64_t> pick(0, 2);
            // Both picks come from one distribution in order, text first and then kind; the
            // reverse order would pick different pairs.
            const std::string text = texts.array()[pick(replica)].text();
            const TextEncodingKind kind = textEncodingKindFromName(kinds.array()[pick(replica)].text());
            const std::string expected =
                std::string(name) == "STRENCODE" ? encodeText(text, kind) : decodeText(text, kind);
            EXPECT_EQ(vm.callBuiltin(name, {texts, kinds}).asString(), expected) << name;
        }
    }
}

}  // namespace
