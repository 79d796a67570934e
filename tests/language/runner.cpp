// Runs one language case: loads <case>.dic into a real vemu_core over pipes
// and checks every call listed in <case>.expected beside it. The format of
// the expected file is described in README.md in this folder.
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/vemu_process.h"

namespace {

using nlohmann::json;

// One checked call from the expected file. line is the file's 1-based line number, used only in
// failure reports; accepted holds a single text for Exact and Error, and every alternative for
// OneOf.
struct Check {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
    // Exact and OneOf pass when the reply has ok true and a string value equal to an accepted
    // text; Error passes only when ok is not true and the error text equals accepted[0].
    enum class Kind { Exact, OneOf, Error } kind = Kind::Exact;
    std::vector<std::string> accepted;  // one text, or the alternatives
};

// CR counts as blank, so a line from a file with CR LF endings loses its CR when trimmed; getline
// splits on LF only.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// An all-blank text trims to empty; " \tx \r" becomes "x".
std::string trim(const std::string& text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

// The message carries the path and line; main catches it and exits with status 2.
[[noreturn]] void fail(const std::string& where, const std::string& why) {
    throw std::runtime_error(where + ": " + why);
}

// nlohmann's stream operator reads one value and leaves what follows in the stream, so callers can
// still check the rest; a parse error becomes a located failure.
json readJsonPrefix(std::istringstream& in, const std::string& where) {
    json value;
    try {
        in >> value;
    } catch (const json::exception& e) {
        fail(where, e.what());
    }
    return value;
}

// Reads up to a NUL byte or the end, then trims; an empty result means nothing but blanks followed
// the JSON value.
std::string restOf(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest, '\0');
    return trim(rest);
}

// Any element that is not a string fails the whole line; an empty array is allowed and gives no
// texts.
std::vector<std::string> textList(const json& list, const std::string& where) {
    if (!list.is_array()) fail(where, "expected a JSON array of texts");
    std::vector<std::string> texts;
    for (const json& item : list) {
        if (!item.is_string()) fail(where, "expected a JSON array of texts");
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

// The text must hold exactly one JSON string: "\"a\" \"b\"" fails because the second string is
// left over, and a bare x fails in the parser.
std::string jsonText(const std::string& text, const std::string& where) {
    std::istringstream in(text);
    const json value = readJsonPrefix(in, where);
    if (!value.is_string() || !restOf(in).empty()) fail(where, "expected one JSON string");
    return value.get<std::string>();
}

// Reads the load options and the checks of an expected file.
void readExpected(const std::string& path, json& load, std::vector<Check>& checks) {
    std::ifstream file(path, std::ios::binary);
    if (!file) fail(path, "cannot open");
    std::string raw;
    int number = 0;
    // number counts every line, blank and comment lines included, so reported locations match the
    // file.
    while (std::getline(file, raw)) {
        ++number;
        const std::string line = trim(raw);
        const std::string where = path + ":" + std::to_string(number);
        if (line.empty() || line[0] == '#') continue;
        // rfind at 0 is a prefix test. Each load object is merged key by key into the load
        // command, so a later line overrides an earlier one and can also replace cmd, ghost_root
        // or dic_entries.
        if (line.rfind("load ", 0) == 0) {
            std::istringstream in(line.substr(5));
            const json options = readJsonPrefix(in, where);
            if (!options.is_object() || !restOf(in).empty()) fail(where, "expected a JSON object");
            load.update(options);
            continue;
        }
        // NAME, then optionally a JSON array of arguments, then "=>".
        Check check;
        check.line = number;
        size_t i = 0;
        // The name ends at a blank, '[' or '=', so in f["1"]=>"x" it is f and the arguments need
        // no blank before them.
        while (i < line.size() && !isBlank(line[i]) && line[i] != '[' && line[i] != '=')
            ++i;
        check.name = line.substr(0, i);
        if (check.name.empty()) fail(where, "no function name");
        std::istringstream in(line.substr(i));
        in >> std::ws;
        // Without '[' the call has no arguments and sends an empty ref list.
        if (in.peek() == '[') check.args = textList(readJsonPrefix(in, where), where);
        const std::string afterCall = restOf(in);
        if (afterCall.rfind("=>", 0) != 0) fail(where, "expected CALL => RESULT");
        const std::string result = trim(afterCall.substr(2));
        // "one of" is tested before "error"; a plain result starts with a quote, so neither prefix
        // can match it. In => error "bad", substr(5) leaves " \"bad\"" for jsonText.
        if (result.rfind("one of", 0) == 0) {
            check.kind = Check::Kind::OneOf;
            std::istringstream alternatives(result.substr(6));
            check.accepted = textList(readJsonPrefix(alternatives, where), where);
            if (!restOf(alternatives).empty()) fail(where, "text after the alternatives");
        } else if (result.rfind("error", 0) == 0) {
            check.kind = Check::Kind::Error;
            check.accepted = {jsonText(result.substr(5), where)};
        } else {
            check.accepted = {jsonText(result, where)};
        }
        checks.push_back(std::move(check));
    }
}

// Shows a text as a JSON string in messages; bytes that are not valid UTF-8 are replaced instead
// of throwing.
std::string shown(const std::string& text) {
    return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

int run(const std::string& enginePath, const std::string& dicPath) {
    const std::filesystem::path dic(dicPath);
    // cases/a.dic gives cases/a.expected.
    const std::string expectedPath =
        (dic.parent_path() / (dic.stem().string() + ".expected")).string();

    // The case runs in a ghost folder of its own, so files and save files a
    // case writes never land in the source tree.
    vemu_test::TempDir ghost("vemu_language");
    std::ifstream source(dicPath, std::ios::binary);
    if (!source) fail(dicPath, "cannot open");
    std::stringstream bytes;
    bytes << source.rdbuf();
    // The dictionary is copied under its bare file name, which is the relative path the load
    // command names.
    ghost.write(dic.filename().string(), bytes.str());

    json load{{"cmd", "load"},
              {"ghost_root", ghost.path()},
              {"dic_entries", {{{"path", dic.filename().string()}, {"encoding", ""}}}}};
    std::vector<Check> checks;
    // Must run before the engine starts: it fills in load and throws on a bad expected file.
    readExpected(expectedPath, load, checks);

    const std::string stderrPath = ghost.path() + "/engine.stderr";
    vemu_test::VemuProcess engine(enginePath, stderrPath);
    const std::string loadReply = engine.exchange(load.dump());
    // With exceptions off, a reply that is not JSON parses to a discarded value, which is not an
    // object and so counts as a failed load or check.
    const json loaded = json::parse(loadReply, nullptr, false);
    if (!loaded.is_object() || loaded.value("ok", false) != true) {
        std::cerr << "load failed: " << loadReply << "\n" << ghost.read("engine.stderr");
        return 1;
    }

    int passed = 0;
    int failed = 0;
    for (const Check& check : checks) {
        const json command{{"cmd", "request"}, {"id", check.name}, {"ref", check.args}};
        const std::string replyText = engine.exchange(command.dump());
        const json reply = json::parse(replyText, nullptr, false);
        bool ok = false;
        if (reply.is_object()) {
            const bool succeeded = reply.value("ok", false) == true;
            // ok stays false for an Error check whose reply succeeded, and for any other check
            // whose reply lacks a string value.
            if (check.kind == Check::Kind::Error) {
                ok = !succeeded && reply.value("error", std::string()) == check.accepted[0];
            } else if (succeeded && reply.contains("value") && reply["value"].is_string()) {
                const std::string value = reply["value"].get<std::string>();
                for (const std::string& accepted : check.accepted)
                    ok = ok || value == accepted;
            }
        }
        if (ok) {
            ++passed;
            continue;
        }
        ++failed;
        std::cerr << expectedPath << ":" << check.line << ": " << check.name
                  << (check.args.empty() ? "" : " " + json(check.args).dump()) << "\n  expected ";
        if (check.kind == Check::Kind::OneOf) std::cerr << "one of ";
        if (check.kind == Check::Kind::Error) std::cerr << "error ";
        for (const std::string& accepted : check.accepted)
            std::cerr << shown(accepted) << " ";
        std::cerr << "\n  reply    " << replyText << "\n";
    }
    // The unload reply is read but not checked; a non-zero exit of the engine adds one failure.
    engine.writeLine(R"({"cmd":"unload"})");
    engine.readLine();
    if (engine.closeInputAndWait() != 0) {
        std::cerr << "vemu_core did not exit with status 0\n";
        ++failed;
    }
    if (failed > 0) {
        std::cerr << "--- engine diagnostics ---\n" << ghost.read("engine.stderr");
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace

// Status 2 means the run could not happen (usage, unreadable or malformed files), kept apart from
// 1 for failed checks.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vemu_language_runner <vemu_core> <case.dic>\n";
        return 2;
    }
    try {
        return run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
}
