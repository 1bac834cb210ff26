#pragma once
// The one crossing between the engine's single-byte Latin-1 text and the window's QString.
#include <QString>
#include <optional>
#include <string>

QString ToQt(const std::string& latin1);
// Null when the text holds a character that the configuration file cannot store (above U+00FF);
// the dialog then refuses it with a message instead of storing a mangled name.
std::optional<std::string> FromQt(const QString& text);
