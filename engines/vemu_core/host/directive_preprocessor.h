// #define and #globaldefine: plain text substitution, line by line, before a
// dictionary file is tokenized. Line numbers never change: directive lines
// stay in the text (the lexer reads them as "#" comments).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Definitions in the order they were made.
using DefineList = std::vector<std::pair<std::string, std::string>>;

// Preprocesses one file. #globaldefine lines are appended to `globalDefines`,
// which later files of the same load keep seeing; #define lines act only
// inside this file. A definition acts on the lines after its own.
std::string preprocessDirectives(std::string text, DefineList& globalDefines);
