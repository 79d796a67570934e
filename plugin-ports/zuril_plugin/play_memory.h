// What each player instance was playing at the last accepted snapshot, and
// the one script a snapshot may produce when an instance starts a new file.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "zuril_plugin/bridge_snapshot.h"

namespace tavra::zuril {

// Builds the script for an instance that started a new file ("" for none).
using ScriptMaker = std::function<std::string(const PlayerInstance&)>;

class PlayMemory {
public:
    // Back to the state after loading: the next snapshot only records.
    void reset();

    // Takes in a checked snapshot and returns the script for the first
    // instance, in the snapshot's order, that started a new file since the
    // last snapshot ("" when none did or no script came out). Another
    // instance that changed too keeps its old file in memory, so that its
    // change is found again at the next snapshot. A new session, and the
    // first snapshot after reset, only record what plays.
    std::string track(const BridgeSnapshot& snapshot, const ScriptMaker& makeScript);

    bool initialized() const { return initialized_; }
    const std::string& session() const { return session_; }
    // Instance id, exactly as the bridge sent it, to the remembered file.
    const std::map<std::string, std::string>& lastFiles() const { return lastFiles_; }

private:
    bool initialized_ = false;
    std::string session_;
    std::map<std::string, std::string> lastFiles_;
};

}  // namespace tavra::zuril
