// The JSON built-ins on a real ghost folder: charsets, path confinement and
// what a failed write leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/json_files.h"
#include "builtins/registry.h"
#include "files_builtin_vm.h"
#include "files_failing_writes.h"

namespace {

// Fixture that pairs a VM rooted in a temporary ghost folder with gtest, adding codeAfter so that
// a test can read both the error code of a call and its result.
class JsonFiles : public GhostVm, public ::testing::Test {
protected:
    // Calls a built-in on a clean error state and answers the code it left.
    int32_t codeAfter(const std::string& name, std::vector<Value> args, Value* result = nullptr) {
        // Cleared first because success leaves the code as it was, so a code left by an earlier
        // call would otherwise show up here.
        vm.lastError = 0;
        Value r = call(name, std::move(args));
        // The result is handed back only to callers that ask for it; the others just see the code.
        if (result != nullptr) *result = std::move(r);
        return vm.lastError;
    }
};

const std::string kNihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本 in UTF-8

// The dictionary is filled b first. The default form still comes out with sorted keys, four-space
// indent, raw UTF-8 and a final newline.
TEST_F(JsonFiles, WritesTheReadableFormWithAFinalNewlineByDefault) {
    ghost.mkdir("data");
    Value::Dict d;
    d["b"] = Value(int64_t{1});
    d["a"] = Value(kNihon);
    EXPECT_TRUE(isInt(call("FWRITEJSON", {Value("data/x.json"), Value(d)}), 1));
    EXPECT_EQ(ghost.read("data/x.json"), "{\n    \"a\": \"" + kNihon + "\",\n    \"b\": 1\n}\n");
    // A void charset keeps the default, and a fourth argument of 0 gives the compact form with no
    // final newline.
    EXPECT_TRUE(
        isInt(call("FWRITEJSON", {Value("data/x.json"), Value(d), Value(), Value(int64_t{0})}), 1));
    EXPECT_EQ(ghost.read("data/x.json"), "{\"a\":\"" + kNihon + "\",\"b\":1}");
    const Value back = call("FREADJSON", {Value("data/x.json")});
    ASSERT_EQ(back.getType(), ValueType::DICT);
    EXPECT_EQ(back.asDict().at("a").asString(), kNihon);
}

TEST_F(JsonFiles, ALegacyCharsetFileHoldsOnlyAscii) {
    EXPECT_TRUE(isInt(call("FWRITEJSON", {Value("x.json"), Value(kNihon), Value("CP932")}), 1));
    EXPECT_EQ(ghost.read("x.json"), "\"\\u65e5\\u672c\"\n");
    EXPECT_TRUE(isText(call("FREADJSON", {Value("x.json"), Value("sjis")}), kNihon));
    // A file with CP932 bytes of its own reads back through the charset only.
    ghost.write("raw.json", "[\"\x93\xFA\x96\x7B\"]");
    // Charset 0 resolves to CP932, as the table below shows. The default UTF-8 rejects the same
    // bytes with code 26 and a void result.
    EXPECT_TRUE(
        isText(call("FREADJSON", {Value("raw.json"), Value(int64_t{0})}).arrayGet(0), kNihon));
    Value result;
    EXPECT_EQ(codeAfter("FREADJSON", {Value("raw.json")}, &result), 26);
    EXPECT_TRUE(result.isVoid());
    // Bytes that are not valid in the named charset do not convert.
    ghost.write("bad.json", "\"\x81\"");
    EXPECT_EQ(codeAfter("FREADJSON", {Value("bad.json"), Value("cp932")}), 26);
}

TEST_F(JsonFiles, CharsetArgumentsAreResolvedByNumberAndName) {
    // One row per argument: the charset value, whether a default is allowed, the name expected
    // back, and the error code expected.
    struct Case {
        Value charset;
        bool allowDefault;
        const char* canonical;
        int32_t code;
    };
    // Numbers 0 to 6 pick fixed charsets, and 126 and 127 give UTF-8. 2.9 is cut to 2, which gives
    // EUC-JP. Names match aliases regardless of case. Unknown numbers or names give "" with 12.
    // Empty text and void are accepted only when a default is allowed; void without one gives 9.
    // Arrays and dictionaries give 9 in every case.
    const Case cases[] = {
        {Value(int64_t{0}), false, "CP932", 0},
        {Value(int64_t{1}), false, "UTF-8", 0},
        {Value(int64_t{2}), false, "EUC-JP", 0},
        {Value(int64_t{3}), false, "CP950", 0},
        {Value(int64_t{4}), false, "CP936", 0},
        {Value(int64_t{5}), false, "CP949", 0},
        {Value(int64_t{6}), false, "ISO-2022-JP", 0},
        {Value(int64_t{126}), false, "UTF-8", 0},
        {Value(int64_t{127}), false, "UTF-8", 0},
        {Value(2.9), false, "EUC-JP", 0},
        {Value(int64_t{7}), false, "", 12},
        {Value(int64_t{65001}), false, "", 12},
        {Value("binary"), false, "UTF-8", 0},
        {Value("Default"), false, "UTF-8", 0},
        {Value("UTF-8N"), false, "UTF-8", 0},
        {Value("cp65001"), false, "UTF-8", 0},
        {Value("euc_jp"), false, "EUC-JP", 0},
        {Value("JIS"), false, "ISO-2022-JP", 0},
        {Value("iso-2022-jp"), false, "ISO-2022-JP", 0},
        {Value("Shift_JIS"), false, "CP932", 0},
        {Value("big5"), false, "CP950", 0},
        {Value("GB18030"), false, "GB18030", 0},
        {Value("utf8"), false, "UTF-8", 0},
        {Value("auto"), false, "", 12},
        {Value("latin1"), false, "", 12},
        {Value(""), false, "", 12},
        {Value(""), true, "UTF-8", 0},
        {Value(), true, "UTF-8", 0},
        {Value(), false, "", 9},
        {Value(Value::Array{}), true, "", 9},
        {Value(Value::Dict{}), true, "", 9},
    };
    for (const Case& c : cases) {
        vm.lastError = 0;
        // A failure shows up as empty text together with a code in lastError.
        EXPECT_EQ(resolveJsonCharset(vm, c.charset, c.allowDefault), c.canonical)
            << c.charset.asString();
        EXPECT_EQ(vm.lastError, c.code) << c.charset.asString();
    }
}

TEST_F(JsonFiles, EveryLegacyCharsetRoundTrips) {
    // Each legacy charset is checked in turn, writing to and reading from the same file.
    for (const char* charset : {"CP932", "EUC-JP", "ISO-2022-JP"}) {
        ASSERT_TRUE(isInt(call("FWRITEJSON", {Value("c.json"), Value(kNihon), Value(charset)}), 1))
            << charset;
        // Each one writes the same ASCII escape form, so the bytes do not depend on the charset.
        EXPECT_EQ(ghost.read("c.json"), "\"\\u65e5\\u672c\"\n") << charset;
        EXPECT_TRUE(isText(call("FREADJSON", {Value("c.json"), Value(charset)}), kNihon))
            << charset;
    }
}

TEST_F(JsonFiles, PathsOutsideTheGhostFolderAreRefused) {
    // Three ways out through links: a folder link, a file link to an existing file, and a dangling
    // link whose target does not exist yet.
    ghost.link("out", ghost.outside());
    ghost.link("secret.json", ghost.outside() / "secret.txt");
    ghost.link("dangling.json", ghost.outside() / "new.json");
    const auto before = ghost.outsideSnapshot();
    // These are refused even where the path would resolve inside the root: "a/../b.json" names no
    // folder beyond the root but is still refused. The root itself, whether "", "." or "./", is
    // refused too.
    for (const char* path : {"/tmp/tavra-never.json", "../x.json", "a/../b.json", "out/x.json",
                             "secret.json", "dangling.json", "", ".", "./", "out"}) {
        EXPECT_EQ(codeAfter("FWRITEJSON", {Value(path), Value(int64_t{1})}), 25) << path;
        EXPECT_EQ(codeAfter("FREADJSON", {Value(path)}), 25) << path;
    }
    // An equal snapshot shows that the dangling link's target was never created and that
    // secret.txt is unchanged.
    EXPECT_EQ(ghost.outsideSnapshot(), before);
    // A zero byte would cut the name short at the system call.
    EXPECT_EQ(codeAfter("FWRITEJSON", {Value(std::string("a\0b", 3)), Value(int64_t{1})}), 25);
    // The refused name leaves no file at its prefix either.
    EXPECT_FALSE(ghost.exists("a"));
}

TEST_F(JsonFiles, LinksThatStayInsideAreFollowed) {
    // A link whose target lies inside the root is followed for both writing and reading.
    ghost.mkdir("real");
    ghost.link("alias", ghost.at("real"));
    EXPECT_TRUE(isInt(call("FWRITEJSON", {Value("alias/v.json"), Value(int64_t{5})}), 1));
    EXPECT_EQ(ghost.read("real/v.json"), "5\n");
    EXPECT_TRUE(isInt(call("FREADJSON", {Value("alias/v.json")}), 5));
    // Backslashes act as separators, and a leading one still names a path under the root.
    EXPECT_TRUE(isInt(call("FREADJSON", {Value("\\real\\v.json")}), 5));
}

TEST_F(JsonFiles, WithoutAGhostRootNothingIsRead) {
    // A VM that is given no ghost root refuses the read with 25, even though the file exists.
    VM bare{&registerAllBuiltins};
    ghost.write("x.json", "1");
    std::vector<Value> args{Value("x.json")};
    EXPECT_TRUE(bare.callBuiltin("FREADJSON", args).isVoid());
    EXPECT_EQ(bare.lastError, 25);
}

// The old file stays whole when the new one cannot be written completely.
TEST_F(JsonFiles, AFailedWriteKeepsTheOldFile) {
    ghost.write("keep.json", "\"old\"\n");
    {
        // The limit applies only within this block, so the reads after it are unaffected.
        FileSizeLimit limit(8);
        Value result;
        EXPECT_EQ(
            codeAfter("FWRITEJSON", {Value("keep.json"), Value(std::string(100, 'x'))}, &result),
            13);
        EXPECT_TRUE(isInt(result, 0));
    }
    // The old bytes remain, so the failed write did not cut the file short.
    EXPECT_EQ(ghost.read("keep.json"), "\"old\"\n");
    // Nothing is opened for a value that cannot be written at all.
    EXPECT_EQ(codeAfter("FWRITEJSON", {Value("keep.json"), Value("\xFF")}), 27);
    // 0xFF never appears in valid UTF-8 text, so the value is refused with 27 under either charset
    // before any file is opened.
    EXPECT_EQ(codeAfter("FWRITEJSON", {Value("keep.json"), Value("\xFF"), Value("CP932")}), 27);
    EXPECT_EQ(ghost.read("keep.json"), "\"old\"\n");
    // A folder that takes no new file.
    ghost.mkdir("locked");
    // Read and execute only, so creating a new entry in the folder should fail.
    std::filesystem::permissions(ghost.at("locked"), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
    // Skipped where the process can still write to the folder, as with a user whom the permission
    // bits do not stop.
    if (access(ghost.at("locked").c_str(), W_OK) != 0) {
        EXPECT_EQ(codeAfter("FWRITEJSON", {Value("locked/x.json"), Value(int64_t{1})}), 25);
    }
    // Full rights are restored so that the ghost's destructor can remove the folder.
    std::filesystem::permissions(ghost.at("locked"), std::filesystem::perms::owner_all);
}

TEST_F(JsonFiles, MissingAndWrongArgumentsAreRefusedBeforeAnyFileIsTouched) {
    // Code 8 marks a missing argument, 9 a wrong type, and 12 an unknown charset.
    struct Case {
        const char* name;
        std::vector<Value> args;
        int32_t code;
    };
    // The file argument must be text, and the charset argument a number, a name or void.
    const std::vector<Case> cases = {
        {"FREADJSON", {}, 8},
        {"FREADJSON", {Value(int64_t{5})}, 9},
        {"FREADJSON", {Value("x.json"), Value("")}, 12},
        {"FREADJSON", {Value("x.json"), Value(Value::Array{})}, 9},
        {"FWRITEJSON", {Value("x.json")}, 8},
        {"FWRITEJSON", {Value(int64_t{5}), Value(int64_t{1})}, 9},
        {"FWRITEJSON", {Value("x.json"), Value(int64_t{1}), Value(int64_t{99})}, 12},
        {"FWRITEJSON", {Value("x.json"), Value(int64_t{1}), Value("auto")}, 12},
        {"FWRITEJSON", {Value("x.json"), Value(int64_t{1}), Value(Value::Dict{})}, 9},
        {"PARSEJSON", {}, 8},
        {"PARSEJSON", {Value(int64_t{5})}, 9},
        {"DUMPJSON", {}, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codeAfter(c.name, c.args), c.code) << c.name << " " << c.args.size();
    // None of the refused calls created the file.
    EXPECT_FALSE(ghost.exists("x.json"));
}

// A zero byte anywhere refuses the text, through PARSEJSON and FREADJSON
// alike, whatever comments or quotes stand around it; without it each text
// reads as before.
TEST_F(JsonFiles, AZeroByteAnywhereRefusesTheText) {
    const std::string nul(1, '\0');
    struct Case {
        const char* where;
        std::string before, after;  // the text is before + zero byte + after
        const char* withoutTheByte;  // DUMPJSON of before + after
    };
    const std::vector<Case> cases = {
        {"before the value", "", "[1]", "[1]"},
        {"inside the value", "[1,", "2]", "[1,2]"},
        {"after the value", "[1]", "", "[1]"},
        {"inside a string", "[\"a", "b\"]", "[\"ab\"]"},
        {"inside a block comment", "[1] /*", "*/", "[1]"},
        {"inside a line comment", "// x", "\n[1]", "[1]"},
        {"after a block comment holding a quote", "/*\"*/[1]", "", "[1]"},
        {"after a line comment holding a quote", "// \"\n[1]", "", "[1]"},
        {"in a string after a comment holding a quote", "/*\"*/[\"", "\"]", "[\"\"]"},
    };
    for (const Case& c : cases) {
        // Each case is also run with an "x" after the rest, so a zero byte is refused whatever
        // text follows it.
        for (const std::string& after : {c.after, c.after + "x"}) {
            const std::string text = c.before + nul + after;
            // Preset to a non-void value so that isVoid proves the call replaced it.
            Value result(int64_t{1});
            EXPECT_EQ(codeAfter("PARSEJSON", {Value(text)}, &result), 26) << c.where;
            EXPECT_TRUE(result.isVoid()) << c.where;
            ghost.write("zero.json", text);
            result = Value(int64_t{1});
            EXPECT_EQ(codeAfter("FREADJSON", {Value("zero.json")}, &result), 26) << c.where;
            EXPECT_TRUE(result.isVoid()) << c.where;
        }
        // Without the zero byte the same text parses, comments and all, and DUMPJSON gives the
        // compact form.
        const std::string control = c.before + c.after;
        EXPECT_TRUE(isText(call("DUMPJSON", {call("PARSEJSON", {Value(control)})}),
                           c.withoutTheByte))
            << c.where;
        ghost.write("control.json", control);
        // The file route reads the control text the same way that PARSEJSON does.
        EXPECT_TRUE(isText(call("DUMPJSON", {call("FREADJSON", {Value("control.json")})}),
                           c.withoutTheByte))
            << c.where;
    }
}

// The missing argument leaves code 8.
TEST_F(JsonFiles, SuccessDoesNotResetTheLastError) {
    call("PARSEJSON", {});
    EXPECT_EQ(vm.lastError, 8);
    EXPECT_TRUE(isInt(call("PARSEJSON", {Value("1")}), 1));
    EXPECT_TRUE(isInt(call("FWRITEJSON", {Value("x.json"), Value(int64_t{1})}), 1));
    // The code is still 8 after a successful parse and a successful write.
    EXPECT_EQ(vm.lastError, 8);
}

}  // namespace
