/*
 * Builds PLUGIN/2.0M answers in a growing malloc'ed buffer. simple_response writes the status line
 * and Charset header, append_header adds lines, and finish_response closes the header block and
 * makes the text the live response. A failed allocation discards the buffer and leaves text null,
 * and every later append on it does nothing. Handlers can therefore append freely and check once,
 * and finish_response turns null into the fixed 500 answer.
 */
#include "hoardbox/response_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hoardbox/plugin_state.h"

namespace hoardbox {

namespace {

struct StatusReason {
    int status;
    const char* reason;
};

constexpr StatusReason k_reasons[] = {
    {200, "OK"},
    {204, "No Content"},
    {400, "Bad Request"},
    {500, "Plugin Error"},
    {501, "Not Implemented"},
};

constexpr char k_out_of_memory_answer[] =
    "PLUGIN/2.0M 500 Plugin Error\r\nCharset: UTF-8\r\n\r\n";
constexpr size_t k_first_capacity = 256;

const char* reason_of(int status) {
    for (const StatusReason& entry : k_reasons)
        if (entry.status == status) return entry.reason;
    // Statuses missing from the table get the 500 reason text.
    return "Plugin Error";
}

// Room for `extra` more bytes and the terminating NUL.
bool reserve(ResponseText* response, size_t extra) {
    if (response->text == nullptr) return false;
    const size_t needed = response->length + extra + 1;
    // This catches length + extra + 1 exceeding SIZE_MAX; nothing is reserved and the response is
    // discarded.
    if (needed < extra) {  // wrapped around
        discard_response(response);
        return false;
    }
    if (needed <= response->capacity) return true;
    size_t capacity = response->capacity;
    while (capacity < needed)
        capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
    auto* text = static_cast<char*>(std::realloc(response->text, capacity));
    if (text == nullptr) {
        discard_response(response);
        return false;
    }
    response->text = text;
    response->capacity = capacity;
    return true;
}

void append_bytes(ResponseText* response, const char* bytes, size_t count) {
    // A failed reserve leaves text null, so the copy is skipped and the response stays discarded.
    if (!reserve(response, count)) return;
    std::memcpy(response->text + response->length, bytes, count);
    response->length += count;
    response->text[response->length] = '\0';
}

void append_text(ResponseText* response, const char* text) {
    append_bytes(response, text, std::strlen(text));
}

}  // namespace

void discard_response(ResponseText* response) {
    std::free(response->text);
    *response = ResponseText{nullptr, 0, 0};
}

ResponseText simple_response(int status) {
    ResponseText response{static_cast<char*>(std::malloc(k_first_capacity)), 0, k_first_capacity};
    if (response.text == nullptr) return ResponseText{nullptr, 0, 0};
    response.text[0] = '\0';
    char line[64];
    std::snprintf(line, sizeof line, "PLUGIN/2.0M %d %s\r\nCharset: UTF-8\r\n", status,
                  reason_of(status));
    append_text(&response, line);
    return response;
}

void append_header(ResponseText* response, const char* name, const char* value) {
    append_text(response, name);
    append_text(response, ": ");
    // Only the value's bytes are scanned, from value_start up to the CR LF just appended, so the
    // line's own ending stays intact.
    const size_t value_start = response->length;
    append_text(response, value);
    append_text(response, "\r\n");
    if (response->text == nullptr) return;
    // A line break inside a value would end the header early.
    for (size_t i = value_start; i + 2 < response->length; ++i)
        if (response->text[i] == '\r' || response->text[i] == '\n') response->text[i] = ' ';
}

void append_indexed_header(ResponseText* response, const char* prefix, int64_t index,
                           const char* value) {
    char name[48];
    std::snprintf(name, sizeof name, "%s%lld", prefix, static_cast<long long>(index));
    append_header(response, name, value);
}

const char* finish_response(ResponseText response, int64_t* out_length) {
    // The closing blank line is added only when no empty line already ends the headers, so a
    // response is never closed twice.
    if (response.text != nullptr && std::strstr(response.text, "\r\n\r\n") == nullptr)
        append_text(&response, "\r\n");
    if (response.text == nullptr) {
        response.text = static_cast<char*>(std::malloc(sizeof k_out_of_memory_answer));
        if (response.text == nullptr) {
            *out_length = 0;
            return nullptr;
        }
        std::memcpy(response.text, k_out_of_memory_answer, sizeof k_out_of_memory_answer);
        response.length = sizeof k_out_of_memory_answer - 1;
    }
    // Ownership passes to the global, and the buffer lives until the next request or unload frees
    // it.
    replace_live_response(response.text);
    *out_length = static_cast<int64_t>(response.length);
    return g_response;
}

}  // namespace hoardbox
