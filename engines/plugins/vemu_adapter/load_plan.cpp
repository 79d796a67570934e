/*
 * Reads adapter.json and turns it into the LoadPlan that the vemu session uses to start its
 * engine. Every path the load line names is confined before it is stored, so a bad setting raises
 * here and no child is ever started.
 */
#include "vemu_adapter/load_plan.h"

#include <fstream>
#include <iterator>

#include "base/bounded_json.h"
#include "base/canonical_confinement.h"
#include "vemu_adapter/vemu_limits.h"

namespace tavra::vemu_adapter {

nlohmann::json parseSettings(std::string_view text) {
    // Trailing text after the first value is accepted, unlike the strict reading the Orlek adapter
    // uses.
    return base::parseBoundedJson(text, {.allowTrailingText = true});
}

nlohmann::json readSettings(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseSettings(text);
}

LoadPlan planLoad(const nlohmann::json& settings, const std::filesystem::path& resources) {
    LoadPlan plan;
    // A copy: the settings kept by the session keep their relative paths, which HostOperations
    // confines again itself.
    plan.line = settings.at("load");
    plan.line["host_execute"] = true;
    plan.ghost =
        base::confinePath(resources, plan.line.at("ghost_root").get<std::string>(), kPackageRules);
    plan.line["ghost_root"] = plan.ghost.string();
    plan.line["save_file"] =
        base::confinePath(resources, plan.line.at("save_file").get<std::string>(), kPackageRules)
            .string();
    for (const nlohmann::json& entry :
         plan.line.at("dic_entries").get_ref<const nlohmann::json::array_t&>()) {
        plan.dictionaries.push_back(entry.at("path").get<std::string>());
        // The result is discarded; only the error thrown for an escaping dictionary path matters.
        base::confinePath(plan.ghost, plan.dictionaries.back(), kPackageRules);
    }
    // With no "helper" key the engine program is vemu_core under Resources.
    plan.helper = base::confinePath(resources, settings.value("helper", std::string("vemu_core")),
                                    kPackageRules);
    return plan;
}

}  // namespace tavra::vemu_adapter
