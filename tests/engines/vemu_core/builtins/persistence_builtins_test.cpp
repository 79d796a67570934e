/*
 * Drives the SAVEVAR, RESTOREVAR, REGISTERTEMPVAR, UNREGISTERTEMPVAR and DUMPVAR builtins through
 * a VM whose ghost root is a test folder, and checks the exact bytes of the save file. A save is
 * one JSON object keyed by global name, and each member holds its delimiter, a kind code t and a
 * payload v. Restoring reads the file into the same VM or a fresh one. The builtins answer integer
 * 1 when everything went through and 0 otherwise, which includes a partial save or restore.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "builtins/registry.h"
#include "files_builtin_vm.h"
#include "files_failing_writes.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The file used when no name, or an empty one, is given and no host save file is set.
constexpr const char* kSaveFile = "vemu_variable.cfg";

// The vm, ghost and call members come from GhostVm, and set writes a global directly without going
// through any builtin.
class Persistence : public ::testing::Test, public GhostVm {
protected:
    void set(const std::string& name, Value v) { vm.globals[name] = std::move(v); }
    Value saveVar(std::vector<Value> args = {}) { return call("SAVEVAR", std::move(args)); }
    Value restoreVar(std::vector<Value> args = {}) { return call("RESTOREVAR", std::move(args)); }
};

TEST_F(Persistence, SavedBytesOfTheDocumentedExample) {
    set("counter", Value(3));
    set("names", Value(Value::Array{Value("a"), Value("b")}));
    // A global without its own delimiter is saved with ",".
    vm.delimiters["names"] = ":";
    EXPECT_TRUE(isInt(saveVar(), 1));
    // Members and their keys come out sorted by name with no spaces, and only top-level members
    // carry a delimiter.
    EXPECT_EQ(ghost.read(kSaveFile),
              R"({"counter":{"delimiter":",","t":"i","v":3},"names":{"delimiter":":","t":"a",)"
              R"("v":[{"t":"s","v":"a"},{"t":"s","v":"b"}]}})");
}

// Nan and infinity are saved as null, and 2.0 keeps its point so it reads back as a real. The text
// keeps its UTF-8 bytes while its quote and newline are escaped.
TEST_F(Persistence, SavedBytesOfEveryKind) {
    set("void", Value());
    set("text", Value("日本\"\n"));
    set("int", Value(int64_t{-42}));
    set("real", Value(2.0));
    set("nan", Value(std::nan("")));
    set("nested", Value(Value::Dict{
                      {"list", Value(Value::Array{Value(1), Value(Value::Dict{}), Value()})},
                      {"inf", Value(HUGE_VAL)},
                  }));
    set("temp", Value("not saved"));
    // Registering temp as temporary before the save keeps it out of the file.
    call("REGISTERTEMPVAR", {"temp"});
    EXPECT_TRUE(isInt(saveVar(), 1));
    EXPECT_EQ(ghost.read(kSaveFile),
              R"({"int":{"delimiter":",","t":"i","v":-42},)"
              R"("nan":{"delimiter":",","t":"r","v":null},)"
              R"("nested":{"delimiter":",","t":"d","v":{"inf":{"t":"r","v":null},)"
              R"("list":{"t":"a","v":[{"t":"i","v":1},{"t":"d","v":{}},{"t":"v"}]}}},)"
              R"("real":{"delimiter":",","t":"r","v":2.0},)"
              "\"text\":{\"delimiter\":\",\",\"t\":\"s\",\"v\":\"日本\\\"\\n\"},"
              R"("void":{"delimiter":",","t":"v"}})");
}

// Restoring overwrites globals of the same name, here replacing a string with the saved real. It
// leaves other globals alone and brings back the delimiters.
TEST_F(Persistence, RoundTripKeepsKindsDelimitersAndOtherGlobals) {
    set("dict", Value(Value::Dict{{"a", Value(Value::Array{Value(2.0), Value("x")})}}));
    set("real", Value(2.0));
    set("list", Value("a|b"));
    vm.delimiters["list"] = "|";
    ASSERT_TRUE(isInt(saveVar(), 1));

    // A fresh VM with all builtins, pointed at the same root, plays the next session.
    VM next{&registerAllBuiltins};
    next.setGhostRootPath(ghost.rootText());
    next.globals["untouched"] = Value(7);
    next.globals["real"] = Value("overwritten");
    EXPECT_TRUE(isInt(next.callBuiltin("RESTOREVAR", {}), 1));
    EXPECT_TRUE(isInt(next.globals["untouched"], 7));
    EXPECT_EQ(next.globals["real"].getType(), ValueType::REAL);
    EXPECT_EQ(next.globals["real"].real(), 2.0);
    const Value& dict = next.globals["dict"];
    ASSERT_EQ(dict.getType(), ValueType::DICT);
    ASSERT_EQ(dict.dict().at("a").getType(), ValueType::ARRAY);
    EXPECT_EQ(dict.dict().at("a").array()[0].getType(), ValueType::REAL);
    EXPECT_TRUE(isText(dict.dict().at("a").array()[1], "x"));
    EXPECT_EQ(next.variableDelimiter("list"), "|");
    EXPECT_EQ(next.variableDelimiter("real"), ",");
}

// Names containing "..", absolute paths and a..b are refused by both builtins, and nothing appears
// beside the root. Restoring from a missing file gives 0.
TEST_F(Persistence, NamedFilesStayUnderTheRoot) {
    set("x", Value(1));
    EXPECT_TRUE(isInt(saveVar({"own.cfg"}), 1));
    EXPECT_TRUE(ghost.exists("own.cfg"));
    EXPECT_FALSE(ghost.exists(kSaveFile));
    EXPECT_TRUE(isInt(saveVar({""}), 1)) << "an empty name means the default";
    EXPECT_TRUE(ghost.exists(kSaveFile));
    for (const char* refused : {"../x.cfg", "/tmp/x.cfg", "a..b"}) {
        EXPECT_TRUE(isInt(saveVar({refused}), 0)) << refused;
        EXPECT_TRUE(isInt(restoreVar({refused}), 0)) << refused;
    }
    EXPECT_FALSE(std::filesystem::exists(ghost.root().parent_path() / "x.cfg"));
    EXPECT_TRUE(isInt(restoreVar({"own.cfg"}), 1));
    EXPECT_TRUE(isInt(restoreVar({"missing.cfg"}), 0));
}

// A host save path is used as given, even outside the root, and the default file inside the root
// is not written.
TEST_F(Persistence, HostSaveFileIsUsedAsGiven) {
    const std::string hostFile = (ghost.outside() / "host.cfg").string();
    vm.setSaveFilePath(hostFile);
    set("x", Value(1));
    EXPECT_TRUE(isInt(saveVar(), 1));
    EXPECT_EQ(TestGhost::readAt(hostFile), R"({"x":{"delimiter":",","t":"i","v":1}})");
    EXPECT_FALSE(ghost.exists(kSaveFile));
}

// An existing file that is not an object of typed members is left byte for byte, and one stderr
// line names it. A restore from it gives 0 and adds no globals.
TEST_F(Persistence, ForeignFilesAreNeverReplaced) {
    set("x", Value(1));
    const char* foreign[] = {"[]", R"({"x":1})", "", "not json", R"({"x":{"t":"q"}})"};
    for (const char* content : foreign) {
        ghost.write(kSaveFile, content);
        CaptureStderr();
        EXPECT_TRUE(isInt(saveVar(), 0)) << content;
        EXPECT_EQ(GetCapturedStderr(), "[VEMU] SAVEVAR refused unsupported existing save format: " +
                                           ghost.at(kSaveFile).string() + "\n");
        EXPECT_EQ(ghost.read(kSaveFile), content);

        VM other{&registerAllBuiltins};
        other.setGhostRootPath(ghost.rootText());
        other.globals["keep"] = Value(1);
        EXPECT_TRUE(isInt(other.callBuiltin("RESTOREVAR", {}), 0)) << content;
        // Only keep remains.
        EXPECT_EQ(other.globals.size(), 1u);
    }
    // An empty object has no members to check, so it counts as a save file and may be replaced.
    ghost.write(kSaveFile, "{}");
    EXPECT_TRUE(isInt(saveVar(), 1)) << "the empty object is ours";
}

// The size limit makes the new write fail. The old save stays and the folder holds only that file,
// so the temporary file has been removed.
TEST_F(Persistence, FailedWriteKeepsTheOldSaveWhole) {
    set("x", Value("old"));
    ASSERT_TRUE(isInt(saveVar(), 1));
    const std::string old = ghost.read(kSaveFile);
    set("x", Value(std::string(10000, 'n')));
    {
        // The limit holds only until the block ends, so the later read is unaffected.
        FileSizeLimit limit(64);
        EXPECT_TRUE(isInt(saveVar(), 0));
    }
    EXPECT_EQ(ghost.read(kSaveFile), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ghost.root()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";
}

// Globals with invalid UTF-8 at any depth are named on stderr and left out while the others are
// saved, and the 0 reports the incomplete save.
TEST_F(Persistence, InvalidUtf8VariableIsLeftOutAlone) {
    set("a", Value("fine"));
    set("bad", Value("\xff"));
    set("deep", Value(Value::Array{Value("\xc3")}));
    set("z", Value(1));
    CaptureStderr();
    EXPECT_TRUE(isInt(saveVar(), 0)) << "not everything was saved";
    const std::string log = GetCapturedStderr();
    EXPECT_NE(log.find("bad"), std::string::npos) << log;
    EXPECT_NE(log.find("deep"), std::string::npos) << log;
    EXPECT_EQ(ghost.read(kSaveFile), R"({"a":{"delimiter":",","t":"s","v":"fine"},)"
                                     R"("z":{"delimiter":",","t":"i","v":1}})");
}

// With the existing file refused, bad is never reported, so the refusal is the only line.
TEST_F(Persistence, RefusalIsTheOnlyLineEvenWithVariablesToLeaveOut) {
    set("bad", Value("\xff"));
    ghost.write(kSaveFile, "[]");
    CaptureStderr();
    EXPECT_TRUE(isInt(saveVar(), 0));
    EXPECT_EQ(GetCapturedStderr(), "[VEMU] SAVEVAR refused unsupported existing save format: " +
                                       ghost.at(kSaveFile).string() + "\n");
    EXPECT_EQ(ghost.read(kSaveFile), "[]");
}

// Each member decodes on its own. A string for an int payload fails, so a keeps its old value, and
// a null real becomes 0.0. A numeric delimiter and an untyped array element make their members
// fail, and e still loads after them.
TEST_F(Persistence, RestoreSkipsMembersThatDoNotDecode) {
    ghost.write(kSaveFile, R"({"a":{"t":"i","v":"x"},"b":{"t":"r","v":null},)"
                           R"("c":{"delimiter":5,"t":"s","v":"s"},"d":{"t":"a","v":[1]},)"
                           R"("e":{"t":"s","v":"last"}})");
    set("a", Value("before"));
    EXPECT_TRUE(isInt(restoreVar(), 0));
    EXPECT_TRUE(isText(vm.globals["a"], "before")) << "a failing member is not stored";
    EXPECT_EQ(vm.globals["b"].getType(), ValueType::REAL);
    EXPECT_EQ(vm.globals["b"].real(), 0.0);
    EXPECT_EQ(vm.globals.count("c"), 0u);
    EXPECT_EQ(vm.globals.count("d"), 0u);
    EXPECT_TRUE(isText(vm.globals["e"], "last"));
}

// The m_ prefix sorts the nan before z_after, so losing the later variable would show if the null
// stopped the restore.
TEST_F(Persistence, NanSurvivesASaveAndLoadCycleWithoutLosingLaterVariables) {
    set("m_nan", Value(std::nan("")));
    set("z_after", Value("kept"));
    ASSERT_TRUE(isInt(saveVar(), 1));
    VM next{&registerAllBuiltins};
    next.setGhostRootPath(ghost.rootText());
    EXPECT_TRUE(isInt(next.callBuiltin("RESTOREVAR", {}), 1));
    EXPECT_EQ(next.globals["m_nan"].getType(), ValueType::REAL);
    EXPECT_TRUE(isText(next.globals["z_after"], "kept"));
}

// Registering twice keeps one entry, and an empty or missing name gives 0.
TEST_F(Persistence, TemporaryVariables) {
    EXPECT_TRUE(isInt(call("REGISTERTEMPVAR", {"t"}), 1));
    EXPECT_TRUE(isInt(call("REGISTERTEMPVAR", {"t"}), 1));
    EXPECT_EQ(vm.tempVars, std::vector<std::string>{"t"});
    EXPECT_TRUE(isInt(call("REGISTERTEMPVAR", {""}), 0));
    EXPECT_TRUE(isInt(call("REGISTERTEMPVAR"), 0));

    set("t", Value("temp"));
    set("u", Value(1));
    ASSERT_TRUE(isInt(saveVar(), 1));
    EXPECT_EQ(ghost.read(kSaveFile), R"({"u":{"delimiter":",","t":"i","v":1}})");
    // DUMPVAR still lists a temporary variable even though the save leaves it out.
    EXPECT_TRUE(isText(call("DUMPVAR"), "t = temp\nu = 1\n"));

    EXPECT_TRUE(isInt(call("UNREGISTERTEMPVAR", {"t"}), 1));
    // A second unregister finds nothing and gives 0, and after it t is saved again.
    EXPECT_TRUE(isInt(call("UNREGISTERTEMPVAR", {"t"}), 0));
    EXPECT_TRUE(isInt(call("UNREGISTERTEMPVAR"), 0));
    ASSERT_TRUE(isInt(saveVar(), 1));
    EXPECT_NE(ghost.read(kSaveFile).find("\"t\":{"), std::string::npos);
}

// Each global is one "name = value" line in name order. Void prints nothing, and a one-element
// array prints its element.
TEST_F(Persistence, DumpVarListsGlobalsInNameOrder) {
    EXPECT_TRUE(isText(call("DUMPVAR"), ""));
    set("b", Value(2.5));
    set("a", Value());
    set("c", Value(Value::Array{Value("only")}));
    EXPECT_TRUE(isText(call("DUMPVAR"), "a = \nb = 2.5\nc = only\n"));
}

// A save file linked to a target outside the root is refused for both saving and restoring, and
// the target keeps its bytes.
TEST_F(Persistence, SaveFileBehindALinkOutOfTheRootIsRefused) {
    TestGhost::writeAt(ghost.outside() / "victim.cfg", "{}");
    ghost.link(kSaveFile, ghost.outside() / "victim.cfg");
    set("x", Value(1));
    EXPECT_TRUE(isInt(saveVar(), 0));
    EXPECT_TRUE(isInt(restoreVar(), 0));
    EXPECT_EQ(TestGhost::readAt(ghost.outside() / "victim.cfg"), "{}");
}

// A link inside the root stays a link while its target receives the save.
TEST_F(Persistence, SaveFileBehindALinkInsideTheRootIsWrittenThrough) {
    ghost.mkdir("state");
    ghost.link(kSaveFile, "state/vars.cfg");
    set("x", Value(1));
    EXPECT_TRUE(isInt(saveVar(), 1));
    EXPECT_TRUE(std::filesystem::is_symlink(ghost.at(kSaveFile)));
    EXPECT_EQ(ghost.read("state/vars.cfg"), R"({"x":{"delimiter":",","t":"i","v":1}})");
}

}  // namespace
