// The message catalogue: a sectioned text file of keyed message texts, loaded
// on request and kept for the life of the process.
#pragma once

#include <map>
#include <string>
#include <string_view>

class MessageManager {
public:
    // Section name ("fatal", "error", "warning", "note", "log") to key to
    // text. Loads only add to it; a key loaded again takes the newer text.
    std::map<std::string, std::map<std::string, std::string>> messages;

    // Reads the file (path used as given) and parses it. False only when the
    // file cannot be opened or read.
    bool load(const std::string& path);

    // Parses a whole file's text into `messages`; always true.
    bool parseMessageTxt(std::string_view text);
};
