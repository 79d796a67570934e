// The program around the engine core: its worker thread and its fallback.
#include <gtest/gtest.h>

#include "support/vemu_process.h"

namespace {

using vemu_test::TempDir;
using vemu_test::VemuProcess;

TEST(ProgramE2E, WithoutRoomForTheLargeStackTheMainThreadServes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    TempDir dir("vemu_program");
    // The shell below sets the limit with ulimit and then execs the engine, passed in as $0. The
    // engine therefore runs under that limit in the same process.
    const std::string log = dir.path() + "/stderr.log";
    // 256 MiB of address space leaves no room for a 512 MiB stack.
    VemuProcess engine("/bin/sh", log,
                       {"sh", "-c", "ulimit -v 262144 && exec \"$0\"", vemu_test::vemuCorePath()});
    // Even on the main thread, commands are answered normally. An empty object is an unknown
    // command, and a load with no dictionaries succeeds with an empty list.
    EXPECT_EQ(engine.exchange("{}"), R"({"error":"unknown command","ok":false,"status":400})");
    EXPECT_EQ(engine.exchange(R"({"cmd":"load"})"), R"({"loaded_dics":[],"ok":true,"status":200})");
    EXPECT_EQ(engine.closeInputAndWait(), 0);
    const std::string diagnostics = dir.read("stderr.log");
    // Only the first line of the log is compared, and it must be the fallback notice.
    EXPECT_EQ(diagnostics.substr(0, diagnostics.find('\n') + 1),
              "[vemu_core] Could not start the large-stack thread; running on the main thread\n");
#endif
}

TEST(ProgramE2E, NormallyTheLargeStackThreadStartsSilently) {
    TempDir dir("vemu_program");
    VemuProcess engine(vemu_test::vemuCorePath(), dir.path() + "/stderr.log");
    EXPECT_EQ(engine.exchange("{}"), R"({"error":"unknown command","ok":false,"status":400})");
    EXPECT_EQ(engine.closeInputAndWait(), 0);
    // An empty log shows that the normal start writes no notice at all.
    EXPECT_EQ(dir.read("stderr.log"), "");
}

TEST(ProgramE2E, AnEmptyInputEndsAtOnceWithStatusZero) {
    VemuProcess engine(vemu_test::vemuCorePath());
    // Closing the input at once must end the engine with status 0 and no output.
    EXPECT_EQ(engine.closeInputAndWait(), 0);
    EXPECT_EQ(engine.drainOutput(), "");
}

}  // namespace
