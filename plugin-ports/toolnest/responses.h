// The answers Toolnest gives: status lines, the menu, command results and
// the trash emptying. Every answer is a complete PLUGIN/2.0M response text
// ending with an empty line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace toolnest {

// "PLUGIN/2.0M <status> <reason>" and "Charset: UTF-8", each ending in CR LF.
std::string response_base(int status);
// Appends the closing empty line when the text holds none yet.
std::string finish_response(std::string text);
std::string simple_response(int status);
std::string version_response();
std::string menu_script();
std::string menu_response();

// Echoed texts have each CR and LF replaced by a blank, so that no value
// can start a header line of its own.
std::string header_safe(std::string_view text);

// Runs the command named by `text` (none when the header was missing).
// `last_sender` is the Target to report, empty for none.
std::string execute_response(const std::optional<std::string>& text, const std::string& last_sender);

// The trash emptying (the command empty_recycle_bin).
std::string empty_recycle_bin_response(const std::string& last_sender);

// Asks the user, on the main thread, to confirm removing `files` items of
// `bytes` bytes; true only for the first button.
bool confirm_empty_user_trash(size_t files, uint64_t bytes);

// The alert's informative text.
std::string confirmation_text(size_t files, uint64_t bytes);

// Kilobytes as reported: (bytes + 1023) / 1024.
uint64_t kilobytes_of(uint64_t bytes);

// The whole answer to one request text.
std::string handle_request(std::string_view request, const std::string& last_sender);

}  // namespace toolnest
