// The file-system built-ins and STRDIGEST as a dictionary calls them:
// argument defaults, result kinds and the low 32 bits of sizes. What each
// operation does on disk is covered by files_operations_test.cpp.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "builtins/registry.h"
#include "files_builtin_vm.h"

namespace {

// Same pairing as FileHandles: each test gets its own ghost and vm and calls built-ins directly.
class FileSystemBuiltins : public ::testing::Test, public GhostVm {};

// With a required argument missing, most built-ins return 0, while FSIZE and FATTRIB return -1,
// FDIGEST returns empty text and FENUM returns an empty array. a.txt is left alone and lastError
// stays 0.
TEST_F(FileSystemBuiltins, MissingArgumentsGiveTheFailureValue) {
    ghost.write("a.txt", "A");
    EXPECT_TRUE(isInt(call("FWRITE2", {"a.txt"}), 0));
    EXPECT_TRUE(isInt(call("FSIZE"), -1));
    EXPECT_TRUE(isInt(call("FCOPY", {"a.txt"}), 0));
    EXPECT_TRUE(isInt(call("FMOVE", {"a.txt"}), 0));
    EXPECT_TRUE(isInt(call("FDEL"), 0));
    EXPECT_TRUE(isInt(call("FRENAME", {"a.txt"}), 0));
    EXPECT_TRUE(isInt(call("MKDIR"), 0));
    EXPECT_TRUE(isInt(call("RMDIR"), 0));
    EXPECT_TRUE(isInt(call("FATTRIB"), -1));
    EXPECT_TRUE(isText(call("FDIGEST", {"a.txt"}), ""));
    const Value listed = call("FENUM", {"."});
    EXPECT_EQ(listed.getType(), ValueType::ARRAY);
    EXPECT_TRUE(listed.array().empty()) << "the pattern is required";
    EXPECT_EQ(ghost.read("a.txt"), "A");
    EXPECT_EQ(vm.lastError, 0) << "these built-ins set no last-error number";
}

// Runs the built-ins in a chain on one folder. FWRITE2 turns the integer 12 into the text "12", so
// FSIZE gives 2. FENUM lists both copies as STRING names. FATTRIB returns 11 integers, with
// position 2 set for a folder and -1 outside the root. RMDIR removes the file, then the folder it
// has just emptied.
TEST_F(FileSystemBuiltins, ResultsOfSuccessfulCalls) {
    EXPECT_TRUE(isInt(call("MKDIR", {"dic"}), 1));
    EXPECT_TRUE(isInt(call("FWRITE2", {"dic/a.txt", 12}), 1));
    EXPECT_EQ(ghost.read("dic/a.txt"), "12");
    EXPECT_TRUE(isInt(call("FSIZE", {"dic/a.txt"}), 2));
    EXPECT_TRUE(isInt(call("FCOPY", {"dic/a.txt", "dic/b.txt"}), 1));
    const Value listed = call("FENUM", {"dic", "*.txt"});
    ASSERT_EQ(listed.getType(), ValueType::ARRAY);
    ASSERT_EQ(listed.array().size(), 2u);
    for (const Value& name : listed.array())
        EXPECT_EQ(name.getType(), ValueType::STRING);
    EXPECT_TRUE(isInt(call("FMOVE", {"dic/b.txt", "c.txt"}), 1));
    EXPECT_TRUE(isInt(call("FRENAME", {"c.txt", "d.txt"}), 1));
    EXPECT_TRUE(isInt(call("FDEL", {"d.txt"}), 1));
    EXPECT_TRUE(isText(call("FDIGEST", {"dic/a.txt", "CRC32"}), "4f5344cd"));

    const Value attributes = call("FATTRIB", {"dic"});
    ASSERT_EQ(attributes.getType(), ValueType::ARRAY);
    ASSERT_EQ(attributes.array().size(), 11u);
    for (const Value& a : attributes.array())
        EXPECT_EQ(a.getType(), ValueType::INT);
    EXPECT_EQ(attributes.array()[2].integer(), 1);
    EXPECT_TRUE(isInt(call("FATTRIB", {"/etc"}), -1));

    EXPECT_TRUE(isInt(call("RMDIR", {"dic/a.txt"}), 1));
    EXPECT_TRUE(isInt(call("RMDIR", {"dic"}), 1));
}

// The sparse file is 2^32 + 5 bytes long, and FSIZE keeps only the low 32 bits, giving 5. If
// ftruncate cannot extend the file that far, the test is skipped.
TEST_F(FileSystemBuiltins, SizeKeepsTheLow32Bits) {
    // A sparse file just past 4 GiB takes no room on the disk.
    const int fd = open(ghost.at("big").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const bool sized = ftruncate(fd, (off_t{1} << 32) + 5) == 0;
    close(fd);
    if (!sized) GTEST_SKIP() << "no large files here";
    EXPECT_TRUE(isInt(call("FSIZE", {"big"}), 5));
}

// Runs STRDIGEST on a bare VM with no ghost. A NUL in the text counts as a byte, an integer
// argument is accepted, and kind names match regardless of case. Unknown kinds, a missing kind and
// no arguments all give empty text.
TEST(DigestBuiltins, TextDigestsByKind) {
    VM vm{&registerAllBuiltins};
    struct Case {
        Value text;
        const char* kind;
        const char* digest;
    };
    const std::string million(1000000, 'a');
    const Case cases[] = {
        {Value(""), "md5", "d41d8cd98f00b204e9800998ecf8427e"},
        {Value(""), "sha1", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {Value(""), "crc32", "00000000"},
        {Value("abc"), "MD5", "900150983cd24fb0d6963f7d28e17f72"},
        {Value("abc"), "sha1", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {Value("abc"), "Crc32", "352441c2"},
        {Value("123456789"), "crc32", "cbf43926"},
        {Value(million), "md5", "7707d6ae4e027c70eea2a935c2296f21"},
        {Value(million), "sha1", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {Value(million), "crc32", "dc25bfbc"},
        {Value(std::string("a\0b", 3)), "md5", "70350f6027bce3713f6b76473084309b"},
        {Value(123), "md5", "202cb962ac59075b964b07152d234b70"},
        {Value("abc"), "sha-1", ""},
        {Value("abc"), "sha256", ""},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(isText(vm.callBuiltin("STRDIGEST", {c.text, Value(c.kind)}), c.digest))
            << c.kind;
    }
    EXPECT_TRUE(isText(vm.callBuiltin("STRDIGEST", {Value("abc")}), ""));
    EXPECT_TRUE(isText(vm.callBuiltin("STRDIGEST", {}), ""));
}

// For md5, sha1 and crc32, FDIGEST of each file must equal STRDIGEST of its contents, so both
// built-ins use one result format. Upper-case MD5 also works for files, and sha256 gives empty
// text.
TEST_F(FileSystemBuiltins, FileDigestsMatchTextDigests) {
    const std::string million(1000000, 'a');
    ghost.write("empty", "");
    ghost.write("abc", "abc");
    ghost.write("million", million);
    for (const char* kind : {"md5", "sha1", "crc32"}) {
        EXPECT_TRUE(isText(call("FDIGEST", {"empty", kind}), call("STRDIGEST", {"", kind}).text()));
        EXPECT_TRUE(isText(call("FDIGEST", {"abc", kind}), call("STRDIGEST", {"abc", kind}).text()));
        EXPECT_TRUE(
            isText(call("FDIGEST", {"million", kind}), call("STRDIGEST", {million, kind}).text()));
    }
    EXPECT_TRUE(isText(call("FDIGEST", {"empty", "MD5"}), "d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_TRUE(isText(call("FDIGEST", {"empty", "sha256"}), ""));
}

}  // namespace
