// A scripted stand-in for orlek_helper, for the plug-in tests that need
// replies the real helper never gives. It works in its working folder (the
// payload folder), where it appends every command line it reads to
// helper.log and its process id to helper.pids. Replies:
//   load     the text of load.reply when that file exists, else {"ok":true}
//   request  the value of the request's "X-Reply: " header line, written as
//            the whole reply line; without one, {"ok":true} with the same wire
//            (an echo); "X-Die: 1" ends the process without a reply
//   unload   {"ok":true}, then the process ends

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "base/hex_wire.h"

namespace {

void reply(const std::string& line) {
    std::cout << line << '\n' << std::flush;
}

std::string headerValue(const std::string& message, const std::string& name) {
    const std::string key = "\r\n" + name + ": ";
    const std::size_t at = message.find(key);
    if (at == std::string::npos) return "";
    const std::size_t start = at + key.size();
    return message.substr(start, message.find("\r\n", start) - start);
}

}  // namespace

int main() {
    std::ofstream("helper.pids", std::ios::app) << getpid() << '\n';
    std::string line;
    while (std::getline(std::cin, line)) {
        std::ofstream("helper.log", std::ios::app | std::ios::binary) << line << '\n';
        const nlohmann::json command = nlohmann::json::parse(line);
        const std::string name = command.at("cmd");
        if (name == "load") {
            std::ifstream scripted("load.reply", std::ios::binary);
            reply(scripted ? std::string(std::istreambuf_iterator<char>(scripted),
                                         std::istreambuf_iterator<char>())
                           : "{\"ok\":true}");
        } else if (name == "request") {
            const std::string wire = command.at("wire");
            const std::string message = tavra::base::decodeHexWire(wire, "wire limit");
            if (headerValue(message, "X-Die") == "1") return 9;
            const std::string scripted = headerValue(message, "X-Reply");
            reply(scripted.empty() ? nlohmann::json{{"ok", true}, {"wire", wire}}.dump()
                                   : scripted);
        } else {
            reply("{\"ok\":true}");
            return 0;
        }
    }
    return 0;
}
