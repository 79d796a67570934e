// Tokens of the dictionary language. The kind numbers are fixed: the parser
// and its error messages use them.
#pragma once

#include <cstdint>
#include <string>

// Each kind has an explicit number, so adding or reordering a kind cannot shift another kind's
// number.
enum class TokenType : int32_t {
    IDENTIFIER = 0,
    STRING = 1,
    NUMBER = 2,
    PLUS = 3,
    MINUS = 4,
    MULTIPLY = 5,
    DIVIDE = 6,
    MODULO = 7,
    INCREMENT = 8,
    DECREMENT = 9,
    EQUAL = 10,
    NOT_EQUAL = 11,
    LESS = 12,
    GREATER = 13,
    LESS_EQUAL = 14,
    GREATER_EQUAL = 15,
    ASSIGN = 16,
    COMMA_ASSIGN = 17,
    PLUS_ASSIGN = 18,
    MINUS_ASSIGN = 19,
    MULTIPLY_ASSIGN = 20,
    DIVIDE_ASSIGN = 21,
    MODULO_ASSIGN = 22,
    AND = 23,
    OR = 24,
    NOT = 25,
    IN = 26,
    LPAREN = 27,
    RPAREN = 28,
    LBRACE = 29,
    RBRACE = 30,
    LBRACKET = 31,
    RBRACKET = 32,
    COMMA = 33,
    COLON = 34,
    QUESTION = 35,
    DOT = 36,
    SEMICOLON = 37,
    AMPERSAND = 38,
    IF = 39,
    ELSE = 40,
    ELSEIF = 41,
    WHILE = 42,
    FOREACH = 43,
    FOR = 44,
    SWITCH = 45,
    CASE = 46,
    WHEN = 47,
    DEFAULT = 48,
    BREAK = 49,
    CONTINUE = 50,
    RETURN = 51,
    NEWLINE = 52,
    END_OF_INPUT = 53,
    UNKNOWN = 54,
};

struct Token {
    TokenType type = TokenType::END_OF_INPUT;
    std::string text;
    int32_t line = 0;
    int32_t column = 0;
};
