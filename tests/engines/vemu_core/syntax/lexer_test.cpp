/*
 * Tests a lexer by turning source text into tokens and comparing what comes out. Most checks are
 * table-driven: each StreamCase array feeds the TokenStream fixture, which reduces every token to
 * its kind and text through kindsAndTexts and adds the END_OF_INPUT token that every sequence ends
 * with. Separate tests pin the numeric value of each token kind and the 1-based line and column of
 * each token. A last test feeds thousands of random byte strings and checks properties that must
 * hold whatever the input. Every test builds a fresh Lexer through lex, so no state carries from
 * one case to the next.
 */
#include "syntax/lexer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using T = TokenType;

// Keeps only kind and text, so the comparison ignores positions; LexerPositions checks positions
// through Position instead.
struct Tok {
    TokenType type;
    std::string text;
    // The defaulted equality compares type and then text, which EXPECT_EQ on a vector of Tok
    // needs.
    bool operator==(const Tok&) const = default;
};

// gtest finds this overload by argument lookup in the same namespace. It prints the kind as its
// integer, so an identifier a shows as 0:"a".
void PrintTo(const Tok& t, std::ostream* os) {
    *os << static_cast<int>(t.type) << ":" << testing::PrintToString(t.text);
}

// A new Lexer for every call, so nothing read in one case can leak into the next.
std::vector<Token> lex(const std::string& text) {
    return Lexer(text).tokenize();
}

// Drops line and column but keeps the trailing END_OF_INPUT token, which TokenStream adds back to
// each expected list.
std::vector<Tok> kindsAndTexts(const std::string& text) {
    std::vector<Tok> out;
    for (const Token& t : lex(text))
        out.push_back({t.type, t.text});
    return out;
}

// `expected` leaves out the END_OF_INPUT token that every sequence ends with.
struct StreamCase {
    // Becomes the test-name suffix through caseName, so it must be unique within its array and use
    // only letters, digits and underscores.
    const char* name;
    // A std::string, so inputs written with the s suffix keep their embedded NUL bytes; a plain C
    // string would end at the first NUL.
    std::string input;
    std::vector<Tok> expected;
};

// Prints only the input, so a failing case is labelled by its source text.
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.input);
}

std::string caseName(const testing::TestParamInfo<StreamCase>& info) {
    return info.param.name;
}

class TokenStream : public testing::TestWithParam<StreamCase> {};

// Copies the expected list because GetParam is const, then appends END_OF_INPUT with empty text so
// no case needs to list it.
TEST_P(TokenStream, Matches) {
    std::vector<Tok> expected = GetParam().expected;
    expected.push_back({T::END_OF_INPUT, ""});
    EXPECT_EQ(kindsAndTexts(GetParam().input), expected);
}

const StreamCase kComments[] = {
    {"SlashSlash", "a = 1 // note", {{T::IDENTIFIER, "a"}, {T::ASSIGN, "="}, {T::NUMBER, "1"}}},
    {"Hash", "a = 1 # note", {{T::IDENTIFIER, "a"}, {T::ASSIGN, "="}, {T::NUMBER, "1"}}},
    {"HashInsideWord", "a#b c", {{T::IDENTIFIER, "a"}}},
    {"DefineLineIsComment", "#define X 1\nx", {{T::NEWLINE, "\n"}, {T::IDENTIFIER, "x"}}},
    {"LineCommentKeepsNewline",
     "x // it's\ny",
     {{T::IDENTIFIER, "x"}, {T::NEWLINE, "\n"}, {T::IDENTIFIER, "y"}}},
    {"BlockSpansLines", "a /* one\ntwo */ b", {{T::IDENTIFIER, "a"}, {T::IDENTIFIER, "b"}}},
    {"BlockEmpty", "/**/x", {{T::IDENTIFIER, "x"}}},
    {"BlockOpenerSlashDoesNotClose", "/*/ x */ y", {{T::IDENTIFIER, "y"}}},
    {"BlockDoesNotNest",
     "/* a /* b */ c */",
     {{T::IDENTIFIER, "c"}, {T::MULTIPLY, "*"}, {T::DIVIDE, "/"}}},
    {"BlockUnterminated", "a /* never closed\nb", {{T::IDENTIFIER, "a"}}},
    {"BlockStarsInside", "/* ** / * **/z", {{T::IDENTIFIER, "z"}}},
};
INSTANTIATE_TEST_SUITE_P(Comments, TokenStream, testing::ValuesIn(kComments), caseName);

// Whether "--" is a DECREMENT token or a comment depends on what comes before it. After an
// identifier, string, number, ) or ], it is a token. Alone on a line, with only blanks or CR after
// it, it is also a token. At the start of a line with words after it, or after }, a keyword or an
// operator with text following, it starts a comment. A line join or a block comment between the
// operand and "--" does not change the outcome. Once one pair has become a token, a second pair
// starts a comment.
const StreamCase kDashes[] = {
    {"AloneOnLine",
     "a\n--\nb",
     {{T::IDENTIFIER, "a"},
      {T::NEWLINE, "\n"},
      {T::DECREMENT, "--"},
      {T::NEWLINE, "\n"},
      {T::IDENTIFIER, "b"}}},
    {"AloneAtStartOfText", "--", {{T::DECREMENT, "--"}}},
    {"TrailingBlanksStillAlone",
     "--  \t\r\nx",
     {{T::DECREMENT, "--"}, {T::NEWLINE, "\n"}, {T::IDENTIFIER, "x"}}},
    {"WordAtLineStartIsComment", "-- note\nx", {{T::NEWLINE, "\n"}, {T::IDENTIFIER, "x"}}},
    {"AfterNewlineIsComment", "x\n-- y", {{T::IDENTIFIER, "x"}, {T::NEWLINE, "\n"}}},
    {"AfterIdentifier", "x--", {{T::IDENTIFIER, "x"}, {T::DECREMENT, "--"}}},
    {"BetweenIdentifiers",
     "a -- b",
     {{T::IDENTIFIER, "a"}, {T::DECREMENT, "--"}, {T::IDENTIFIER, "b"}}},
    {"AfterString", "'s' -- t", {{T::STRING, "s"}, {T::DECREMENT, "--"}, {T::IDENTIFIER, "t"}}},
    {"AfterNumber", "1 -- 2", {{T::NUMBER, "1"}, {T::DECREMENT, "--"}, {T::NUMBER, "2"}}},
    {"AfterParen", ") -- x", {{T::RPAREN, ")"}, {T::DECREMENT, "--"}, {T::IDENTIFIER, "x"}}},
    {"AfterBracket", "] -- x", {{T::RBRACKET, "]"}, {T::DECREMENT, "--"}, {T::IDENTIFIER, "x"}}},
    {"AfterBraceIsComment", "} -- word", {{T::RBRACE, "}"}}},
    {"AfterKeywordIsComment", "if -- x", {{T::IF, "if"}}},
    {"AfterOperatorIsComment", "= -- x", {{T::ASSIGN, "="}}},
    {"AfterOperatorAloneIsToken", "= --", {{T::ASSIGN, "="}, {T::DECREMENT, "--"}}},
    {"ThreeDashesAtStart", "---", {}},
    {"ThreeDashesAfterOperand",
     "x---",
     {{T::IDENTIFIER, "x"}, {T::DECREMENT, "--"}, {T::MINUS, "-"}}},
    {"AfterOperandBeforeAssign",
     "x--=",
     {{T::IDENTIFIER, "x"}, {T::DECREMENT, "--"}, {T::ASSIGN, "="}}},
    {"AcrossJoinedLine",
     "a /\n-- b",
     {{T::IDENTIFIER, "a"}, {T::DECREMENT, "--"}, {T::IDENTIFIER, "b"}}},
    {"AcrossBlockComment",
     "a /* c */ -- b",
     {{T::IDENTIFIER, "a"}, {T::DECREMENT, "--"}, {T::IDENTIFIER, "b"}}},
    {"SecondPairAfterTokenIsComment", "x -- -- y", {{T::IDENTIFIER, "x"}, {T::DECREMENT, "--"}}},
    {"SeparatedDashes", "- -", {{T::MINUS, "-"}, {T::MINUS, "-"}}},
};
INSTANTIATE_TEST_SUITE_P(Dashes, TokenStream, testing::ValuesIn(kDashes), caseName);

// A "/" that is the last non-blank byte of a line joins the next line. The slash and that one line
// feed are dropped, and no NEWLINE token is produced. At the end of the text the slash stays a
// DIVIDE token.
const StreamCase kLineJoins[] = {
    {"SlashAtLineEnd",
     "x = a /\n+ b",
     {{T::IDENTIFIER, "x"},
      {T::ASSIGN, "="},
      {T::IDENTIFIER, "a"},
      {T::PLUS, "+"},
      {T::IDENTIFIER, "b"}}},
    {"TrailingBlanks", "a / \t\r\nb", {{T::IDENTIFIER, "a"}, {T::IDENTIFIER, "b"}}},
    {"JoinsOneLineOnly",
     "a /\n\nb",
     {{T::IDENTIFIER, "a"}, {T::NEWLINE, "\n"}, {T::IDENTIFIER, "b"}}},
    {"DivisionMidLine", "a / b", {{T::IDENTIFIER, "a"}, {T::DIVIDE, "/"}, {T::IDENTIFIER, "b"}}},
    {"SlashAtEndOfText", "a /", {{T::IDENTIFIER, "a"}, {T::DIVIDE, "/"}}},
    {"SlashBlanksAtEndOfText", "a / \t", {{T::IDENTIFIER, "a"}, {T::DIVIDE, "/"}}},
    {"DivideAssign",
     "a /= b",
     {{T::IDENTIFIER, "a"}, {T::DIVIDE_ASSIGN, "/="}, {T::IDENTIFIER, "b"}}},
};
INSTANTIATE_TEST_SUITE_P(LineJoins, TokenStream, testing::ValuesIn(kLineJoins), caseName);

// Either quote opens a string, and a doubled copy of the opening quote stands for one literal
// quote. Line feeds are kept, and backslash is an ordinary byte. A "/" followed by a line end (LF,
// CRLF or a lone CR) removes itself, the line end and the next line's leading blanks, so "a/\n
// \tb" gives "ab". An unterminated string runs to the end of the text.
const StreamCase kStrings[] = {
    {"DoubledSingleQuote", "'it''s'", {{T::STRING, "it's"}}},
    {"DoubledDoubleQuote", "\"say \"\"hi\"\"\"", {{T::STRING, "say \"hi\""}}},
    {"SingleInsideDouble", "\"it's\"", {{T::STRING, "it's"}}},
    {"DoubleInsideSingle", "'say \"hi\"'", {{T::STRING, "say \"hi\""}}},
    {"EmptyDouble", "\"\"", {{T::STRING, ""}}},
    {"OnlyDoubledQuote", "''''", {{T::STRING, "'"}}},
    {"KeepsLineFeed", "\"a\nb\"", {{T::STRING, "a\nb"}}},
    {"SlashJoinsLines", "\"a/\n   \tb\"", {{T::STRING, "ab"}}},
    {"SlashJoinsCrLf", "\"a/\r\n  b\"", {{T::STRING, "ab"}}},
    {"SlashJoinsLoneCr", "'a/\r  b'", {{T::STRING, "ab"}}},
    {"SlashElsewhereKept", "\"a/b/\"", {{T::STRING, "a/b/"}}},
    {"BackslashIsPlain", "\"a\\nb\\\"", {{T::STRING, "a\\nb\\"}}},
    {"NoCommentsInside", "\"# x // y /* z -- w\"", {{T::STRING, "# x // y /* z -- w"}}},
    {"Unterminated", "\"open\nend", {{T::STRING, "open\nend"}}},
    {"TwoStrings", "'a' \"b\"", {{T::STRING, "a"}, {T::STRING, "b"}}},
    {"FollowedByWord", "'x'y", {{T::STRING, "x"}, {T::IDENTIFIER, "y"}}},
    // A string is read in runs up to its next quote or "/": the edges of
    // those runs.
    {"DoubledQuoteAtTextEnd", "'a''", {{T::STRING, "a'"}}},
    {"SlashLastInOpenString", "'a/", {{T::STRING, "a/"}}},
    {"SlashBeforeClosingQuote", "'a/'b", {{T::STRING, "a/"}, {T::IDENTIFIER, "b"}}},
    {"ManySlashesOpenString", "'/a/b//c", {{T::STRING, "/a/b//c"}}},
    {"SlashesAroundDoubledQuote", "\"a/b\"\"c/\"", {{T::STRING, "a/b\"c/"}}},
    {"SlashJoinThenDoubledQuote", "'a/\n ''b'", {{T::STRING, "a'b"}}},
};
INSTANTIATE_TEST_SUITE_P(Strings, TokenStream, testing::ValuesIn(kStrings), caseName);

// A here-document opens with << and a quote. Its body starts on the next line and ends at a line
// whose first non-blank bytes are that same quote followed by >>. Blanks before the closer are
// dropped, but the body keeps each of its lines' endings, including CR and CRLF. Without a quote,
// << is just two LESS tokens.
const StreamCase kHereDocs[] = {
    {"DoubleQuoted",
     "<<\"\nhello\nworld\n  \">>\nx",
     {{T::STRING, "hello\nworld\n"}, {T::IDENTIFIER, "x"}}},
    {"SingleQuoted", "<<'\nA 'b'\n'>>", {{T::STRING, "A 'b'\n"}}},
    {"OtherQuoteDoesNotClose", "<<'\nx\n\">>\n'>>", {{T::STRING, "x\n\">>\n"}}},
    {"NothingSpecialInside",
     "<<\"\n// c /\n\"\"#\n-- x\n\">>",
     {{T::STRING, "// c /\n\"\"#\n-- x\n"}}},
    {"KeepsLeadingBlanks", "<<\"\n  in\n\t\">>", {{T::STRING, "  in\n"}}},
    {"BlanksBeforeNonCloser", "<<\"\n  \"x\n\">>", {{T::STRING, "  \"x\n"}}},
    {"CrLfLines", "<<\"\r\nx\r\n\">>\r\ny", {{T::STRING, "x\r\n"}, {T::IDENTIFIER, "y"}}},
    {"CrEndsLine", "<<\"\nx\r\">>", {{T::STRING, "x\r"}}},
    {"CloserOnlyAtLineStart", "<<\"\nline\">>", {{T::STRING, "line\">>"}}},
    {"EmptyOnOneLine", "<<\"\">>", {{T::STRING, ""}}},
    {"Unterminated", "<<\"\nabc", {{T::STRING, "abc"}}},
    {"CloserCutByEnd", "<<\"\nabc\n\">", {{T::STRING, "abc\n\">"}}},
    {"ShiftWithoutQuote",
     "a << b",
     {{T::IDENTIFIER, "a"}, {T::LESS, "<"}, {T::LESS, "<"}, {T::IDENTIFIER, "b"}}},
};
INSTANTIATE_TEST_SUITE_P(HereDocs, TokenStream, testing::ValuesIn(kHereDocs), caseName);

// Numbers are unsigned, have no exponent, and take a fraction only when a digit follows the point,
// so "1.5.3" gives 1.5, a dot and 3. A 0x or 0X prefix reads hex digits and never a fraction. When
// no hex digit follows the prefix, the NUMBER text is just "0".
const StreamCase kNumbers[] = {
    {"Integer", "42", {{T::NUMBER, "42"}}},
    {"LeadingZeros", "007", {{T::NUMBER, "007"}}},
    {"Decimal", "12.5", {{T::NUMBER, "12.5"}}},
    {"TwoPoints", "1.5.3", {{T::NUMBER, "1.5"}, {T::DOT, "."}, {T::NUMBER, "3"}}},
    {"PointThenDigits", ".5", {{T::DOT, "."}, {T::NUMBER, "5"}}},
    {"TrailingPoint", "1.", {{T::NUMBER, "1"}, {T::DOT, "."}}},
    {"PointThenWord", "1.x", {{T::NUMBER, "1"}, {T::DOT, "."}, {T::IDENTIFIER, "x"}}},
    {"NoExponent", "1e5", {{T::NUMBER, "1"}, {T::IDENTIFIER, "e5"}}},
    {"HexBare", "0x", {{T::NUMBER, "0"}}},
    {"HexBareThenWord", "0xg", {{T::NUMBER, "0"}, {T::IDENTIFIER, "g"}}},
    {"Hex", "0x1F", {{T::NUMBER, "0x1F"}}},
    {"HexUpperPrefix", "0XfF", {{T::NUMBER, "0XfF"}}},
    {"HexStopsAtNonHex", "0x1G", {{T::NUMBER, "0x1"}, {T::IDENTIFIER, "G"}}},
    {"HexHasNoFraction", "0x1.5", {{T::NUMBER, "0x1"}, {T::DOT, "."}, {T::NUMBER, "5"}}},
    {"NoSign", "-3", {{T::MINUS, "-"}, {T::NUMBER, "3"}}},
};
INSTANTIATE_TEST_SUITE_P(Numbers, TokenStream, testing::ValuesIn(kNumbers), caseName);

// A dot stays inside a name when a letter, digit, underscore or byte of 0x80 or above follows it;
// otherwise it is a DOT token. Every byte of 0x80 or above counts as a word byte, so UTF-8 letters
// and the full-width space stay inside a word. A backslash can continue a word but cannot start
// one. A keyword followed by a dotted part becomes a plain identifier.
const StreamCase kIdentifiers[] = {
    {"DottedName", "E.Swap", {{T::IDENTIFIER, "E.Swap"}}},
    {"DottedEventName", "shiori.OnCallLimit", {{T::IDENTIFIER, "shiori.OnCallLimit"}}},
    {"ManyDots", "a.b.c", {{T::IDENTIFIER, "a.b.c"}}},
    {"DotThenDigit", "a.1", {{T::IDENTIFIER, "a.1"}}},
    {"DotThenUnderscore", "a._x", {{T::IDENTIFIER, "a._x"}}},
    {"DotThenHighByte", "a.\xE3\x81\x82", {{T::IDENTIFIER, "a.\xE3\x81\x82"}}},
    {"DoubleDot",
     "a..b",
     {{T::IDENTIFIER, "a"}, {T::DOT, "."}, {T::DOT, "."}, {T::IDENTIFIER, "b"}}},
    {"DotThenBlank", "a. b", {{T::IDENTIFIER, "a"}, {T::DOT, "."}, {T::IDENTIFIER, "b"}}},
    {"DotThenBackslash",
     "a.\\b",
     {{T::IDENTIFIER, "a"}, {T::DOT, "."}, {T::UNKNOWN, "\\"}, {T::IDENTIFIER, "b"}}},
    {"TrailingDot", "a.", {{T::IDENTIFIER, "a"}, {T::DOT, "."}}},
    {"BackslashInside", "a\\b", {{T::IDENTIFIER, "a\\b"}}},
    {"BackslashCannotStart", "\\a", {{T::UNKNOWN, "\\"}, {T::IDENTIFIER, "a"}}},
    {"Utf8Word", "\xE3\x81\x82\xE3\x81\x84", {{T::IDENTIFIER, "\xE3\x81\x82\xE3\x81\x84"}}},
    {"FullWidthSpaceInside", "x\xE3\x80\x80y", {{T::IDENTIFIER, "x\xE3\x80\x80y"}}},
    {"LoneHighBytes", "\x80\xFF", {{T::IDENTIFIER, "\x80\xFF"}}},
    {"DigitsAndUnderscore", "_a1_b2", {{T::IDENTIFIER, "_a1_b2"}}},
    {"InWord", "_in_", {{T::IN, "_in_"}}},
    {"InPrefix", "_in_x", {{T::IDENTIFIER, "_in_x"}}},
    {"KeywordWithDot", "if.x", {{T::IDENTIFIER, "if.x"}}},
};
INSTANTIATE_TEST_SUITE_P(Identifiers, TokenStream, testing::ValuesIn(kIdentifiers), caseName);

// Keywords match only in lower case and only as whole words. "elseif" is one keyword, and words
// such as others, parallel and void are ordinary identifiers here.
const StreamCase kKeywordCase[] = {
    {"CapitalisedIf", "If", {{T::IDENTIFIER, "If"}}},
    {"UpperIf", "IF", {{T::IDENTIFIER, "IF"}}},
    {"UpperElse", "ELSE", {{T::IDENTIFIER, "ELSE"}}},
    {"ElseIfOneWord", "elseif", {{T::ELSEIF, "elseif"}}},
    {"ElseIfTwoWords", "else if", {{T::ELSE, "else"}, {T::IF, "if"}}},
    {"LongerWord", "iff", {{T::IDENTIFIER, "iff"}}},
    {"ParserWords",
     "others parallel void",
     {{T::IDENTIFIER, "others"}, {T::IDENTIFIER, "parallel"}, {T::IDENTIFIER, "void"}}},
};
INSTANTIATE_TEST_SUITE_P(KeywordCase, TokenStream, testing::ValuesIn(kKeywordCase), caseName);

// Operators are matched greedily from the left, so "a+++b" gives ++ then +, and "<<=" gives < then
// <=. A lone | and any byte that starts no token become a one-byte UNKNOWN token.
const StreamCase kOperatorRuns[] = {
    {"IncrementThenPlus",
     "a+++b",
     {{T::IDENTIFIER, "a"}, {T::INCREMENT, "++"}, {T::PLUS, "+"}, {T::IDENTIFIER, "b"}}},
    {"LessThenLessEqual", "<<=", {{T::LESS, "<"}, {T::LESS_EQUAL, "<="}}},
    {"NotEqualThenAssign", "!==", {{T::NOT_EQUAL, "!="}, {T::ASSIGN, "="}}},
    {"OrThenBar", "|||", {{T::OR, "||"}, {T::UNKNOWN, "|"}}},
    {"UnknownBytes",
     "@$^~`",
     {{T::UNKNOWN, "@"},
      {T::UNKNOWN, "$"},
      {T::UNKNOWN, "^"},
      {T::UNKNOWN, "~"},
      {T::UNKNOWN, "`"}}},
    {"ControlByte", "\x01\x7F", {{T::UNKNOWN, "\x01"}, {T::UNKNOWN, "\x7F"}}},
    {"CommaAssign",
     "a ,= b",
     {{T::IDENTIFIER, "a"}, {T::COMMA_ASSIGN, ",="}, {T::IDENTIFIER, "b"}}},
};
INSTANTIATE_TEST_SUITE_P(OperatorRuns, TokenStream, testing::ValuesIn(kOperatorRuns), caseName);

// The blanks are space, tab, VT, FF and CR, and bytes above 0x7F are not blanks. A UTF-8
// byte-order mark is skipped only at the very start of the text and only when all three bytes are
// present. A NUL byte ends the text wherever it appears, even inside a string, a here-document or
// a comment. CRLF yields one NEWLINE whose text is "\n".
const StreamCase kTextEdges[] = {
    {"Empty", "", {}},
    {"OnlyBlanks", " \t\v\f\r", {}},
    {"OnlyByteOrderMark", "\xEF\xBB\xBF", {}},
    {"ByteOrderMarkThenWord", "\xEF\xBB\xBFx", {{T::IDENTIFIER, "x"}}},
    {"PartialByteOrderMark", "\xEF\xBB", {{T::IDENTIFIER, "\xEF\xBB"}}},
    {"ByteOrderMarkLater",
     "x \xEF\xBB\xBF",
     {{T::IDENTIFIER, "x"}, {T::IDENTIFIER, "\xEF\xBB\xBF"}}},
    {"NulEndsText", "a\0b"s, {{T::IDENTIFIER, "a"}}},
    {"NulEndsString", "\"ab\0cd\""s, {{T::STRING, "ab"}}},
    {"NulEndsHereDoc", "<<'\nab\0\n'>>"s, {{T::STRING, "ab"}}},
    {"NulEndsBlockComment", "/* a \0 */ b"s, {}},
    {"NulCountsAsEndAfterDashes", "--\0x"s, {{T::DECREMENT, "--"}}},
    {"NulCountsAsEndAfterSlash", "a /\0\nb"s, {{T::IDENTIFIER, "a"}, {T::DIVIDE, "/"}}},
    {"CrLfGivesOneNewline",
     "a\r\nb",
     {{T::IDENTIFIER, "a"}, {T::NEWLINE, "\n"}, {T::IDENTIFIER, "b"}}},
    {"HighBytesAreNotBlanks", "\xA0", {{T::IDENTIFIER, "\xA0"}}},
};
INSTANTIATE_TEST_SUITE_P(TextEdges, TokenStream, testing::ValuesIn(kTextEdges), caseName);

// Every kind number is part of the parser's contract, so each is checked
// against its literal value here.
TEST(LexerKinds, EveryKindHasItsFixedNumber) {
    // Each row gives an input, the kind number the lexer must return and that token's text. The
    // checked token is the second to last, so leading tokens such as the x in "x--" are allowed.
    const struct {
        std::string text;
        int number;
        std::string tokenText;
    } cases[] = {
        {"x", 0, "x"},
        {"'s'", 1, "s"},
        {"7", 2, "7"},
        {"+", 3, "+"},
        {"-", 4, "-"},
        {"*", 5, "*"},
        {"/", 6, "/"},
        {"%", 7, "%"},
        {"++", 8, "++"},
        {"x--", 9, "--"},
        {"==", 10, "=="},
        {"!=", 11, "!="},
        {"<", 12, "<"},
        {">", 13, ">"},
        {"<=", 14, "<="},
        {">=", 15, ">="},
        {"=", 16, "="},
        {",=", 17, ",="},
        {"+=", 18, "+="},
        {"-=", 19, "-="},
        {"*=", 20, "*="},
        {"/=", 21, "/="},
        {"%=", 22, "%="},
        {"&&", 23, "&&"},
        {"||", 24, "||"},
        {"!", 25, "!"},
        {"_in_", 26, "_in_"},
        {"(", 27, "("},
        {")", 28, ")"},
        {"{", 29, "{"},
        {"}", 30, "}"},
        {"[", 31, "["},
        {"]", 32, "]"},
        {",", 33, ","},
        {":", 34, ":"},
        {"?", 35, "?"},
        {".", 36, "."},
        {";", 37, ";"},
        {"&", 38, "&"},
        {"if", 39, "if"},
        {"else", 40, "else"},
        {"elseif", 41, "elseif"},
        {"while", 42, "while"},
        {"foreach", 43, "foreach"},
        {"for", 44, "for"},
        {"switch", 45, "switch"},
        {"case", 46, "case"},
        {"when", 47, "when"},
        {"default", 48, "default"},
        {"break", 49, "break"},
        {"continue", 50, "continue"},
        {"return", 51, "return"},
        {"\n", 52, "\n"},
        {"|", 54, "|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<Token> tokens = lex(c.text);
        // Requires at least the checked token plus END_OF_INPUT before size()-2 is used as an
        // index.
        ASSERT_GE(tokens.size(), 2u);
        // For "x--" the tokens are IDENTIFIER, DECREMENT and END_OF_INPUT, so index 1 is the
        // DECREMENT being checked.
        const Token& t = tokens[tokens.size() - 2];
        EXPECT_EQ(static_cast<int>(t.type), c.number);
        EXPECT_EQ(t.text, c.tokenText);
        // END_OF_INPUT is always number 53 with empty text. The gap it leaves means UNKNOWN,
        // reached here by a lone "|", is 54.
        EXPECT_EQ(static_cast<int>(tokens.back().type), 53);
        EXPECT_EQ(tokens.back().text, "");
    }
}

// Kind plus line and column, so the position table can compare whole tokens with one EXPECT_EQ.
struct Position {
    TokenType type;
    int32_t line;
    int32_t column;
    bool operator==(const Position&) const = default;
};

void PrintTo(const Position& p, std::ostream* os) {
    *os << static_cast<int>(p.type) << "@" << p.line << ":" << p.column;
}

std::vector<Position> positions(const std::string& text) {
    std::vector<Position> out;
    for (const Token& t : lex(text))
        out.push_back({t.type, t.line, t.column});
    return out;
}

// Lines and columns start at 1 and columns count bytes. In "ab cd\n  ef", cd is at 1:4, the line
// feed at 1:6 and ef at 2:3, and END_OF_INPUT sits one byte past the end at 2:5. The byte-order
// mark's three bytes still count as columns, a CR does not start a new line, and a here-document's
// STRING is placed at the start of its body.
TEST(LexerPositions, LinesAndColumnsCountBytesFromOne) {
    const struct {
        const char* name;
        std::string input;
        std::vector<Position> expected;
    } cases[] = {
        {"plain",
         "ab cd\n  ef",
         {{T::IDENTIFIER, 1, 1},
          {T::IDENTIFIER, 1, 4},
          {T::NEWLINE, 1, 6},
          {T::IDENTIFIER, 2, 3},
          {T::END_OF_INPUT, 2, 5}}},
        {"end after line feed",
         "a\n",
         {{T::IDENTIFIER, 1, 1}, {T::NEWLINE, 1, 2}, {T::END_OF_INPUT, 2, 1}}},
        {"byte-order mark", "\xEF\xBB\xBFx", {{T::IDENTIFIER, 1, 4}, {T::END_OF_INPUT, 1, 5}}},
        {"only byte-order mark", "\xEF\xBB\xBF", {{T::END_OF_INPUT, 1, 4}}},
        {"multi-byte character",
         "\xE3\x81\x82 x",
         {{T::IDENTIFIER, 1, 1}, {T::IDENTIFIER, 1, 5}, {T::END_OF_INPUT, 1, 6}}},
        {"carriage return is a column",
         "a\rb",
         {{T::IDENTIFIER, 1, 1}, {T::IDENTIFIER, 1, 3}, {T::END_OF_INPUT, 1, 4}}},
        {"here-document starts at its body",
         "x <<\"\nbody\n\">>\ny",
         {{T::IDENTIFIER, 1, 1},
          {T::STRING, 2, 1},
          {T::IDENTIFIER, 4, 1},
          {T::END_OF_INPUT, 4, 2}}},
        {"string over a line break",
         "'a\nb' c",
         {{T::STRING, 1, 1}, {T::IDENTIFIER, 2, 4}, {T::END_OF_INPUT, 2, 5}}},
        {"string continuation",
         "'a/\n  b' c",
         {{T::STRING, 1, 1}, {T::IDENTIFIER, 2, 6}, {T::END_OF_INPUT, 2, 7}}},
        {"string with slashes over line breaks",
         "'a/b\nc/\nd\ne' x",
         {{T::STRING, 1, 1}, {T::IDENTIFIER, 4, 4}, {T::END_OF_INPUT, 4, 5}}},
        {"name at the end of a long line",
         "  abc.def",
         {{T::IDENTIFIER, 1, 3}, {T::END_OF_INPUT, 1, 10}}},
        {"joined line",
         "a /\nb",
         {{T::IDENTIFIER, 1, 1}, {T::IDENTIFIER, 2, 1}, {T::END_OF_INPUT, 2, 2}}},
        {"block comment", "/*\n\n*/x", {{T::IDENTIFIER, 3, 3}, {T::END_OF_INPUT, 3, 4}}},
        {"dashes at their first byte",
         "x  --",
         {{T::IDENTIFIER, 1, 1}, {T::DECREMENT, 1, 4}, {T::END_OF_INPUT, 1, 6}}},
        {"end of input at a NUL byte", "ab\0cd"s, {{T::IDENTIFIER, 1, 1}, {T::END_OF_INPUT, 1, 3}}},
    };
    // SCOPED_TRACE labels each failure with the case name, since all cases run inside one test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(positions(c.input), c.expected);
    }
}

// Arbitrary bytes never make the lexer fail or hang, and the sequence always
// ends with exactly one END_OF_INPUT in source order.
TEST(LexerRobustness, RandomBytesAlwaysEndWithOneEndOfInput) {
    // A fixed seed makes every run see the same inputs, so a failure can be reproduced.
    std::mt19937 rng(20240611u);
    // Bytes that steer the lexer into its special paths, mixed with any byte.
    const std::string interesting = "-/*#\"'<>\n\r\t \\.0x9aZ_\xE3\x80\xEF\xBB\xBF{}()[]=|&!";
    // Lengths from 0 to 80 include the empty text.
    std::uniform_int_distribution<int> length(0, 80);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<size_t> pick(0, interesting.size() - 1);
    // Seven in ten bytes come from the interesting set; the rest can be any byte, including NUL.
    std::bernoulli_distribution useInteresting(0.7);

    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const int n = length(rng);
        for (int i = 0; i < n; ++i) {
            text.push_back(useInteresting(rng) ? interesting[pick(rng)]
                                               : static_cast<char>(anyByte(rng)));
        }
        const std::vector<Token> tokens = lex(text);
        ASSERT_FALSE(tokens.empty());
        ASSERT_EQ(tokens.back().type, T::END_OF_INPUT) << testing::PrintToString(text);
        // Stopping at i + 1 < size keeps b valid and checks every token except the last.
        for (size_t i = 0; i + 1 < tokens.size(); ++i) {
            const Token& a = tokens[i];
            const Token& b = tokens[i + 1];
            // END_OF_INPUT must not appear anywhere but at the end of the sequence.
            ASSERT_NE(a.type, T::END_OF_INPUT) << testing::PrintToString(text);
            ASSERT_GE(a.line, 1);
            ASSERT_GE(a.column, 1);
            // Positions must not go backwards. Equal positions are allowed, and the comparison is
            // by line first, then by column.
            ASSERT_TRUE(a.line < b.line || (a.line == b.line && a.column <= b.column))
                << testing::PrintToString(text);
            // However strange the byte, an UNKNOWN token carries exactly one byte of text.
            if (a.type == T::UNKNOWN) {
                ASSERT_EQ(a.text.size(), 1u);
            }
        }
    }
}

}  // namespace
