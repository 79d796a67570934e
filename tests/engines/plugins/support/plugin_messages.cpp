/*
 * Builds and reads the CR LF text messages exchanged with plug-ins: pluginMessage formats a
 * request from a method and header lines, while statusLine and headerValue pick pieces out of a
 * response string.
 */
#include "plugin_messages.h"

namespace tavra::testing {

std::string pluginMessage(const std::string& method, const HeaderLines& headers) {
    std::string text = method + " PLUGIN/2.0\r\n";
    for (const auto& [name, value] : headers)
        text += name + ": " + value + "\r\n";
    return text + "\r\n";
}

std::string statusLine(const std::string& response) {
    return response.substr(0, response.find("\r\n"));
}

std::string headerValue(const std::string& response, const std::string& name) {
    // The key starts with CR LF, so the status line can never match. For "PLUGIN/2.0 200
    // OK\r\nValue: x\r\n\r\n" and "Value", this yields "x".
    const std::string key = "\r\n" + name + ": ";
    const std::size_t start = response.find(key);
    if (start == std::string::npos) return {};
    const std::size_t value = start + key.size();
    // If no CR LF follows the value, find gives npos, and the wrapped length makes substr take the
    // rest of the text.
    return response.substr(value, response.find("\r\n", value) - value);
}

}  // namespace tavra::testing
