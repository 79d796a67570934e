// The event handlers behind handle_request and what they share. Each takes
// the request and returns its answer; an answer whose text is null ran out
// of memory and becomes the fixed 500 answer.
#pragma once

#include "hoardbox/owned_text.h"
#include "hoardbox/property_path.h"
#include "hoardbox/response_text.h"

namespace hoardbox {

using EventHandler = ResponseText (*)(const char* request);

ResponseText version_event(const char* request);
ResponseText second_change_event(const char* request);
ResponseText ghost_boot_event(const char* request);
ResponseText read_event(const char* request);
ResponseText read_notify_event(const char* request);
ResponseText ghost_list_event(const char* request);
ResponseText get_property_event(const char* request);
ResponseText write_event(const char* request);
ResponseText write_ex_event(const char* request);
ResponseText set_property_event(const char* request);

// The answer that carries no memory: it becomes the fixed 500 answer.
ResponseText out_of_memory();

// "Reference" followed by the decimal index, or null when memory ran out.
OwnedText reference_value(const char* request, int index, bool* present);

// The ghost and key of the property path at Reference0. False, with
// *refusal set, when the path is missing or not accepted (400) or memory
// ran out.
bool property_of_request(const char* request, PropertyPath* property, ResponseText* refusal);

// The ghost for events without an explicit one: the current ghost, else the
// Sender unless that is missing, empty, "Host" or "Tavra", else "default".
// Null when memory ran out.
OwnedText current_ghost_or_sender(const char* request);

}  // namespace hoardbox
