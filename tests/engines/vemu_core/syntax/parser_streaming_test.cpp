// The parser reading tokens from the lexer as it goes (as a dictionary load
// does) must give exactly what it gives on the whole token sequence: the same
// trees, errors and diagnostics, also where it looks ahead, goes back or
// releases the tokens of finished functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser_test_support.h"

namespace {

using parser_test::Outcome;
using parser_test::parseText;
using parser_test::parseTextStreaming;

// One row of the comparison. name is streamed with any failing expectation to tell the rows apart,
// and text is the whole dictionary source.
struct StreamingCase {
    const char* name;
    std::string text;
};

TEST(ParserStreaming, GivesWhatTheWholeSequenceGives) {
    // The NUL row passes the length 16 so that the std::string keeps the bytes after the NUL
    // instead of ending at it.
    std::vector<StreamingCase> cases = {
        {"empty", ""},
        {"functions and statements",
         "f : array\n{\n_x = 1 + a[2] * (b - 3)\nif _x > 2 { \"t %(_x)\" } else { \"e\" }\n--\n"
         "\"z\"\n}\ng { foreach _l; _k, _v { _c ,= _v } }\n"},
        {"an unclosed index reads ahead across later functions",
         "f {\na[\n}\ng {\nb = 1\n}\nh { c[1] = 2 }\n"},
        {"a bracket opened in one function and closed in the next", "f { a[ }\ng { ] = 1 }\n"},
        {"index groups looked at before an assignment",
         "f {\na[b[1]] = 2\na[1][2] = 3\na[1, 2] ,= 4\n}\n"},
        {"a switch group that falls back to a block",
         "f {\nswitch 1 { { return 1 } { \"a\" -- \"b\" } \"c\" }\n}\n"},
        {"unexpected tokens show the tokens around them", "f { \"a\" ) }\ng {\n) x\n}\n"},
        {"an unexpected token first in a function", "f { }\ng { ) }\n"},
        {"stray closing braces and tokens between functions", "}\nf { 1 }\n) ] g { 2 }\n"},
        {"a function ended by the end of input", "f {\n\"a\"\n"},
        {"a raised error after finished functions", "f { 1 }\ng ( }\n"},
        {"nesting beyond the limit", "f {\n" + std::string(2000, '(') + "\n}\n"},
        {"a NUL byte ends the text", std::string("f { 1 }\0g { 2 }\n", 16)},
        {"byte-order mark", "\xEF\xBB\xBF" "f { 1 }\n"},
        {"here-document and joined lines", "f {\n<<\"\nx\n\">>\n_a = 1 /\n+ 2\n}\n"},
        {"post-decrement and separators", "f {\nx--\n\"a\" -- \"b\"\n{ y -- z }\n}\n"},
    };
    // Tokens pass through a ring of slots that grows when full and whose
    // texts keep their storage for later tokens.
    std::string longIndex = "f {\na[";
    // Each "1 + " is two tokens, so the index stays open for 1200 tokens before "1]" closes it.
    for (int i = 0; i < 600; ++i)
        longIndex += "1 + ";
    cases.push_back({"a bracket closed after the window has grown", longIndex + "1] = 2\nb\n}\n"});
    std::string mixedTexts;
    // Text lengths cycle 5000, 40 and 3 with i % 3, so a slot that held a long text later holds a
    // short one and the reverse. The final ")" makes the last function report an error after all
    // that reuse.
    for (int i = 0; i < 100; ++i) {
        mixedTexts += "F" + std::to_string(i) + " {\n\"" +
                      std::string(i % 3 == 0 ? 5000 : i % 3 == 1 ? 40 : 3, 'x') + "\" -- y\n}\n";
    }
    cases.push_back({"long and short texts through the same slots", mixedTexts + "G {\n'a' )\n}\n"});
    // Trees, errors and logs are compared separately, since the tree is "" whenever an error was
    // raised.
    for (const StreamingCase& c : cases) {
        const Outcome whole = parseText(c.text);
        const Outcome streaming = parseTextStreaming(c.text);
        EXPECT_EQ(streaming.tree, whole.tree) << c.name;
        EXPECT_EQ(streaming.error, whole.error) << c.name;
        EXPECT_EQ(streaming.log, whole.log) << c.name;
    }
}

// Slots of the token ring are used again by later functions: each token
// shows its own text, whatever the slot held before.
TEST(ParserStreaming, ReusedSlotsHoldOnlyTheirOwnTexts) {
    // All 300 functions share the name F. The letter cycles through a to z and the length through
    // 5000, 40 and 3, so a text left over in a slot would show as a wrong letter or length.
    std::string text;
    for (int i = 0; i < 300; ++i) {
        const size_t length = i % 3 == 0 ? 5000 : i % 3 == 1 ? 40 : 3;
        text += "F {\n\"" + std::string(length, static_cast<char>('a' + i % 26)) + "\" -- y\n}\n";
    }
    text += "G {\n'q' )\n}\n";
    const Outcome streaming = parseTextStreaming(text);
    EXPECT_EQ(streaming.error, "");
    EXPECT_EQ(streaming.log,
              "[Parser] Context: '\n' 'q' ')' '\n' '}' \n"
              "[Parser] Error parsing expression: Unexpected token ')' (type: 28) in expression at "
              "line 902\n");
    std::string expectedTree;
    for (int i = 0; i < 300; ++i) {
        const size_t length = i % 3 == 0 ? 5000 : i % 3 == 1 ? 40 : 3;
        expectedTree += "(function \"F\" \"\" [(str \"" +
                        std::string(length, static_cast<char>('a' + i % 26)) +
                        "\") (combine) (var \"y\")])\n";
    }
    // Only the prefix is compared; what G prints after its logged error is not checked here.
    EXPECT_EQ(streaming.tree.substr(0, expectedTree.size()), expectedTree);
}

TEST(ParserStreaming, ManyFunctionsKeepTheirOrderAndLines) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "F" + std::to_string(i) + " {\n\"t\"\n}\n";
    text += "G {\n) \n}\n";
    const Outcome whole = parseText(text);
    const Outcome streaming = parseTextStreaming(text);
    EXPECT_EQ(streaming.tree, whole.tree);
    EXPECT_EQ(streaming.log, whole.log);
    EXPECT_NE(streaming.log.find("at line 9002"), std::string::npos) << streaming.log;
}

// Each next() must match tokenize() in type, text, line and column. After the sequence, three more
// calls each give END_OF_INPUT at the last token's line and column.
TEST(LexerStreaming, NextGivesTheSequenceAndThenOnlyTheEnd) {
    const std::string text = "f {\n_a = 'x''y' -- 0x1F\n}\n";
    const std::vector<Token> whole = Lexer(text).tokenize();
    Lexer lexer(text);
    for (const Token& expected : whole) {
        const Token token = lexer.next();
        EXPECT_EQ(token.type, expected.type);
        EXPECT_EQ(token.text, expected.text);
        EXPECT_EQ(token.line, expected.line);
        EXPECT_EQ(token.column, expected.column);
    }
    for (int i = 0; i < 3; ++i) {
        const Token end = lexer.next();
        EXPECT_EQ(end.type, TokenType::END_OF_INPUT);
        EXPECT_EQ(end.line, whole.back().line);
        EXPECT_EQ(end.column, whole.back().column);
    }
}

}  // namespace
