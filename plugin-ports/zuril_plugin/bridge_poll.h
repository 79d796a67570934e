// One poll of the bridge on the host's periodic event: the snapshot taken in,
// the play memory brought up to date and the answer built.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "zuril_plugin/play_memory.h"

namespace tavra::zuril {

// A whole response: the 503 error of the first failure (the memory then stays
// as it was), 200 with the "Script" header when an instance started a new
// file and a script came out, 204 otherwise. The port and the template come
// from `resources`; the template is read for each script.
std::string pollInstances(PlayMemory& memory, const std::optional<std::filesystem::path>& resources);

}  // namespace tavra::zuril
