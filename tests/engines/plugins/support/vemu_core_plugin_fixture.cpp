#include "vemu_core_plugin_fixture.h"

#include "test_programs.h"

namespace tavra::testing {

// A string literal keeps the bytes between its quotes, so CRLF holds a raw
// carriage return and line feed.
const char kHeaderFunctions[] =
    "CRLF {\n"
    "    \"\r\n\"\n"
    "}\n"
    "\n"
    "Header {\n"
    "    _lines = _argv[0]\n"
    "    SETDELIM(_lines, CRLF)\n"
    "    _found = \"\"\n"
    "    foreach _lines; _line {\n"
    "        _pair = _line\n"
    "        SETDELIM(_pair, \": \")\n"
    "        if _pair[0] == _argv[1] {\n"
    "            _found = _pair[1]\n"
    "        }\n"
    "    }\n"
    "    return _found\n"
    "}\n";

VemuCorePluginFixture::VemuCorePluginFixture() : VemuPluginFixture(programs::vemuCore()) {}

void VemuCorePluginFixture::useDictionaries(const std::vector<DictionaryFile>& dictionaries,
                                            nlohmann::json settings) const {
    nlohmann::json entries = nlohmann::json::array();
    for (const DictionaryFile& dictionary : dictionaries) {
        // The path is joined under "ghost", so a dictionary path such as "a/b.dic" is stored at
        // ghost/a/b.dic inside the bundle's resources.
        bundle.writeResource(std::filesystem::path("ghost") / dictionary.path, dictionary.text);
        // Entries keep the order of `dictionaries`, so the engine is given them in the order the
        // test listed them.
        entries.push_back({{"encoding", dictionary.encoding}, {"path", dictionary.path}});
    }
    // This replaces any dic_entries already in `settings`, including those of the default
    // settings. An empty vector leaves an empty array.
    settings["load"]["dic_entries"] = std::move(entries);
    bundle.writeSettings(settings);
}

}  // namespace tavra::testing
