// Outside text (a script's word, a command-line argument) quoted for an error line: short and harmless on
// a terminal.
#pragma once
#include <cstddef>
#include <string>

namespace eng {

// `text` in double quotes: at most `maxChars` characters (UTF-8 sequences are kept whole; a cut is marked
// with "..." and the full length in bytes), control characters, quotes, backslashes and bytes that are not
// UTF-8 escaped as \n, \t, \", \\ or \xNN.
std::string quoted(const std::string& text, size_t maxChars = 80);
// The same escapes without the quotes (a line that may hold outside text, made safe as a whole); a cut is
// marked with "...".
std::string printable(const std::string& text, size_t maxChars);

}  // namespace eng
