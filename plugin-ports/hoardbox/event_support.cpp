// What several event handlers share: numbered Reference headers and the
// choice of the ghost for events that name none.

#include <cstdio>

#include "hoardbox/event_handlers.h"
#include "hoardbox/plugin_state.h"
#include "hoardbox/request_headers.h"
#include "hoardbox/value_store.h"

namespace hoardbox {

namespace {

constexpr const char* k_default_ghost = "default";
// Senders that are the host itself rather than a ghost.
constexpr const char* k_host_senders[] = {"Host", "Tavra"};

}  // namespace

OwnedText reference_value(const char* request, int index, bool* present) {
    char name[32];
    std::snprintf(name, sizeof name, "Reference%d", index);
    const HeaderText header = read_header(request, name);
    *present = header.present;
    return OwnedText(header.value);
}

bool property_of_request(const char* request, PropertyPath* property, ResponseText* refusal) {
    bool present = false;
    const OwnedText path = reference_value(request, 0, &present);
    bool no_memory = present && !path;
    if (path && parse_property(path.get(), property, &no_memory)) return true;
    *refusal = no_memory ? out_of_memory() : simple_response(400);
    return false;
}

OwnedText current_ghost_or_sender(const char* request) {
    if (g_current_ghost != nullptr && *g_current_ghost != '\0')
        return OwnedText(copy_text(g_current_ghost));
    const HeaderText sender = read_header(request, "Sender");
    OwnedText owned(sender.value);
    if (sender.present && !owned) return nullptr;
    if (!owned || *owned == '\0') return OwnedText(copy_text(k_default_ghost));
    for (const char* host : k_host_senders)
        if (ascii_ieq(owned.get(), host)) return OwnedText(copy_text(k_default_ghost));
    return owned;
}

}  // namespace hoardbox
