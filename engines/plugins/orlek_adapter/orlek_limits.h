#pragma once

#include <cstddef>

#include "base/canonical_confinement.h"
#include "common/deadline.h"
#include "common/exchange_profile.h"

namespace tavra::orlek_adapter {

// Largest PLUGIN request the host may pass (its wire is twice as long).
inline constexpr std::size_t kRequestLimit = 8'388'608;

// Largest adapter.json that is read.
inline constexpr std::size_t kSettingsLimit = 1'048'576;

// Longest line either way: a full wire with room to spare.
inline constexpr std::size_t kLineLimit = 25'165'824;

inline constexpr plugins::ExchangeProfile kExchangeProfile{
    kLineLimit, "oversize request", kLineLimit, "oversize response", "helper pipe error", false, 0};

// Every configured path must exist inside Resources.
inline constexpr base::ConfinementRules kResourceRules{true, "absolute resource path",
                                                       "resource escape"};

// How long each kind of exchange with the child may take.
using Deadlines = plugins::Deadlines;

}  // namespace tavra::orlek_adapter
