// Fuzz entry point for the lexer and the parser: any bytes must end in
// parsed functions or a syntax error.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "syntax/lexer.h"
#include "syntax/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<Token> tokens = Lexer(text).tokenize();
    try {
        Parser parser(tokens);
        parser.parse();
    } catch (const std::runtime_error&) {
        // A syntax error is a valid outcome.
    }
    Parser parser(tokens);
    std::string error;
    parser.parseExpressionOnly(error);
    return 0;
}
