// Fuzz entry point for vemu_core's command loop: each line of the input is
// one command line for `VemuCore::processCommand` on a fresh engine whose
// small ghost folder is written anew for every input. Every line must get
// exactly one reply that is one JSON object with "ok" and "status".
//
// The engine runs inside this process, so a few lines are shaped before
// they reach it: a load always names the fixture folder, keeps the default
// save file, hands program starts to the parent (which, without a channel,
// refuses them) and names no path holding ".."; a request never names a
// built-in, which would run it directly with the fuzzer's text. Everything
// else, the load's other fields included, reaches the engine as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "base/bounded_json.h"
#include "fuzz_folder.h"
#include "host/vemu_core.h"

namespace {

using nlohmann::json;

constexpr const char* kFramework = R"dic(
request {
    _text = _argv[0]
    _lines = _text
    SETDELIM(_lines, CRLF)
    _id = ""
    _ref = ""
    foreach _lines; _line {
        _pair = _line
        SETDELIM(_pair, ": ")
        if _pair[0] == "ID" {
            _id = _pair[1]
        }
        elseif _pair[0] == "Reference0" {
            _ref = _pair[1]
        }
    }
    if "PLUGIN/2.0" _in_ _lines[0] {
        "PLUGIN/2.0 200 OK%(CRLF)Charset: UTF-8%(CRLF)Script: %(Answer(_id, _ref))%(CRLF)%(CRLF)"
    }
    else {
        "SHIORI/3.0 200 OK%(CRLF)Charset: UTF-8%(CRLF)Value: %(Answer(_id, _ref))%(CRLF)%(CRLF)"
    }
}

Answer {
    _id = _argv[0]
    _ref = _argv[1]
    if _id == "OnJson" {
        DUMPJSON(PARSEJSON(_ref))
    }
    elseif _id == "OnSave" {
        counter += 1
        memo = _ref
        SAVEVAR()
    }
    elseif _id == "OnRestore" {
        RESTOREVAR()
    }
    elseif _id == "OnDicLoad" {
        DICLOAD(_ref)
    }
    elseif _id == "OnDicUnload" {
        DICUNLOAD(_ref)
    }
    elseif _id == "OnSplit" {
        _parts = SPLIT(_ref, ",")
        ARRAYSIZE(_parts)
    }
    elseif _id == "OnWrite" {
        FOPEN("note.txt", "a")
        FWRITE("note.txt", _ref)
        FCLOSE("note.txt")
    }
    else {
        "\0\s[0]%(_id)\e"
    }
}

load {
    ghostpath = _argv[0]
}

unload {
    lastid = "unload"
}
)dic";

constexpr const char* kTalk = R"dic(
OnBoot {
    "\0\s[0]Hello.\e"
    "\0\s[5]Hi.\e"
}

OnCount : array {
    counter
    memo
}
)dic";

const fuzz_support::FixtureFiles& fixtureFiles() {
    static const fuzz_support::FixtureFiles files = {
        {"dic/framework.dic", kFramework},
        {"dic/talk.dic", kTalk},
        {"dic/extra.dic", "OnExtra { \"extra\" }\n"},
        {"messages.txt", "!!!msgj\n* 1 : loaded\n"},
        {"vemu_variable.cfg", R"({"counter":{"delimiter":",","t":"i","v":3}})"},
    };
    return files;
}

const fuzz_support::FuzzFolder& ghost() {
    static const fuzz_support::FuzzFolder folder("command_fuzz");
    return folder;
}

// The line as the engine gets it, or nothing when it is left out.
std::optional<std::string> shaped(const std::string& line, VemuCore& core) {
    json command;
    try {
        command = tavra::base::parseBoundedJson(line);
    } catch (const std::exception&) {
        return line;  // the engine refuses it the same way
    }
    if (!command.is_object()) return line;
    const auto cmd = command.find("cmd");
    if (cmd == command.end() || !cmd->is_string()) return line;
    if (*cmd == "request") {
        const auto id = command.find("id");
        if (id != command.end() && id->is_string() &&
            core.dictionaries().hasBuiltin(id->get<std::string>()))
            return std::nullopt;
        return line;
    }
    if (*cmd != "load") return line;
    command["ghost_root"] = ghost().path();
    command["host_execute"] = true;
    command.erase("save_file");
    try {
        std::string text = command.dump();
        if (text.find("..") != std::string::npos) return std::nullopt;
        return text;
    } catch (const json::exception&) {
        return std::nullopt;  // not valid UTF-8: the engine would refuse it anyway
    }
}

void checkReply(const std::string& reply) {
    const json parsed = json::parse(reply);
    if (!parsed.is_object() || !parsed.at("ok").is_boolean() ||
        !parsed.at("status").is_number_integer())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ghost().reset(fixtureFiles());
    VemuCore core;
    const std::string load = json{{"cmd", "load"},
                                  {"ghost_root", ghost().path()},
                                  {"host_execute", true},
                                  {"dic", {"dic/framework.dic", "dic/talk.dic"}}}
                                 .dump();
    checkReply(core.processCommand(load));

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t from = 0;
    while (from < input.size()) {
        const size_t end = input.find('\n', from);
        const std::string line(
            input.substr(from, end == std::string_view::npos ? end : end - from));
        if (const std::optional<std::string> command = shaped(line, core))
            checkReply(core.processCommand(*command));
        if (end == std::string_view::npos) break;
        from = end + 1;
    }
    return 0;
}
