#include "zuril_plugin/play_memory.h"

#include "zuril_plugin/safe_text.h"

namespace tavra::zuril {

namespace {

constexpr std::string_view kPlaying = "play";
constexpr std::string_view kStopped = "stop";

}  // namespace

void PlayMemory::reset() {
    initialized_ = false;
    session_.clear();
    lastFiles_.clear();
}

std::string PlayMemory::track(const BridgeSnapshot& snapshot, const ScriptMaker& makeScript) {
    if (std::string session = safe(snapshot.session, false); session != session_) {
        lastFiles_.clear();
        initialized_ = false;
        session_ = std::move(session);
    }

    std::map<std::string, std::string> next;
    std::string script;
    for (const PlayerInstance& instance : snapshot.instances) {
        // Keyed by the id as received, the form in which the snapshot's ids
        // were checked to be distinct: ids that differ only in CR, LF or NUL
        // are different instances.
        const std::string& id = instance.id;
        const std::string status = safe(instance.status, false);
        const std::string file = safe(instance.fileName, false);
        const auto remembered = lastFiles_.find(id);
        const std::string previous = remembered == lastFiles_.end() ? std::string() : remembered->second;

        if (status.empty()) continue;  // forgotten
        if (status == kStopped) {
            next[id] = "";
        } else if (status != kPlaying) {
            next[id] = previous;
        } else if (!initialized_ || file == previous) {
            next[id] = file;
        } else if (!script.empty()) {
            next[id] = previous;  // reported at the next snapshot
        } else {
            script = makeScript(instance);
            next[id] = file;
        }
    }
    lastFiles_ = std::move(next);
    initialized_ = true;
    return script;
}

}  // namespace tavra::zuril
