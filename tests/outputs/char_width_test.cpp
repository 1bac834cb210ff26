#include "outputs/char_width.h"

#include <gtest/gtest.h>

TEST(CharWidth, TableOfTheFont) {
    struct Case {
        const char* chars;
        int width;
    } cases[] = {
        {" @!\"#$%&()*+/:;<=>?[\\]^_`{|}~", 0},
        {".i", 1},
        {"',", 2},
        {"-1Iabcdefhjlopstu", 3},
        {"02356789ABCDEFGHJKLNOPRSUZgknrz", 4},
        {"4MQTVWXYmqvwxy", 5},
    };
    int covered = 0;
    for (const Case& c : cases)
        for (const char* p = c.chars; *p; ++p, ++covered)
            EXPECT_EQ(MatrixCharWidth(static_cast<unsigned char>(*p)), c.width) << *p;
    EXPECT_EQ(covered, 95);  // every printable character is in exactly one row
    // Outside 32..126: accented letters as plain ones, everything else at the widest.
    EXPECT_EQ(MatrixCharWidth(0xE9), 4);  // e acute
    EXPECT_EQ(MatrixCharWidth(0xD7), 5);  // multiplication sign
    EXPECT_EQ(MatrixCharWidth(0x09), 5);
    EXPECT_EQ(MatrixCharWidth(0x7F), 5);
}

TEST(CharWidth, FittingCutsAtTheLastCharacterThatFitsAndPads) {
    struct Case {
        const char* text;
        int columns;
        std::string expected;
    } cases[] = {
        // Empty: no column used (u = -1), so columns + 1 spaces.
        {"", 48, std::string(49, ' ')},
        // "Ann": 4+1, 4+1, 4 -> 14 columns used, 34 spaces.
        {"Ann", 48, "Ann" + std::string(34, ' ')},
        // Eight M's need 8*5 + 7 = 47 columns; the ninth would need 53.
        {"MMMMMMMMMM", 48, "MMMMMMMM" + std::string(1, ' ')},
        // Exactly full: six 4-wide characters and five blanks = 29 columns of 29.
        {"AAAAAAA", 29, "AAAAAA"},
        // Width-0 characters still take their blank column: three of them use two columns.
        {"    ", 2, "   "},
        // "i" fits in one column with nothing to pad.
        {"ii", 1, "i"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitToColumns(c.text, c.columns), c.expected) << c.text << " in " << c.columns;
}
