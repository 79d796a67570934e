// A scripted stand-in for vemu_core that speaks its JSON-line protocol, for
// the adapter tests. Scripts come from the load command's "stand_in" object
// and from "X-..." header lines of each PLUGIN request:
//   X-Host-Op: <json>         write the host-operation line, read its answer
//   X-Host-Ops: <n> <json>    the same n times
//   X-Reply: <text>           write <text> as the whole reply line
//   X-Reply-Size: <n>         reply with a JSON line of exactly n bytes
//   X-Reply-Charset: <name>   Charset header of the response wire
//   X-Burst: 1                write two reply lines at once
//   X-Exit-After-Reply: 1     exit right after the reply
//   X-Die: 1                  exit without replying
//   X-Stall: 1                never reply
//   X-Sleep-Ms: <n>           wait before going on
//   X-Report: 1               describe the process in the response
//   X-Fork: 1                 start a child that waits forever; its id is the Value
// Load scripts: "host_ops" (array of lines), "reply" (text or JSON), "exit",
// "stall", "unload_stall". Files it writes in its working folder:
// engine.pids (one line per start), load_line.json, host_answers.log,
// unloaded.

#include <limits.h>
#include <unistd.h>
#include "plugin_test_texts.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using nlohmann::json;
using tavra::testing::hex;

namespace {

bool unloadStall = false;
std::string arguments;
int requestCount = 0;

void writeText(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void writeLine(const std::string& text) {
    writeText(text + "\n");
}

[[noreturn]] void stall() {
    for (;;)
        pause();
}

void appendFile(const char* name, const std::string& text) {
    std::ofstream(name, std::ios::app | std::ios::binary) << text;
}

json hostOperation(const json& line) {
    writeLine(line.dump());
    std::string answer;
    if (!std::getline(std::cin, answer)) std::exit(0);
    appendFile("host_answers.log", answer + "\n");
    return json::parse(answer, nullptr, false);
}

std::vector<std::pair<std::string, std::string>> headers(const std::string& wire) {
    std::vector<std::pair<std::string, std::string>> result;
    std::size_t start = wire.find("\r\n");
    while (start != std::string::npos) {
        start += 2;
        const std::size_t end = wire.find("\r\n", start);
        if (end == std::string::npos || end == start) break;
        const std::string line = wire.substr(start, end - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::size_t value = colon + 1;
            while (value < line.size() && line[value] == ' ')
                ++value;
            result.emplace_back(line.substr(0, colon), line.substr(value));
        }
        start = end;
    }
    return result;
}

std::string report() {
    char folder[PATH_MAX] = {};
    char error[PATH_MAX] = {};
    if (getcwd(folder, sizeof folder) == nullptr) folder[0] = '\0';
    const ssize_t length = readlink("/proc/self/fd/2", error, sizeof error - 1);
    if (length > 0) error[length] = '\0';
    return "Cwd: " + std::string(folder) + "\r\nStderr: " + std::string(error) +
           "\r\nGroup-Leader: " + (getpgrp() == getpid() ? "1" : "0") +
           "\r\nPid: " + std::to_string(getpid()) + "\r\nArguments: " + arguments + "\r\n";
}

void handleLoad(const json& command) {
    appendFile("load_line.json", command.dump() + "\n");
    const json script = command.value("stand_in", json::object());
    unloadStall = script.value("unload_stall", false);
    for (const json& line : script.value("host_ops", json::array()))
        hostOperation(line);
    if (script.value("exit", false)) std::exit(0);
    if (script.value("stall", false)) stall();
    if (script.contains("reply")) {
        const json& reply = script["reply"];
        writeLine(reply.is_string() ? reply.get<std::string>() : reply.dump());
        return;
    }
    // Like the engine: each named dictionary that exists counts as loaded.
    const std::string ghost = command.value("ghost_root", std::string());
    json loaded = json::array();
    int named = 0;
    for (const json& entry : command.value("dic_entries", json::array())) {
        const std::string path = entry.value("path", std::string());
        if (path.empty()) continue;
        ++named;
        const std::string full = ghost + "/" + path;
        if (std::ifstream(full).good()) loaded.push_back(full);
    }
    if (named == 0 || !loaded.empty()) {
        writeLine(json{{"loaded_dics", loaded}, {"ok", true}, {"status", 200}}.dump());
    } else {
        writeLine(json{{"ok", false}, {"status", 500}}.dump());
    }
}

void handleRequest(const json& command) {
    ++requestCount;
    const std::string wire = command.value("wire", std::string());
    json answers = json::array();
    std::string charset = "UTF-8";
    std::string id;
    bool burst = false;
    bool exitAfterReply = false;
    bool describe = false;
    for (const auto& [name, value] : headers(wire)) {
        if (name == "ID") id = value;
        if (name == "X-Host-Op") answers.push_back(hostOperation(json::parse(value)));
        if (name == "X-Host-Ops") {
            const std::size_t blank = value.find(' ');
            const int count = std::stoi(value.substr(0, blank));
            const json line = json::parse(value.substr(blank + 1));
            for (int i = 0; i < count; ++i)
                answers.push_back(hostOperation(line));
        }
        if (name == "X-Die") std::exit(0);
        if (name == "X-Stall") stall();
        if (name == "X-Sleep-Ms")
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(value)));
        if (name == "X-Reply") {
            writeLine(value);
            return;
        }
        if (name == "X-Reply-Size") {
            // {"ok":true,"pad":"..."} padded to the asked length.
            const std::size_t size = std::stoul(value);
            const std::string frame = R"({"ok":true,"pad":""})";
            writeLine(R"({"ok":true,"pad":")" + std::string(size - frame.size(), 'a') + "\"}");
            return;
        }
        if (name == "X-Reply-Charset") charset = value;
        if (name == "X-Burst") burst = true;
        if (name == "X-Exit-After-Reply") exitAfterReply = true;
        if (name == "X-Report") describe = true;
        if (name == "X-Fork") {
            const pid_t forked = fork();
            if (forked == 0) stall();
            id = std::to_string(forked);
        }
    }
    const bool notify = wire.rfind("NOTIFY ", 0) == 0;
    std::string response = notify ? "PLUGIN/2.0 204 No Content\r\n" : "PLUGIN/2.0 200 OK\r\n";
    response += "Charset: " + charset + "\r\n";
    if (!notify) {
        response += "Value: " + id + "\r\nValue-Hex: " + hex(id) +
                    "\r\nHost-Answers: " + answers.dump() +
                    "\r\nRequests: " + std::to_string(requestCount) + "\r\n";
    }
    if (describe) response += report();
    response += "\r\n";
    std::string text =
        json{{"ok", true}, {"status", notify ? 204 : 200}, {"wire", response}}.dump() + "\n";
    if (burst) {
        text += json{{"ok", true},
                     {"status", 200},
                     {"wire", "PLUGIN/2.0 200 OK\r\nCharset: UTF-8\r\nValue: second\r\n\r\n"}}
                    .dump() +
                "\n";
    }
    writeText(text);
    if (exitAfterReply) std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        arguments += (i == 0 ? "" : "|") + std::string(argv[i]);
    appendFile("engine.pids", std::to_string(getpid()) + "\n");
    std::string line;
    while (std::getline(std::cin, line)) {
        const json command = json::parse(line, nullptr, false);
        const std::string name = command.is_object() ? command.value("cmd", std::string()) : "";
        if (name == "load") {
            handleLoad(command);
        } else if (name == "plugin_request") {
            handleRequest(command);
        } else if (name == "unload") {
            appendFile("unloaded", "unload\n");
            if (unloadStall) stall();
            writeLine(json{{"ok", true}, {"status", 200}}.dump());
        } else {
            writeLine(json{{"error", "unknown command"}, {"ok", false}, {"status", 400}}.dump());
        }
    }
    return 0;
}
