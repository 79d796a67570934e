// Events that answer from the store: version, the ghost boot, reads, the
// ghost list and property reads; and OnSecondChange, which saves when due.

#include <cstring>

#include "hoardbox/event_handlers.h"
#include "hoardbox/hoardbox_limits.h"
#include "hoardbox/plugin_state.h"
#include "hoardbox/request_headers.h"
#include "hoardbox/store_files.h"
#include "hoardbox/value_store.h"

namespace hoardbox {

namespace {

constexpr const char* k_version = "Hoardbox/1.2-tavra.3";
// When Reference1 equals this text (ASCII case-insensitive), read_event returns every entry of the
// ghost instead of the named ones.
constexpr const char* k_all_data = "__SYSTEM_ALL_DATA__";
constexpr const char* k_read_notify_event = "OnHoardboxReadNotify";

// 200 with the Event header, the optional EventOption, Target "ghost" and
// Reference0 naming the ghost.
ResponseText ghost_answer(const char* event, const char* option, const char* ghost) {
    ResponseText response = simple_response(200);
    append_header(&response, "Event", event);
    if (option != nullptr) append_header(&response, "EventOption", option);
    append_header(&response, "Target", "ghost");
    append_header(&response, "Reference0", ghost);
    return response;
}

// Name and value of each entry of the ghost, from Reference1 on.
void append_pairs(ResponseText* response, const char* ghost) {
    // Numbering starts at 1 because Reference0 already names the ghost. The second matching entry
    // lands at Reference3 and Reference4.
    int64_t index = 1;
    for (const ValueEntry* entry = g_entries; entry != nullptr; entry = entry->next) {
        if (std::strcmp(entry->ghost, ghost) != 0) continue;
        append_indexed_header(response, "Reference", index, entry->name);
        append_indexed_header(response, "Reference", index + 1, entry->value);
        index += 2;
    }
}

// Saving is due once the interval has passed since the load or the last
// save; a clock that was set back makes it due at once rather than never.
bool save_is_due() {
    // A zero time means no load or save has stamped it yet, so the first dirty OnSecondChange
    // saves at once.
    if (g_last_save_time == 0) return true;
    const int64_t elapsed = current_time() - g_last_save_time;
    // If the store was loaded at 1000, nothing happens at 1054 (elapsed 54), a save runs at 1055,
    // and at 990 (elapsed -10) a save runs too.
    return elapsed >= k_save_interval_seconds || elapsed < 0;
}

}  // namespace

ResponseText version_event(const char*) {
    ResponseText response = simple_response(200);
    append_header(&response, "Value", k_version);
    return response;
}

ResponseText second_change_event(const char*) {
    // The answer is 204 whether or not a save ran.
    if (g_dirty && save_is_due()) save_store();
    return simple_response(204);
}

ResponseText ghost_boot_event(const char* request) {
    bool present = false;
    OwnedText ghost = reference_value(request, 1, &present);
    // Present with a null value means the copy failed; this must not be taken for a missing
    // header.
    if (present && !ghost) return out_of_memory();
    if (!ghost || *ghost == '\0') return simple_response(204);
    // The old ghost is freed before the copy. If the copy fails, the current ghost is null and
    // later defaulting falls back to the Sender.
    std::free(g_current_ghost);
    g_current_ghost = copy_text(ghost.get());
    if (g_current_ghost == nullptr) return out_of_memory();
    // The ghost stays current even when it has no entries; only the answer becomes 204.
    if (!ghost_has_entries(ghost.get())) return simple_response(204);
    ResponseText response = ghost_answer(k_read_notify_event, "notify", ghost.get());
    append_pairs(&response, ghost.get());
    return response;
}

ResponseText read_event(const char* request) {
    bool present = false;
    const OwnedText ghost = reference_value(request, 0, &present);
    if (present && !ghost) return out_of_memory();
    if (!ghost || *ghost == '\0') return simple_response(400);
    const OwnedText first = reference_value(request, 1, &present);
    if (present && !first) return out_of_memory();
    ResponseText response = ghost_answer("OnHoardboxRead", nullptr, ghost.get());
    if (first && ascii_ieq(first.get(), k_all_data)) {
        append_pairs(&response, ghost.get());
        return response;
    }
    // Names are read from Reference1 up to the first missing index, capped at the limit. Name i is
    // echoed at Reference(2i-1) and its value, or an empty text, at Reference(2i).
    for (int i = 1; i <= k_last_name_index; ++i) {
        const OwnedText name = reference_value(request, i, &present);
        if (!present) break;
        if (!name) {
            // Discarding leaves the text null, so the fixed 500 answer goes out instead of a
            // partial list.
            discard_response(&response);
            return response;
        }
        const ValueEntry* entry = find_entry(ghost.get(), name.get());
        append_indexed_header(&response, "Reference", 2 * i - 1, name.get());
        append_indexed_header(&response, "Reference", 2 * i, entry != nullptr ? entry->value : "");
    }
    return response;
}

ResponseText read_notify_event(const char* request) {
    bool present = false;
    OwnedText ghost = reference_value(request, 0, &present);
    if (present && !ghost) return out_of_memory();
    // A missing or empty Reference0 falls back to the current ghost or the sender. That choice is
    // never empty, at worst "default", and is null only when memory ran out.
    if (!ghost || *ghost == '\0') ghost = current_ghost_or_sender(request);
    if (!ghost) return out_of_memory();
    ResponseText response = ghost_answer(k_read_notify_event, nullptr, ghost.get());
    append_pairs(&response, ghost.get());
    return response;
}

ResponseText ghost_list_event(const char*) {
    // Ghosts are numbered from Reference0, one header per group, in the order entries_by_ghost
    // returns them.
    const GhostGroups groups = entries_by_ghost();
    ResponseText response = simple_response(200);
    append_header(&response, "Event", "OnHoardboxGhostList");
    append_header(&response, "Target", "ghost");
    for (size_t i = 0; i < groups.size(); ++i)
        append_indexed_header(&response, "Reference", static_cast<int64_t>(i),
                              groups[i].front()->ghost);
    return response;
}

ResponseText get_property_event(const char* request) {
    PropertyPath property;
    ResponseText refusal{};
    if (!property_of_request(request, &property, &refusal)) return refusal;
    const ValueEntry* entry = find_entry(property.ghost.get(), property.key.get());
    // A missing key answers 204. An unparsable path has already answered 400 through
    // property_of_request.
    if (entry == nullptr) return simple_response(204);
    ResponseText response = simple_response(200);
    append_header(&response, "Value", entry->value);
    return response;
}

}  // namespace hoardbox
