/*
 * Builds the request texts sent to the plug-in and the exact answer texts tests compare against.
 * Each is a start line, a Charset line, one "Name: value" line per header, then an empty line.
 * references numbers its headers from first, so references(1, {"x", "y"}) gives Reference1: x and
 * Reference2: y. hbd2File builds a values.dat text: the HBD2 line, then each payload in hex, each
 * line ending in LF.
 */
#include "hoardbox_texts.h"

#include "support/plugin_test_texts.h"

namespace tavra::testing {

namespace {

std::string headerLines(const Headers& headers) {
    std::string text;
    for (const auto& [name, value] : headers)
        text += name + ": " + value + "\r\n";
    return text;
}

}  // namespace

std::string hoardboxRequest(std::string_view id, const Headers& headers) {
    return "GET PLUGIN/2.0M\r\nCharset: UTF-8\r\nID: " + std::string(id) + "\r\n" +
           headerLines(headers) + "\r\n";
}

std::string hoardboxAnswer(int status, const Headers& headers) {
    // Any status other than the four listed gets the reason Plugin Error.
    const char* reason = status == 200   ? "OK"
                         : status == 204 ? "No Content"
                         : status == 400 ? "Bad Request"
                         : status == 501 ? "Not Implemented"
                                         : "Plugin Error";
    return "PLUGIN/2.0M " + std::to_string(status) + " " + reason + "\r\nCharset: UTF-8\r\n" +
           headerLines(headers) + "\r\n";
}

Headers references(int first, const std::vector<std::string>& texts) {
    Headers headers;
    for (const std::string& text : texts)
        headers.emplace_back("Reference" + std::to_string(first++), text);
    return headers;
}

Headers operator+(Headers a, const Headers& b) {
    // Appends b after a, keeping header order, which the answer texts compare exactly.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string hbd2File(const std::vector<std::string>& payloads) {
    std::string file = "HBD2\n";
    for (const std::string& payload : payloads)
        file += hex(payload) + "\n";
    return file;
}

}  // namespace tavra::testing
