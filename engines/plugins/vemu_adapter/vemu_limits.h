#pragma once

#include <cstddef>

#include "common/deadline.h"
#include "common/exchange_profile.h"
#include "base/canonical_confinement.h"

namespace tavra::vemu_adapter {

// Largest PLUGIN request the host may pass, largest JSON line either way, and
// largest answer a SAORI back-end may give.
inline constexpr std::size_t kMessageLimit = 4'194'304;

inline constexpr plugins::ExchangeProfile kExchangeProfile{kMessageLimit,
                                                           "request too large",
                                                           kMessageLimit,
                                                           "helper response too large",
                                                           "helper pipe failed",
                                                           true,
                                                           256};

inline constexpr base::ConfinementRules kPackageRules{false, "absolute package path",
                                                         "package path escapes resources"};

// How long each kind of exchange with the child may take.
using Deadlines = plugins::Deadlines;

}  // namespace tavra::vemu_adapter
