// Finding the handler for a request's ID, ASCII case-insensitive, in the
// table's order; IDs that begin with "pluginlist(" are property reads.

#include <new>

#include "hoardbox/event_handlers.h"
#include "hoardbox/events.h"
#include "hoardbox/request_headers.h"

namespace hoardbox {

namespace {

// One dispatch entry: the ID compared ASCII case-insensitively, and the handler it selects.
struct EventName {
    const char* id;
    EventHandler handler;
};

// Scanned front to back and the first match wins; the property handlers are each reachable under
// two IDs.
constexpr EventName k_events[] = {
    {"version", version_event},
    {"OnSecondChange", second_change_event},
    {"OnGhostBoot", ghost_boot_event},
    {"OnHoardboxRead", read_event},
    {"OnHoardboxWrite", write_event},
    {"OnHoardboxWriteEx", write_ex_event},
    {"OnHoardboxGhostList", ghost_list_event},
    {"OnHoardboxReadNotify", read_notify_event},
    {"OnGetProperty", get_property_event},
    {"property.get", get_property_event},
    {"OnSetProperty", set_property_event},
    {"property.set", set_property_event},
};

// No ID header gives 400; an ID that could not be copied gives the out-of-memory response. When no
// entry matches, an ID accepted by ascii_starts_ieq goes to get_property_event, and any other
// gives 501.
ResponseText answer(const char* request) {
    const HeaderText id = read_header(request, "ID");
    const OwnedText owned(id.value);
    if (!id.present) return simple_response(400);
    if (!owned) return out_of_memory();
    for (const EventName& event : k_events)
        if (ascii_ieq(owned.get(), event.id)) return event.handler(request);
    if (ascii_starts_ieq(owned.get())) return get_property_event(request);
    return simple_response(501);
}

}  // namespace

// Null text with both sizes zero stands for a response that could not be built.
ResponseText out_of_memory() {
    return ResponseText{nullptr, 0, 0};
}

const char* handle_request(const char* request, int64_t* out_length) {
    // Starting from the out-of-memory response means a std::bad_alloc thrown in answer still
    // reaches finish_response; other exceptions are not caught here.
    ResponseText response = out_of_memory();
    try {
        response = answer(request);
    } catch (const std::bad_alloc&) {
    }
    return finish_response(response, out_length);
}

}  // namespace hoardbox
