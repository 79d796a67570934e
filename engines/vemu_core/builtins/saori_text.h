// The SAORI/1.0 texts on the engine's side: the request FUNCTIONEX sends and
// the reading of a module's raw answer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// "EXECUTE SAORI/1.0", "Charset: UTF-8", one "ArgumentN: text" line per
// argument (numbered from 0, texts as given), then the empty line; every
// line ends in CR LF.
std::string buildSaoriRequest(const std::vector<std::string>& arguments);

struct SaoriAnswer {
    std::string result;               // the "Result" header, "" without one
    std::vector<std::string> values;  // the "ValueN" headers by ascending N
};

// Lines end at CR LF only. The status line is skipped and reading stops at
// the first empty line. Header names are matched without regard to ASCII
// case, and a later header of the same name wins; one blank or tab after the
// colon is dropped. ValueN headers with N in 0..2147483647 are kept in order
// of N, gaps closed up.
SaoriAnswer parseSaoriAnswer(std::string_view response);
