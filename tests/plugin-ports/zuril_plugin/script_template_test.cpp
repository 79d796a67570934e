/*
 * Tests reading and using the script template. decodeTemplateBytes turns file bytes into text,
 * readTemplateText picks the template file in a folder, and parseScriptTemplate maps section names
 * to their script line. buildScript then chooses a section for a player instance and substitutes
 * $title and $format, and uses a built-in text when no template applies. fileExtension and
 * substitute are also tested on their own.
 */
#include "zuril_plugin/script_template.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/plugin_test_texts.h"
#include "support/temporary_folder.h"
#include "zuril_plugin/script_builder.h"
#include "zuril_plugin/unicode_text.h"

namespace tavra::zuril {
namespace {

PlayerInstance playing(const std::string& file, const std::string& title) {
    return {"p", "play", file, file, title, std::nullopt};
}

std::u32string text(const std::string& utf8) {
    // Dereferences without a check, so every test text must be valid UTF-8.
    return *decodeUtf8Strictly(utf8);
}

TEST(ScriptTemplate, SectionsTakeTheirFirstScriptLine) {
    // Only a line that starts exactly with "Script:" counts, and its value is trimmed of blanks.
    // Header names are trimmed too, and VT, U+0085 and U+2028 break lines just as LF does.
    const ScriptTemplate sections = parseScriptTemplate(text(
        "Script: before any section\r\n"
        "# NeoWRD , NoWRD\r\n"
        "Script:  \\0neo $title\t\r\n"
        "Script: second is ignored\n"
        "#NoWRD\u2028script: lower case is no script line\n"
        " Script: indented is none either\n"
        "Script:\\0plain\n"
        "#\u3000Karaoke\u3000\vScript:\\0k\u0085#Empty\nScript:\n#Empty\nScript: late\n"));
    // A section keeps its first script line even when the same header comes again: Empty stays ""
    // and never takes "late".
    const ScriptTemplate expected{{"", "before any section"},
                                  {"NeoWRD", "\\0neo $title"},
                                  {"NoWRD", "\\0plain"},
                                  {"Karaoke", "\\0k"},
                                  {"Empty", ""}};
    EXPECT_EQ(sections, expected);
}

TEST(ScriptTemplate, ScriptLinesPassThroughSafeWithoutDoubling) {
    // The length 20 keeps the NUL in the text; it becomes a blank, and the backslash stays single.
    const ScriptTemplate sections = parseScriptTemplate(std::u32string(U"#NoWRD\nScript: a\\b\0c", 20));
    EXPECT_EQ(sections.at("NoWRD"), "a\\b c");
}

TEST(ScriptTemplate, DecodesUtf8ThenCodePage932) {
    EXPECT_EQ(decodeTemplateBytes("#NoWRD"), U"#NoWRD");
    // A UTF-8 byte order mark is dropped.
    EXPECT_EQ(decodeTemplateBytes("\xef\xbb\xbf#NoWRD"), U"#NoWRD");
    EXPECT_EQ(decodeTemplateBytes(tavra::testing::kNipponUtf8), U"\u65e5\u672c");
    EXPECT_EQ(decodeTemplateBytes(tavra::testing::kNipponCp932 + "\\"), U"\u65e5\u672c\\");
    // Bytes that neither decoding accepts give nullopt.
    EXPECT_EQ(decodeTemplateBytes("\x93\xfa\xff"), std::nullopt);
}

class TemplateFiles : public ::testing::Test {
protected:
    void write(const std::filesystem::path& relative, const std::string& bytes) {
        const std::filesystem::path file = folder.path() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    tavra::testing::TemporaryFolder folder;
};

// The plain file is used until a payload/ copy appears, which then wins; with no folder or no file
// there is no template.
TEST_F(TemplateFiles, ThePayloadCopyComesFirst) {
    EXPECT_EQ(readTemplateText(folder.path()), std::nullopt);
    EXPECT_EQ(readTemplateText(std::nullopt), std::nullopt);
    write("sstp_sample.txt", "plain");
    EXPECT_EQ(readTemplateText(folder.path()), U"plain");
    write("payload/sstp_sample.txt", "payload");
    EXPECT_EQ(readTemplateText(folder.path()), U"payload");
}

TEST_F(TemplateFiles, AnUnreadablePayloadCopyMeansNoTemplate) {
    write("sstp_sample.txt", "plain");
    // A directory in the payload copy's place cannot be read as a file, and the plain copy is not
    // used in its stead.
    std::filesystem::create_directories(folder.path() / "payload" / "sstp_sample.txt");
    EXPECT_EQ(readTemplateText(folder.path()), std::nullopt);
}

TEST_F(TemplateFiles, ATemplateOfMoreThan65536BytesIsNone) {
    // 65536 bytes is the largest template accepted; 65537 bytes, or bytes that do not decode, give
    // none.
    write("sstp_sample.txt", std::string(65536, 'a'));
    EXPECT_EQ(readTemplateText(folder.path())->size(), 65536u);
    write("sstp_sample.txt", std::string(65537, 'a'));
    EXPECT_EQ(readTemplateText(folder.path()), std::nullopt);
    write("sstp_sample.txt", "\x93\xfa\xff");
    EXPECT_EQ(readTemplateText(folder.path()), std::nullopt);
}

TEST(ScriptBuilder, FileExtensionIsAfterTheLastDotOfTheLastComponent) {
    // The extension is the text after the last dot that follows the last '/', so "dir.v2/song" has
    // none. A backslash does not separate components, so "C:\\x.y\\song" yields "y\\song". A
    // trailing dot gives an empty extension, and ".hidden" gives "hidden".
    const std::pair<const char*, const char*> cases[] = {
        {"song.neo", "neo"}, {"dir.v2/song", ""},  {"a/b/c.tar.mid", "mid"}, {"noext", ""},
        {"trail.", ""},      {".hidden", "hidden"}, {"", ""},                {"C:\\x.y\\song", "y\\song"},
    };
    for (const auto& [path, extension] : cases) EXPECT_EQ(fileExtension(path), extension) << path;
}

TEST(ScriptBuilder, SubstitutesInOnePassWithoutRescanning) {
    // Trace: $title becomes T and $format becomes F, while $titl stays. In "$$title" the first $
    // stays and the rest is replaced. Inserted text is not scanned again, so a title of "$format"
    // stays as it is.
    EXPECT_EQ(substitute("$title/$format/$titl/$$title", "T", "F"), "T/F/$titl/$T");
    EXPECT_EQ(substitute("$title", "$format", "X"), "$format");
    // A result longer than kMaxScriptBytes gives "", whether the input itself or its expansion is
    // too long; two titles of half the limit plus one exceed it.
    EXPECT_EQ(substitute(std::string(kMaxScriptBytes, 'a'), "", ""), std::string(kMaxScriptBytes, 'a'));
    EXPECT_EQ(substitute(std::string(kMaxScriptBytes + 1, 'a'), "", ""), "");
    EXPECT_EQ(substitute("$title$title", std::string(kMaxScriptBytes / 2 + 1, 't'), ""), "");
}

TEST(ScriptBuilder, WithoutATemplateTheBuiltInTextServes) {
    // Around the title, backslashes are doubled, CR and LF become blanks, and an empty title reads
    // Unknown.
    EXPECT_EQ(buildScript(playing("a.mid", "Song"), std::nullopt), "\\0\\s[0]Song\\n\\e");
    EXPECT_EQ(kBuiltInScript.size(), 17u);
    EXPECT_EQ(buildScript(playing("a.mid", "C:\\Songs"), std::nullopt), "\\0\\s[0]C:\\\\Songs\\n\\e");
    EXPECT_EQ(buildScript(playing("a.mid", "one\r\ntwo"), std::nullopt), "\\0\\s[0]one  two\\n\\e");
    EXPECT_EQ(buildScript(playing("a.mid", ""), std::nullopt), "\\0\\s[0]Unknown\\n\\e");
    // A template without a usable section is no better than none.
    EXPECT_EQ(buildScript(playing("a.mid", "Song"), text("#NoWRD\nScript:\n")), "\\0\\s[0]Song\\n\\e");
}

TEST(ScriptBuilder, TheKindChoosesTheSectionAndTheExtensionGivesTheFormat) {
    const std::u32string sections = text(
        "#NeoWRD\nScript: neo $title $format\n"
        "#NoWRD\nScript: plain $title $format\n"
        "#Karaoke\nScript: karaoke $format\n");
    // .neo in any case picks NeoWRD, and other extensions pick NoWRD. $format is the extension
    // upper-cased, or MIDI when there is none, and ß upper-cases to SS.
    EXPECT_EQ(buildScript(playing("dir/song.neo", "S"), sections), "neo S NEO");
    EXPECT_EQ(buildScript(playing("song.NeO", "S"), sections), "neo S NEO");
    EXPECT_EQ(buildScript(playing("song.mid", "S"), sections), "plain S MID");
    EXPECT_EQ(buildScript(playing("song", "S"), sections), "plain S MIDI");
    EXPECT_EQ(buildScript(playing("song.kar\xc3\x9f", "S"), sections), "plain S KARSS");

    PlayerInstance withWrd = playing("song.neo", "S");
    withWrd.wrd = "Karaoke";
    // A wrd naming a section overrides the choice by extension; an unknown wrd gives the NoWRD
    // section, even for a .neo file.
    EXPECT_EQ(buildScript(withWrd, sections), "karaoke NEO");
    withWrd.wrd = "Missing";
    EXPECT_EQ(buildScript(withWrd, sections), "plain S NEO");
}

}  // namespace
}  // namespace tavra::zuril
