#pragma once
// Numbers that devices send as decimal text: leading blanks are skipped, an optional sign is
// taken, the first other character ends the number, and text without digits reads as 0.
#include <string_view>

// Values beyond the int range are held at its ends; device fields are a few characters wide.
int ParseDecimalText(std::string_view text);
