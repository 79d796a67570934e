// adapter.json and the load line that TavraVemuPlugin makes of it: the
// configured paths confined to the Resources folder (dictionaries to the
// ghost folder) before any engine is started.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tavra::vemu_adapter {

struct LoadPlan {
    nlohmann::json line;                    // the load object as it is sent
    std::filesystem::path ghost;            // the confined ghost folder
    std::vector<std::string> dictionaries;  // each dic_entries path, as written
    std::filesystem::path helper;           // the confined engine program
};

// The settings in the text of adapter.json, read like a stream: whatever
// follows the first JSON value is ignored. Raises the JSON library's parse
// error, or the nesting error for a document nested too deep to handle.
nlohmann::json parseSettings(std::string_view text);

// parseSettings of the whole file (an unreadable file reads as empty text).
nlohmann::json readSettings(const std::filesystem::path& file);

// The load line and the paths it names. Raises the JSON library's error for
// a missing key or a value of the wrong type, and the confinement errors.
LoadPlan planLoad(const nlohmann::json& settings, const std::filesystem::path& resources);

}  // namespace tavra::vemu_adapter
