/*
 * Turns the bridge's parsed reply into a BridgeSnapshot, checking the whole envelope first and
 * then each instance in order. The first problem throws BridgeFailure with a code naming it, so a
 * snapshot is either returned whole or not at all.
 */
#include "zuril_plugin/bridge_snapshot.h"

#include <set>

#include "zuril_plugin/response.h"
#include "zuril_plugin/unicode_text.h"

namespace tavra::zuril {

namespace {

// Returns a reference into the JSON; readInstance copies it when assigning to the instance.
const std::string& instanceText(const nlohmann::json& object, const char* key) {
    const auto member = object.find(key);
    if (member == object.end() || !member->is_string()) throw BridgeFailure(kBridgeInvalidInstance);
    const std::string& text = member->get_ref<const std::string&>();
    // Measured in UTF-16 code units, so a text of 8192 characters outside the basic plane, at two
    // units each, is too long.
    if (utf16Length(text) > kMaxInstanceTextLength) throw BridgeFailure(kBridgeInvalidInstance);
    return text;
}

PlayerInstance readInstance(const nlohmann::json& element) {
    if (!element.is_object()) throw BridgeFailure(kBridgeInvalidInstance);
    PlayerInstance instance;
    instance.id = instanceText(element, "id");
    instance.status = instanceText(element, "getstatus");
    instance.playFile = instanceText(element, "getplayfile");
    instance.fileName = instanceText(element, "getfilename");
    instance.title = instanceText(element, "gettitle");
    // A missing or non-text wrd is skipped rather than refused, and it has no length limit.
    if (const auto wrd = element.find("wrd"); wrd != element.end() && wrd->is_string()) {
        instance.wrd = wrd->get<std::string>();
    }
    return instance;
}

}  // namespace

BridgeSnapshot readSnapshot(const nlohmann::json& reply) {
    if (!reply.is_object()) throw BridgeFailure(kBridgeInvalidSnapshot);
    const auto protocol = reply.find("protocol");
    const auto session = reply.find("session");
    const auto instances = reply.find("instances");
    // The protocol must equal kBridgeProtocol exactly; a non-text value never matches. An error
    // member fails whatever its value.
    if (protocol == reply.end() || *protocol != kBridgeProtocol || reply.contains("error") ||
        session == reply.end() || !session->is_string() || instances == reply.end() ||
        !instances->is_array() || instances->size() > kMaxInstances) {
        throw BridgeFailure(kBridgeInvalidSnapshot);
    }

    BridgeSnapshot snapshot;
    snapshot.session = session->get<std::string>();
    // Ids are told apart exactly as received.
    std::set<std::string> seen;
    for (const nlohmann::json& element : *instances) {
        PlayerInstance instance = readInstance(element);
        // An empty id is refused with the same duplicate code as a repeated one.
        if (instance.id.empty() || !seen.insert(instance.id).second) {
            throw BridgeFailure(kBridgeDuplicateInstance);
        }
        snapshot.instances.push_back(std::move(instance));
    }
    return snapshot;
}

}  // namespace tavra::zuril
