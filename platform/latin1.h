#pragma once
// Text of the file and of the devices is single-byte Latin-1; tools and the window speak UTF-8.
#include <optional>
#include <string>
#include <string_view>

std::string Latin1ToUtf8(std::string_view latin1);
// Null when the text is not valid UTF-8 or holds a character above U+00FF.
std::optional<std::string> Utf8ToLatin1(std::string_view utf8);
