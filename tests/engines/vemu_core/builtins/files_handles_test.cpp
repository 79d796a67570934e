/*
 * Tests the handle-based file built-ins through the GhostVm fixture. FOPEN keeps a handle keyed by
 * the resolved path and returns 1 for a new open or 2 when that path is already open. FWRITE and
 * FCLOSE find the handle by any spelling of the same path. Each test checks both the built-in's
 * result, through isInt and isText, and what TestGhost reads from disk. FCHARSET sets the VM's
 * fileCharset and lastError, and later FWRITE and FREAD calls convert lines by that charset.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "builtins/registry.h"
#include "files_builtin_vm.h"

namespace {

// Combines gtest's fixture with GhostVm, so each test body has its own ghost and vm and can call
// built-ins directly.
class FileHandles : public ::testing::Test, public GhostVm {};

// Later opens of log.txt, even with mode w or spelled ./log.txt or \log.txt, return 2 and reuse
// the first handle, so the "kept" written in between is not truncated. Once FCLOSE closes the
// handle through another spelling, the next open is a new one and returns 1.
TEST_F(FileHandles, OpenOncePerResolvedPath) {
    EXPECT_TRUE(isInt(call("FOPEN", {"log.txt", "a"}), 1));
    ghost.write("log.txt", "kept");
    EXPECT_TRUE(isInt(call("FOPEN", {"log.txt", "w"}), 2));
    EXPECT_TRUE(isInt(call("FOPEN", {"./log.txt", "r"}), 2));
    EXPECT_TRUE(isInt(call("FOPEN", {"\\log.txt", "r"}), 2));
    EXPECT_EQ(ghost.read("log.txt"), "kept") << "a second open does not truncate";
    // FCLOSE of another spelling closes the same handle.
    EXPECT_TRUE(call("FCLOSE", {"./log.txt"}).isVoid());
    EXPECT_TRUE(isInt(call("FOPEN", {"log.txt", "r"}), 1));
}

// Each case must return 0. Refused are: absolute paths, .. even inside a name like a..b, an empty
// path, an unknown mode letter such as x or z, an empty or missing mode, and the modes r and r+ on
// a file that does not exist.
TEST_F(FileHandles, OpenRefusesPathsAndModes) {
    ghost.write("x.txt", "x");
    struct Case {
        std::vector<Value> args;
    };
    const Case cases[] = {
        {{"/etc/passwd", "r"}}, {{"../x", "r"}},         {{"a..b", "r"}}, {{"", "r"}},
        {{"x.txt", "x"}},       {{"x.txt", "rz"}},       {{"x.txt", ""}}, {{"x.txt"}},
        {{"missing.txt", "r"}}, {{"missing.txt", "r+"}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(isInt(call("FOPEN", c.args), 0)) << c.args[0].asString();
    // A refused open must leave no entry behind in vm.openFiles.
    EXPECT_TRUE(vm.openFiles.empty());
}

TEST_F(FileHandles, ModeLettersChooseTheKind) {
    ghost.write("r.txt", "line\n");
    // rw acts as read-only, so the w in it does not open for writing. a+b writes at the end even
    // after a seek to 0, and w+t truncates the file as soon as it is opened.
    EXPECT_TRUE(isInt(call("FOPEN", {"r.txt", "rw"}), 1)) << "other letters are ignored";
    EXPECT_TRUE(isText(call("FREAD", {"r.txt"}), "line"));
    // The result of the FWRITE to a read-only handle is not checked; only the unchanged file
    // matters.
    call("FWRITE", {"r.txt", "ignored"});
    EXPECT_EQ(ghost.read("r.txt"), "line\n") << "rw opens for reading only";

    ghost.write("a.txt", "first\n");
    EXPECT_TRUE(isInt(call("FOPEN", {"a.txt", "a+b"}), 1));
    call("FSEEK", {"a.txt", 0});
    call("FWRITE", {"a.txt", "second"});
    EXPECT_EQ(ghost.read("a.txt"), "first\nsecond\n") << "append writes at the end";

    ghost.write("w.txt", "old");
    EXPECT_TRUE(isInt(call("FOPEN", {"w.txt", "w+t"}), 1));
    EXPECT_EQ(ghost.read("w.txt"), "");
}

// FOPEN in w mode creates the file but not its parent. Without sub it returns 0 and makes nothing;
// once sub exists, the backslash path lands at sub/x.txt under the root.
TEST_F(FileHandles, BackslashPathOpensUnderTheRootWithoutMakingFolders) {
    EXPECT_TRUE(isInt(call("FOPEN", {"\\sub\\x.txt", "w"}), 0));
    EXPECT_FALSE(ghost.exists("sub"));
    ghost.mkdir("sub");
    EXPECT_TRUE(isInt(call("FOPEN", {"\\sub\\x.txt", "w"}), 1));
    EXPECT_TRUE(ghost.exists("sub/x.txt"));
}

// FWRITE adds a newline and reaches the disk before close. FREAD returns each line without its
// newline, and it returns -1 at end of file, for a path with no open handle, and when called with
// no argument.
TEST_F(FileHandles, LinesWrittenAreOnDiskAtOnceAndReadBack) {
    EXPECT_TRUE(isInt(call("FOPEN", {"t.txt", "w"}), 1));
    EXPECT_TRUE(call("FWRITE", {"t.txt", "a"}).isVoid());
    EXPECT_EQ(ghost.read("t.txt"), "a\n") << "flushed before any close";
    call("FWRITE", {"t.txt", "b"});
    call("FCLOSE", {"t.txt"});
    EXPECT_TRUE(isInt(call("FOPEN", {"t.txt", "r"}), 1));
    EXPECT_TRUE(isText(call("FREAD", {"t.txt"}), "a"));
    EXPECT_TRUE(isText(call("FREAD", {"t.txt"}), "b"));
    EXPECT_TRUE(isInt(call("FREAD", {"t.txt"}), -1));
    EXPECT_TRUE(isInt(call("FREAD", {"other.txt"}), -1));
    EXPECT_TRUE(isInt(call("FREAD"), -1));
}

// Reading "x\r\n\nlast": the first read drops the \r with the \n, the empty middle line comes back
// as empty text rather than -1, and the last line, which has no newline, is still returned before
// -1.
TEST_F(FileHandles, ReadStripsOneCarriageReturnAndKeepsEmptyLines) {
    ghost.write("crlf.txt", "x\r\n\nlast");
    call("FOPEN", {"crlf.txt", "r"});
    EXPECT_TRUE(isText(call("FREAD", {"crlf.txt"}), "x"));
    EXPECT_TRUE(isText(call("FREAD", {"crlf.txt"}), ""));
    EXPECT_TRUE(isText(call("FREAD", {"crlf.txt"}), "last"));
    EXPECT_TRUE(isInt(call("FREAD", {"crlf.txt"}), -1));
}

// Charset 0 converts each written line to CP932 bytes and converts lines back on read. A line that
// cannot be converted is not written at all, and a line in a file that is not valid CP932 is
// returned as its raw bytes.
TEST_F(FileHandles, Cp932CharsetConvertsLinesBothWays) {
    call("FCHARSET", {0});
    call("FOPEN", {"sj.txt", "w+"});
    call("FWRITE", {"sj.txt", "日本"});
    EXPECT_EQ(ghost.read("sj.txt"), "\x93\xfa\x96\x7b\n");
    call("FWRITE", {"sj.txt", "\xff not convertible"});
    EXPECT_EQ(ghost.read("sj.txt"), "\x93\xfa\x96\x7b\n") << "an unconvertible line is dropped";
    call("FSEEK", {"sj.txt", 0});
    EXPECT_TRUE(isText(call("FREAD", {"sj.txt"}), "日本"));

    ghost.write("bad.txt", "\x81\n");
    call("FOPEN", {"bad.txt", "r"});
    EXPECT_TRUE(isText(call("FREAD", {"bad.txt"}), "\x81")) << "raw line when not CP932";
}

// Each case runs on a fresh VM so charset and lastError start from their defaults. "nonsense"
// gives 127 with no error. big5, GB18030 and the number 5 leave charset 1 and set lastError 12.
// Calling with no argument sets lastError 8.
TEST_F(FileHandles, CharsetSettingAndItsErrors) {
    struct Case {
        Value arg;
        int32_t charset;
        int32_t lastError;
    };
    const Case cases[] = {
        {Value("Shift_JIS"), 0, 0}, {Value("utf-8"), 1, 0},    {Value("nonsense"), 127, 0},
        {Value("big5"), 1, 12},     {Value("GB18030"), 1, 12}, {Value(5), 1, 12},
        {Value(0.0), 0, 0},         {Value(127), 127, 0},
    };
    for (const Case& c : cases) {
        VM fresh{&registerAllBuiltins};
        EXPECT_TRUE(fresh.callBuiltin("FCHARSET", {c.arg}).isVoid());
        EXPECT_EQ(fresh.fileCharset, c.charset) << c.arg.asString();
        EXPECT_EQ(fresh.lastError, c.lastError) << c.arg.asString();
    }
    call("FCHARSET");
    EXPECT_EQ(vm.lastError, 8);
}

// FSEEK and FTELL return -1 for a path with no handle, and FSEEK with no offset also returns -1.
// After reading "one\n" the position is 4. After a seek with offset 4 and third argument 2, the
// next read gives "two".
TEST_F(FileHandles, SeekAndTell) {
    ghost.write("s.txt", "one\ntwo\n");
    EXPECT_TRUE(isInt(call("FSEEK", {"s.txt", 0}), -1));
    EXPECT_TRUE(isInt(call("FTELL", {"s.txt"}), -1));
    call("FOPEN", {"s.txt", "r"});
    EXPECT_TRUE(isInt(call("FSEEK", {"s.txt"}), -1));
    call("FREAD", {"s.txt"});
    EXPECT_TRUE(isInt(call("FTELL", {"s.txt"}), 4));
    call("FREAD", {"s.txt"});
    call("FREAD", {"s.txt"});
    EXPECT_TRUE(isInt(call("FTELL", {"s.txt"}), -1)) << "failed at the end";
    EXPECT_TRUE(isInt(call("FSEEK", {"s.txt", 4, 2}), 0));
    EXPECT_TRUE(isText(call("FREAD", {"s.txt"}), "two"));
    EXPECT_TRUE(isInt(call("FSEEK", {"s.txt", -5}), 0)) << "0 even when the seek fails";
}

// FREADBIN maps each byte to a character. A stays A. Byte 0 becomes a space by default, or the
// first character of the given replacement, so "_" gives A_ and "日本" gives A日. Byte 0xE3 comes
// back as two bytes. Count 0 reads everything and count 2 stops after two bytes. A count of -1, a
// missing handle, or no argument give empty text.
TEST_F(FileHandles, ReadBinMapsBytesToCharacters) {
    ghost.write("b.bin", std::string("A\0\xE3", 3));
    call("FOPEN", {"b.bin", "rb"});
    EXPECT_TRUE(isText(call("FREADBIN", {"b.bin"}), "A \xC3\xA3"));
    call("FSEEK", {"b.bin", 0});
    EXPECT_TRUE(isText(call("FREADBIN", {"b.bin", 0, "_"}), "A_\xC3\xA3"));
    call("FSEEK", {"b.bin", 0});
    EXPECT_TRUE(isText(call("FREADBIN", {"b.bin", 2, "日本"}), "A日"));
    EXPECT_TRUE(isText(call("FREADBIN", {"b.bin", 5, ""}), "\xC3\xA3"));
    EXPECT_TRUE(isText(call("FREADBIN", {"b.bin", -1}), ""));
    EXPECT_TRUE(isText(call("FREADBIN", {"missing"}), ""));
    EXPECT_TRUE(isText(call("FREADBIN"), ""));
}

// FWRITEBIN returns the number of bytes written: é is two bytes in the text and both are written
// unchanged. No data, a path with no handle, or a read-only handle give 0.
TEST_F(FileHandles, WriteBinCountsBytesAndReportsFailure) {
    call("FOPEN", {"t.bin", "wb"});
    EXPECT_TRUE(isInt(call("FWRITEBIN", {"t.bin", "é"}), 2));
    EXPECT_EQ(ghost.read("t.bin"), "é");
    EXPECT_TRUE(isInt(call("FWRITEBIN", {"t.bin"}), 0));
    EXPECT_TRUE(isInt(call("FWRITEBIN", {"nope.bin", "x"}), 0));
    ghost.write("ro.bin", "r");
    call("FOPEN", {"ro.bin", "r"});
    EXPECT_TRUE(isInt(call("FWRITEBIN", {"ro.bin", "xyz"}), 0)) << "a failed write is no success";
}

// FREADENCODE reads a count of bytes, with 0 meaning all, and encodes them. FORM turns a space
// into +, url turns it into %20, and with no kind the result is base64. A count of 1 encodes only
// "a", and a count of -1 gives empty text.
TEST_F(FileHandles, ReadEncodeAndWriteDecode) {
    ghost.write("e.txt", "a b~");
    call("FOPEN", {"e.txt", "r"});
    EXPECT_TRUE(isText(call("FREADENCODE", {"e.txt", 0, "FORM"}), "a+b~"));
    call("FSEEK", {"e.txt", 0});
    EXPECT_TRUE(isText(call("FREADENCODE", {"e.txt", 0, "url"}), "a%20b~"));
    call("FSEEK", {"e.txt", 0});
    EXPECT_TRUE(isText(call("FREADENCODE", {"e.txt"}), "YSBifg=="));
    call("FSEEK", {"e.txt", 0});
    EXPECT_TRUE(isText(call("FREADENCODE", {"e.txt", 1}), "YQ=="));
    EXPECT_TRUE(isText(call("FREADENCODE", {"e.txt", -1}), ""));
    EXPECT_TRUE(isText(call("FREADENCODE", {"none.txt"}), ""));

    call("FOPEN", {"d.txt", "w"});
    // FWRITEDECODE adds no newline. %41 becomes A and the invalid %zz stays as it is. + becomes a
    // space in form mode but stays + in url mode. Base64 is the default kind, and a call with no
    // data adds nothing, so the file ends as "A%zz A+ab".
    EXPECT_TRUE(call("FWRITEDECODE", {"d.txt", "%41%zz+", "form"}).isVoid());
    call("FWRITEDECODE", {"d.txt", "%41+", "url"});
    call("FWRITEDECODE", {"d.txt", "YWI="});
    call("FWRITEDECODE", {"d.txt"});
    EXPECT_EQ(ghost.read("d.txt"), "A%zz A+ab");
}

// The handle opened as a/b.txt is found through a backslash spelling, a ./ segment, and the
// absolute path under the root; each FWRITE adds its own line.
TEST_F(FileHandles, AnyResolvedSpellingFindsTheHandle) {
    ghost.mkdir("a");
    call("FOPEN", {"a/b.txt", "w"});
    call("FWRITE", {"a\\b.txt", "1"});
    call("FWRITE", {"a/./b.txt", "2"});
    call("FWRITE", {ghost.at("a/b.txt").string(), "3"});
    EXPECT_EQ(ghost.read("a/b.txt"), "1\n2\n3\n");
}

// A FIFO, a link to /dev/zero, links to a file or folder outside the root, and a plain folder must
// each return 0 in modes r, w and a+. Afterwards the outside folder must be unchanged, so no write
// mode created new.txt there or changed secret.txt.
TEST_F(FileHandles, NonRegularFilesAndLinksOutAreNeverOpened) {
    ASSERT_EQ(mkfifo(ghost.at("fifo").c_str(), 0600), 0);
    ghost.link("zero", "/dev/zero");
    ghost.link("out", ghost.outside() / "secret.txt");
    ghost.link("out_dir", ghost.outside());
    ghost.mkdir("dir");
    const char* paths[] = {"fifo", "zero", "out", "out_dir/secret.txt", "out_dir/new.txt", "dir"};
    for (const char* mode : {"r", "w", "a+"}) {
        for (const char* path : paths)
            EXPECT_TRUE(isInt(call("FOPEN", {path, mode}), 0)) << path << " " << mode;
    }
    EXPECT_EQ(ghost.outsideSnapshot(),
              (std::map<std::string, std::string>{{"secret.txt", "file:secret"}}));
}

// A link whose target stays inside the root is followed, and reads come from the real file.
TEST_F(FileHandles, LinkInsideTheRootOpensItsTarget) {
    ghost.write("real/data.txt", "inside\n");
    ghost.link("alias", "real");
    EXPECT_TRUE(isInt(call("FOPEN", {"alias/data.txt", "r"}), 1));
    EXPECT_TRUE(isText(call("FREAD", {"alias/data.txt"}), "inside"));
}

}  // namespace
