/*
 * Maps each Latin-1 byte to the character of the same value and back, refusing text that would not
 * fit.
 */
#include "ui/qt_text.h"

QString ToQt(const std::string& latin1) {
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

std::optional<std::string> FromQt(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0xFF) return std::nullopt;
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
