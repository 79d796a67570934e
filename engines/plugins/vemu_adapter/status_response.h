#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavra::vemu_adapter {

// A PLUGIN/2.0 response that carries only a status and its reason.
std::string failure(std::int64_t status, std::string_view reason);

}  // namespace tavra::vemu_adapter
