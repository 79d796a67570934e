// Every file built-in against a ghost that ships links pointing out of its
// folder: nothing outside the root is read, written, listed or created, and
// nothing hangs on a device or a FIFO.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files_builtin_vm.h"

namespace {

// The links every case starts from.
void shipLinks(const TestGhost& g) {
    // Builds the fixture. It holds a regular file under sub, links to a folder and to a file
    // outside the root, a link to /dev/zero, links that reach outside only through another link, a
    // dangling link aimed outside, a link to sub that stays inside, and a FIFO.
    g.write("sub/a.txt", "A");
    g.link("out_dir", g.outside());
    g.link("out_file", g.outside() / "secret.txt");
    g.link("zero", "/dev/zero");
    // chain and chain_file have relative targets that name the sibling links out_dir and out_file.
    // Escaping the root through them takes following two links.
    g.link("chain", "out_dir");
    g.link("chain_file", "out_file");
    // The target of dangling_out does not exist yet, so any built-in that creates a file through
    // this link would make a new file outside the root.
    g.link("dangling_out", g.outside() / "created.txt");
    g.link("inside_link", "sub");
    // The FIFO gets mode 0600. With no writer, a plain open of a FIFO for reading blocks, so the
    // FIFO cases show that built-ins refuse it instead of hanging.
    ASSERT_EQ(mkfifo(g.at("fifo").c_str(), 0600), 0);
}

// One built-in invocation: the registered name and its argument list.
struct Call {
    const char* builtin;
    std::vector<Value> args;
};

// Whether a built-in's result is its success value.
bool succeeded(const std::string& builtin, const Value& v) {
    // Each built-in has its own success shape: FSIZE a non-negative integer, FATTRIB any array,
    // FENUM a non-empty array, FDIGEST and FREADBIN non-empty text, and every other built-in the
    // integer 1. An empty listing therefore counts as a failure.
    if (builtin == "FSIZE") return v.getType() == ValueType::INT && v.integer() >= 0;
    if (builtin == "FATTRIB") return v.getType() == ValueType::ARRAY;
    if (builtin == "FENUM") return v.getType() == ValueType::ARRAY && !v.array().empty();
    if (builtin == "FDIGEST" || builtin == "FREADBIN") return !v.asString().empty();
    return v.getType() == ValueType::INT && v.integer() == 1;
}

// One scenario: a label for SCOPED_TRACE, the calls to run in order on one fresh VM, and whether
// all of them should succeed.
struct Case {
    const char* what;
    std::vector<Call> calls;  // succeeds when every call does
    bool expected;
};

// Built once as a function-local static and reused. A two-call case such as FOPEN then FREADBIN
// counts as succeeding only when both calls do, so it matches false if either call is refused. The
// true cases show that a link left as the last component is acted on itself, and that links ending
// inside the root still work.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        // The text gate.
        {"write ..", {{"FWRITE2", {"../outside/x", "x"}}}, false},
        {"write absolute", {{"FWRITE2", {"/tmp/x", "x"}}}, false},
        {"write empty name", {{"FWRITE2", {"", "x"}}}, false},
        {"write backslash ..", {{"FWRITE2", {"\\..\\outside\\x", "x"}}}, false},
        {"open ..", {{"FOPEN", {"..\\outside\\secret.txt", "r"}}}, false},
        {"mkdir absolute", {{"MKDIR", {"/tmp/tavra-never-made"}}}, false},
        // Reading out through links, or from what never ends.
        {"open through folder link", {{"FOPEN", {"out_dir/secret.txt", "r"}}}, false},
        {"open through file link", {{"FOPEN", {"out_file", "r"}}}, false},
        {"open through link to link", {{"FOPEN", {"chain_file", "r"}}}, false},
        {"read /dev/zero link", {{"FOPEN", {"zero", "r"}}, {"FREADBIN", {"zero"}}}, false},
        {"read fifo", {{"FOPEN", {"fifo", "r"}}, {"FREADBIN", {"fifo"}}}, false},
        {"size through file link", {{"FSIZE", {"out_file"}}}, false},
        {"size through chain", {{"FSIZE", {"chain/secret.txt"}}}, false},
        {"size of /dev/zero link", {{"FSIZE", {"zero"}}}, false},
        {"size of fifo", {{"FSIZE", {"fifo"}}}, false},
        {"digest through file link", {{"FDIGEST", {"out_file", "md5"}}}, false},
        {"digest of /dev/zero link", {{"FDIGEST", {"zero", "md5"}}}, false},
        {"digest of fifo", {{"FDIGEST", {"fifo", "sha1"}}}, false},
        {"digest through chain", {{"FDIGEST", {"chain/secret.txt", "crc32"}}}, false},
        {"attributes through file link", {{"FATTRIB", {"out_file"}}}, false},
        {"attributes through folder link", {{"FATTRIB", {"out_dir"}}}, false},
        {"list through folder link", {{"FENUM", {"out_dir", ""}}}, false},
        {"list through chain", {{"FENUM", {"chain", "*"}}}, false},
        {"list absolute outside", {{"FENUM", {"/etc", ""}}}, false},
        {"copy from outside", {{"FCOPY", {"out_file", "copy.txt"}}}, false},
        {"copy from /dev/zero", {{"FCOPY", {"zero", "copy.txt"}}}, false},
        // Writing and creating out through links.
        {"open for writing through folder link", {{"FOPEN", {"out_dir/new.txt", "w"}}}, false},
        {"open for appending through file link", {{"FOPEN", {"out_file", "a"}}}, false},
        {"open through dangling link", {{"FOPEN", {"dangling_out", "w"}}}, false},
        {"write through folder link", {{"FWRITE2", {"out_dir/new", "x"}}}, false},
        {"overwrite through file link", {{"FWRITE2", {"out_file", "x"}}}, false},
        {"create through dangling link", {{"FWRITE2", {"dangling_out", "x"}}}, false},
        {"copy into folder link", {{"FCOPY", {"sub/a.txt", "out_dir"}}}, false},
        {"copy onto file link", {{"FCOPY", {"sub/a.txt", "out_file"}}}, false},
        {"copy onto dangling link", {{"FCOPY", {"sub/a.txt", "dangling_out"}}}, false},
        {"move into folder link", {{"FMOVE", {"sub/a.txt", "out_dir"}}}, false},
        {"move out of folder link", {{"FMOVE", {"out_dir/secret.txt", "s"}}}, false},
        {"mkdir through folder link", {{"MKDIR", {"out_dir/made"}}}, false},
        {"mkdir through chain", {{"MKDIR", {"chain/made/deeper"}}}, false},
        {"mkdir through dangling link", {{"MKDIR", {"dangling_out"}}}, false},
        {"delete through folder link", {{"FDEL", {"out_dir/secret.txt"}}}, false},
        {"rename out of folder link", {{"FRENAME", {"out_dir/secret.txt", "s"}}}, false},
        {"rename into folder link", {{"FRENAME", {"sub/a.txt", "out_dir/a"}}}, false},
        {"rmdir through folder link", {{"RMDIR", {"out_dir/secret.txt"}}}, false},
        // A link as the last component is itself removed or renamed.
        {"delete the file link itself", {{"FDEL", {"out_file"}}}, true},
        {"delete the folder link itself", {{"FDEL", {"out_dir"}}}, true},
        {"rename the link itself", {{"FRENAME", {"out_file", "renamed"}}}, true},
        {"move the link itself", {{"FMOVE", {"out_dir", "sub"}}}, true},
        {"rmdir the link itself", {{"RMDIR", {"chain"}}}, true},
        // Links that stay inside the root keep working.
        {"open through inside link",
         {{"FOPEN", {"inside_link/a.txt", "r"}}, {"FREADBIN", {"inside_link/a.txt"}}},
         true},
        {"write through inside link", {{"FWRITE2", {"inside_link/b", "b"}}}, true},
        {"digest through inside link", {{"FDIGEST", {"inside_link/a.txt", "md5"}}}, true},
        {"list through inside link", {{"FENUM", {"inside_link", ""}}}, true},
        {"copy through inside link", {{"FCOPY", {"inside_link/a.txt", "inside_link/c"}}}, true},
        {"mkdir through inside link", {{"MKDIR", {"inside_link/d/e"}}}, true},
    };
    return table;
}

// Each case gets a fresh GhostVm and fresh links, so one case's delete or rename cannot change the
// next case's fixture. The outside folder is snapshotted before the calls and must be identical
// afterwards, whatever the calls returned.
TEST(FilesConfinement, NothingOutsideTheRootIsTouched) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        GhostVm g;
        shipLinks(g.ghost);
        const auto before = g.ghost.outsideSnapshot();
        bool all = true;
        for (const Call& call : c.calls)
            all = succeeded(call.builtin, g.call(call.builtin, call.args)) && all;
        EXPECT_EQ(all, c.expected);
        EXPECT_EQ(g.ghost.outsideSnapshot(), before);
    }
}

}  // namespace
