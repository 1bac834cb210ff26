#pragma once
// Widths of the characters of the message-centre font, and the fitting of a name into one half of
// a message centre.
#include <string>
#include <string_view>

// Columns the character takes on the matrix, not counting the blank column after it.
int MatrixCharWidth(unsigned char c);

// Keeps the characters that fit into nColumns (one blank column after each), drops the first one
// that does not fit and all after it, then pads with spaces: with u the columns used (the last
// blank column not counted), nColumns - u spaces are appended when u is below nColumns. An empty
// text therefore becomes nColumns + 1 spaces.
std::string FitToColumns(std::string_view text, int nColumns);
