/*
 * Checks how EngineChild starts and stops the program from programs::standInEngine. The program's
 * replies report its working folder, its standard error, its arguments and its pid, and it can
 * fork a grandchild on request. The tests check that stop kills the whole process group and that a
 * repeated stop does nothing. They also check that the child leaves its own group only when the
 * group variable is exactly "1". A failed start must raise the caller's text and leave no extra
 * descriptors open.
 */
#include "common/engine_child.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "exchange_fixture.h"
#include "support/process_state.h"

namespace {

using namespace tavra::testing;
using tavra::plugins::EngineChild;
using tavra::plugins::LineExchange;

constexpr const char* kGroupVariable = "TAVRA_CORPUS_PARENT_OWNS_GROUP";

// Sets the group variable for one scope and puts back what was there.
class GroupVariable {
public:
    // The old value is saved before the change, so the destructor can restore it, or unset the
    // variable if it was absent.
    explicit GroupVariable(const char* value) {
        if (const char* old = std::getenv(kGroupVariable)) saved_ = old;
        if (value == nullptr) {
            unsetenv(kGroupVariable);
        } else {
            setenv(kGroupVariable, value, 1);
        }
    }
    ~GroupVariable() {
        if (saved_) {
            setenv(kGroupVariable, saved_->c_str(), 1);
        } else {
            unsetenv(kGroupVariable);
        }
    }

private:
    std::optional<std::string> saved_;
};

// Counts the entries of /proc/self/fd. The directory descriptor opened by the iteration is counted
// as well, which stays equal between two calls.
std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

using EngineChildTest = EngineFixture;

TEST_F(EngineChildTest, RunsInItsFolderWithStderrOnDevNullAndOnlyItsPathAsArgument) {
    LineExchange exchange(kHostOperationProfile);
    // X-Report makes the program answer with header lines describing itself, and the test compares
    // them with what start was given.
    const std::string wire = transact(exchange, {{"X-Report", "1"}}).at("wire").get<std::string>();
    EXPECT_EQ(headerValue(wire, "Cwd"), folder.path().string());
    EXPECT_EQ(headerValue(wire, "Stderr"), "/dev/null");
    EXPECT_EQ(headerValue(wire, "Arguments"), programs::standInEngine().string());
    EXPECT_EQ(headerValue(wire, "Pid"), std::to_string(child.pid()));
}

TEST_F(EngineChildTest, StopKillsTheWholeGroupReapsTheChildAndClosesThePipes) {
    LineExchange exchange(kHostOperationProfile);
    // With X-Fork the program starts a grandchild and reports its pid under Value. That pid can
    // only end through stop if the whole group is signalled.
    const pid_t grandchild = static_cast<pid_t>(std::stol(
        headerValue(transact(exchange, {{"X-Fork", "1"}}).at("wire").get<std::string>(), "Value")));
    const pid_t pid = child.pid();
    child.stop();
    EXPECT_TRUE(isGone(pid));
    EXPECT_TRUE(awaitExit(grandchild));
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.input(), -1);
    EXPECT_EQ(child.output(), -1);
    // A second stop on a child that is already stopped must leave it stopped without failing.
    child.stop();
    EXPECT_FALSE(child.running());
}

TEST(EngineChildGroups, OnlyExactlyOneKeepsTheChildInTheCallersGroup) {
    const struct {
        const char* value;
        bool ownGroup;
    } cases[] = {{nullptr, true}, {"1", false},   {"", true},  {"0", true},
                 {"01", true},    {"true", true}, {"1 ", true}};
    TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
        GroupVariable variable(c.value);
        EngineChild child =
            EngineChild::start(programs::standInEngine(), folder.path(), "spawn helper failed");
        const pid_t pid = child.pid();
        EXPECT_EQ(child.ownsGroup(), c.ownGroup);
        // A child in its own group leads it, so its group id equals its pid; otherwise it equals
        // the test's own group.
        EXPECT_EQ(processGroup(pid), c.ownGroup ? pid : getpgrp());
        child.stop();
        EXPECT_TRUE(isGone(pid));
    }
}

TEST(EngineChildStart, FailedStartRaisesTheGivenTextAndLeavesNothingOpen) {
    TemporaryFolder folder;
    const std::size_t before = openDescriptors();
    EXPECT_EQ(errorOf([&] {
                  EngineChild::start(folder.path() / "no-such-program", folder.path(),
                                     "spawn failed");
              }),
              "spawn failed");
    // A working folder that does not exist also fails the start with the caller's text, just like
    // a missing program.
    EXPECT_EQ(errorOf([&] {
                  EngineChild::start(programs::standInEngine(), folder.path() / "no-such-folder",
                                     "spawn helper failed");
              }),
              "spawn helper failed");
    // Equal counts show that pipes opened for a failed start are closed again.
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
