// Every file-system operation against a ghost that ships links pointing out
// of its folder: nothing outside the root is read, written, listed or
// created, and nothing hangs on a device or a FIFO.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "file_operations.h"
#include "files_test_ghost.h"

namespace {

// The links every case starts from.
void shipLinks(const TestGhost& g) {
    g.write("sub/a.txt", "A");
    g.link("out_dir", g.outside());
    g.link("out_file", g.outside() / "secret.txt");
    g.link("zero", "/dev/zero");
    g.link("chain", "out_dir");
    g.link("chain_file", "out_file");
    g.link("dangling_out", g.outside() / "created.txt");
    g.link("inside_link", "sub");
    ASSERT_EQ(mkfifo(g.at("fifo").c_str(), 0600), 0);
}

struct Case {
    const char* what;
    std::function<bool(const std::string& root)> succeeded;
    bool expected;
};

bool digestOf(const std::string& root, const char* path) {
    return !fileDigest(root, path, "md5").empty();
}

const Case kCases[] = {
    // The text gate.
    {"write ..", [](auto& r) { return writeWholeFile(r, "../outside/x", "x"); }, false},
    {"write absolute", [](auto& r) { return writeWholeFile(r, "/tmp/x", "x"); }, false},
    {"write empty name", [](auto& r) { return writeWholeFile(r, "", "x"); }, false},
    {"write backslash ..", [](auto& r) { return writeWholeFile(r, "\\..\\outside\\x", "x"); },
     false},
    // Reading out through links.
    {"size through folder link", [](auto& r) { return !!fileSize(r, "out_dir/secret.txt"); },
     false},
    {"size through file link", [](auto& r) { return !!fileSize(r, "out_file"); }, false},
    {"size through link to link", [](auto& r) { return !!fileSize(r, "chain_file"); }, false},
    {"size of /dev/zero link", [](auto& r) { return !!fileSize(r, "zero"); }, false},
    {"size of fifo", [](auto& r) { return !!fileSize(r, "fifo"); }, false},
    {"digest through file link", [](auto& r) { return digestOf(r, "out_file"); }, false},
    {"digest of /dev/zero link", [](auto& r) { return digestOf(r, "zero"); }, false},
    {"digest of fifo", [](auto& r) { return digestOf(r, "fifo"); }, false},
    {"digest through chain", [](auto& r) { return digestOf(r, "chain/secret.txt"); }, false},
    {"attributes through link", [](auto& r) { return !!fileAttributes(r, "out_file"); }, false},
    {"attributes of outside folder", [](auto& r) { return !!fileAttributes(r, "out_dir"); }, false},
    {"list through folder link", [](auto& r) { return !listFiles(r, "out_dir", "").empty(); },
     false},
    {"list through chain", [](auto& r) { return !listFiles(r, "chain", "").empty(); }, false},
    {"list absolute outside",
     [](auto& r) {
         return !listFiles(r, (std::filesystem::path(r).parent_path() / "outside").string(), "")
                     .empty();
     },
     false},
    {"list root skips links out",
     [](auto& r) {
         for (const std::string& name : listFiles(r, ".", ""))
             if (name != "a.txt") return true;
         return false;
     },
     false},
    {"copy from outside", [](auto& r) { return copyFile(r, "out_file", "copy.txt"); }, false},
    {"copy from /dev/zero", [](auto& r) { return copyFile(r, "zero", "copy.txt"); }, false},
    // Writing and creating out through links.
    {"write through folder link", [](auto& r) { return writeWholeFile(r, "out_dir/new", "x"); },
     false},
    {"overwrite through file link", [](auto& r) { return writeWholeFile(r, "out_file", "x"); },
     false},
    {"create through dangling link", [](auto& r) { return writeWholeFile(r, "dangling_out", "x"); },
     false},
    {"copy into folder link", [](auto& r) { return copyFile(r, "sub/a.txt", "out_dir"); }, false},
    {"copy onto file link", [](auto& r) { return copyFile(r, "sub/a.txt", "out_file"); }, false},
    {"copy onto dangling link", [](auto& r) { return copyFile(r, "sub/a.txt", "dangling_out"); },
     false},
    {"move into folder link", [](auto& r) { return moveFile(r, "sub/a.txt", "out_dir"); }, false},
    {"move out of folder link", [](auto& r) { return moveFile(r, "out_dir/secret.txt", "s"); },
     false},
    {"mkdir through folder link", [](auto& r) { return makeDirectory(r, "out_dir/made"); }, false},
    {"mkdir through chain", [](auto& r) { return makeDirectory(r, "chain/made/deeper"); }, false},
    {"mkdir through dangling link", [](auto& r) { return makeDirectory(r, "dangling_out"); },
     false},
    {"delete through folder link", [](auto& r) { return deleteFile(r, "out_dir/secret.txt"); },
     false},
    {"rename out of folder link", [](auto& r) { return renameFile(r, "out_dir/secret.txt", "s"); },
     false},
    {"rename into folder link", [](auto& r) { return renameFile(r, "sub/a.txt", "out_dir/a"); },
     false},
    {"rmdir through folder link", [](auto& r) { return removeDirectory(r, "out_dir/secret.txt"); },
     false},
    // Links themselves can be removed and renamed, and links that stay inside
    // the root keep working.
    {"delete the link itself", [](auto& r) { return deleteFile(r, "out_file"); }, true},
    {"delete a folder link itself", [](auto& r) { return deleteFile(r, "out_dir"); }, true},
    {"rename the link itself", [](auto& r) { return renameFile(r, "out_file", "renamed"); }, true},
    {"move the link itself", [](auto& r) { return moveFile(r, "out_dir", "sub"); }, true},
    {"rmdir the link itself", [](auto& r) { return removeDirectory(r, "out_dir"); }, true},
    {"write through inside link", [](auto& r) { return writeWholeFile(r, "inside_link/b", "b"); },
     true},
    {"digest through inside link", [](auto& r) { return digestOf(r, "inside_link/a.txt"); }, true},
    {"list through inside link", [](auto& r) { return !listFiles(r, "inside_link", "").empty(); },
     true},
    {"copy through inside link",
     [](auto& r) { return copyFile(r, "inside_link/a.txt", "inside_link/c.txt"); }, true},
};

TEST(FilesConfinement, NothingOutsideTheRootIsTouched) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TestGhost ghost;
        shipLinks(ghost);
        const auto before = ghost.outsideSnapshot();
        EXPECT_EQ(c.succeeded(ghost.rootText()), c.expected);
        EXPECT_EQ(ghost.outsideSnapshot(), before);
    }
}

}  // namespace
