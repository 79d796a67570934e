// Events that change the store: the two write events and property writes.
// Every change goes through set_value and marks the store changed as soon
// as it is applied, so a write that fails half-way still saves what it
// stored.

#include "hoardbox/event_handlers.h"
#include "hoardbox/hoardbox_limits.h"
#include "hoardbox/plugin_state.h"
#include "hoardbox/value_store.h"

namespace hoardbox {

namespace {

// Pairs with names at first_index, first_index + 2, ... (up to the last
// name index) and values at the index after each; the first missing name
// ends the list.
ResponseText write_pairs(const char* request, const char* ghost, int first_index) {
    for (int index = first_index; index <= k_last_name_index; index += 2) {
        bool present = false;
        const OwnedText name = reference_value(request, index, &present);
        if (!present) break;
        const OwnedText value = reference_value(request, index + 1, &present);
        if (!name || (present && !value)) return out_of_memory();
        if (!set_value(ghost, name.get(), value ? value.get() : "")) return simple_response(500);
        g_dirty = true;
    }
    return simple_response(204);
}

}  // namespace

ResponseText write_event(const char* request) {
    const OwnedText ghost = current_ghost_or_sender(request);
    if (!ghost) return out_of_memory();
    return write_pairs(request, ghost.get(), 0);
}

ResponseText write_ex_event(const char* request) {
    bool present = false;
    const OwnedText ghost = reference_value(request, 0, &present);
    if (present && !ghost) return out_of_memory();
    if (!ghost || *ghost == '\0') return simple_response(400);
    return write_pairs(request, ghost.get(), 1);
}

ResponseText set_property_event(const char* request) {
    PropertyPath property;
    ResponseText refusal{};
    if (!property_of_request(request, &property, &refusal)) return refusal;
    bool present = false;
    const OwnedText value = reference_value(request, 1, &present);
    if (present && !value) return out_of_memory();
    if (!set_value(property.ghost.get(), property.key.get(), value ? value.get() : ""))
        return simple_response(500);
    g_dirty = true;
    return simple_response(204);
}

}  // namespace hoardbox
