#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "common/engine_child.h"
#include "common/line_exchange.h"
#include "support/plugin_messages.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"

namespace tavra::testing {

// The limits of the Vemu adapter, and those of an adapter without host
// operations, as the exchange layer is given them.
inline constexpr plugins::ExchangeProfile kHostOperationProfile{4'194'304,
                                                                "request too large",
                                                                4'194'304,
                                                                "helper response too large",
                                                                "helper pipe failed",
                                                                true,
                                                                256};
inline constexpr plugins::ExchangeProfile kPlainProfile{
    25'165'824, "oversize request", 25'165'824, "oversize response", "helper pipe error", false, 0};

// The stand-in engine started in a temporary folder.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture()
        : child(plugins::EngineChild::start(programs::standInEngine(), folder.path(),
                                            "spawn helper failed")) {}

    static nlohmann::json requestWith(const HeaderLines& headers) {
        return {{"cmd", "plugin_request"}, {"wire", pluginMessage("GET", headers)}};
    }

    nlohmann::json transact(plugins::LineExchange& exchange, const HeaderLines& headers,
                            std::chrono::milliseconds timeout = std::chrono::seconds(30),
                            const plugins::HostOperationHandler* handler = nullptr) {
        return exchange.transact(child, exchange.encode(requestWith(headers)),
                                 plugins::Deadline::after(timeout), handler);
    }

    TemporaryFolder folder;
    plugins::EngineChild child;
};

// Runs `action` and returns the text of the std::exception it raises ("" when
// it raises none).
template <typename Action>
std::string errorOf(Action&& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

}  // namespace tavra::testing
