// The Latin-1 crossing of the window: every byte comes back as it went, and a character the file
// cannot hold is refused rather than stored as a question mark.
#include "ui/qt_text.h"

#include <gtest/gtest.h>

TEST(QtText, EveryLatin1ByteCrossesBothWays) {
    std::string all;
    for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
    const QString text = ToQt(all);
    ASSERT_EQ(text.size(), 255);
    EXPECT_EQ(text.at(0xE9 - 1), QChar(0xE9));  // é
    EXPECT_EQ(FromQt(text), all);
}

TEST(QtText, CharactersAboveLatin1AreRefused) {
    EXPECT_FALSE(FromQt(QString::fromUtf8("Zo\xC3\xAB \xE2\x82\xAC")).has_value());  // ë then €
    EXPECT_EQ(FromQt(QString::fromUtf8("Zo\xC3\xAB")), std::string("Zo\xEB"));
}
