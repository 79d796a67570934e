// OrlekSession with short deadlines: a helper that stops answering.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "orlek_adapter/orlek_session.h"
#include "orlek_bundle.h"
#include "support/process_state.h"

namespace {

using namespace tavra::testing;
using namespace std::chrono_literals;

TEST(OrlekSession, ARequestPastItsDeadlineStopsTheHelper) {
    const OrlekBundle bundle;
    tavra::orlek_adapter::OrlekSession session(bundle.library(), {10s, 300ms, 300ms});
    ASSERT_TRUE(session.load());
    const pid_t helper = session.helperPid();
    const std::string request = asking("hang");
    EXPECT_EQ(session.request(request.data(), static_cast<long>(request.size())), std::nullopt);
    EXPECT_FALSE(session.running());
    EXPECT_TRUE(isGone(helper));
}

TEST(OrlekSession, WithoutItsOwnFileTheSessionNeverLoads) {
    // An empty path is the case under test: load must fail and leave the session not running.
    tavra::orlek_adapter::OrlekSession session("");
    EXPECT_FALSE(session.load());
    EXPECT_FALSE(session.running());
}

}  // namespace
