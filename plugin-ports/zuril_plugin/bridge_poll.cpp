/*
 * Handles one periodic poll: the port is resolved, the bridge queried and the snapshot checked,
 * all inside one try, so any BridgeFailure becomes an error answer before the play memory is
 * touched.
 */
#include "zuril_plugin/bridge_poll.h"

#include "zuril_plugin/bridge_exchange.h"
#include "zuril_plugin/bridge_port.h"
#include "zuril_plugin/bridge_snapshot.h"
#include "zuril_plugin/response.h"
#include "zuril_plugin/script_builder.h"
#include "zuril_plugin/script_template.h"

namespace tavra::zuril {

std::string pollInstances(PlayMemory& memory, const std::optional<std::filesystem::path>& resources) {
    BridgeSnapshot snapshot;
    try {
        snapshot = readSnapshot(exchangeWithBridge(bridgePort(resources)));
    } catch (const BridgeFailure& failure) {
        return error(failure.code());
    }
    const std::string script = memory.track(snapshot, [&](const PlayerInstance& instance) {
        return buildScript(instance, readTemplateText(resources));
    });
    // An empty script, whether none was made or a template gave nothing, answers 204.
    return script.empty() ? wire(204, "", "") : wire(200, "Script", script);
}

}  // namespace tavra::zuril
