// A parent for end-to-end tests of host operations: sends one command to a
// real vemu_core and answers the host-operation lines that come before its
// reply from a script of answer lines.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/engine_session.h"

namespace vemu_test {

// An answer in a script that closes the engine's input instead of answering.
inline constexpr const char* kCloseInput = "<close input>";

struct ParentExchange {
    std::vector<std::string> hostOps;  // the host-operation lines, as written
    std::string reply;                 // the line that ended the command
    int exitStatus = -2;               // the engine's exit status once its input was closed
};

class ScriptedParent {
public:
    explicit ScriptedParent(VemuProcess& engine) : engine_(engine) {}

    // Sends the command, then answers each host-operation line with the next
    // answer of the script, until a line without "host_op" comes.
    ParentExchange send(const std::string& command, const std::vector<std::string>& answers) {
        ParentExchange exchange;
        if (!engine_.writeLine(command)) {
            exchange.reply = "<write failed>";
            return exchange;
        }
        size_t next = 0;
        bool open = true;
        while (true) {
            const std::optional<std::string> line = engine_.readLine();
            if (!line) {
                exchange.reply = "<no reply>";
                break;
            }
            if (!isHostOperation(*line)) {
                exchange.reply = *line;
                break;
            }
            exchange.hostOps.push_back(*line);
            if (!open) continue;
            if (next == answers.size()) {
                ADD_FAILURE() << "no answer left for " << *line;
                engine_.writeLine("{}");
                continue;
            }
            const std::string& answer = answers[next++];
            if (answer == kCloseInput) {
                exchange.exitStatus = engine_.closeInputAndWait();
                open = false;
            } else {
                engine_.writeLine(answer);
            }
        }
        EXPECT_EQ(next, answers.size()) << "answers left over for " << command;
        return exchange;
    }

    // Writes the command and every answer in one go, before the engine has
    // asked for any of them, then reads the host-operation lines and the reply.
    ParentExchange sendAhead(const std::string& command, const std::vector<std::string>& answers) {
        std::string bytes = command + "\n";
        for (const std::string& answer : answers)
            bytes += answer + "\n";
        ParentExchange exchange;
        if (!engine_.writeRaw(bytes)) {
            exchange.reply = "<write failed>";
            return exchange;
        }
        while (const std::optional<std::string> line = engine_.readLine()) {
            if (!isHostOperation(*line)) {
                exchange.reply = *line;
                return exchange;
            }
            exchange.hostOps.push_back(*line);
        }
        exchange.reply = "<no reply>";
        return exchange;
    }

private:
    VemuProcess& engine_;

    static bool isHostOperation(const std::string& line) {
        const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        return parsed.is_object() && parsed.contains("host_op");
    }
};

}  // namespace vemu_test
