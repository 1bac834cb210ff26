// The archive's byte forms, at the boundaries where the length and count prefixes change, and
// its refusal of damaged input.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/archive.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The prefix is taken by value, so appending the text leaves the caller's case table unchanged.
Bytes Concat(Bytes prefix, const std::string& text) {
    prefix.insert(prefix.end(), text.begin(), text.end());
    return prefix;
}

// A text of n characters that shows where each character came from.
std::string Text(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// Lengths up to 254 take one byte. From 255 to 65533 a 0xFF marker comes before a 16-bit length,
// so 300, which is 0x012C, becomes FF 2C 01. From 65534 on, FF FF FF comes before a 32-bit length,
// although 65534 and 65535 would still fit in 16 bits.
TEST(Archive, StringLengthForms) {
    struct Case {
        std::size_t length;
        Bytes prefix;
    };
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        const std::string text = Text(c.length);
        // Writing and reading are each compared with these bytes. A plain round trip would pass
        // even if both sides shared the same wrong prefix.
        const Bytes expected = Concat(c.prefix, text);
        CArchive out;
        out.WriteString(text);
        EXPECT_EQ(out.Data(), expected);

        CArchive in(expected);
        EXPECT_EQ(in.ReadString(), text);
        // Nothing left over means the read consumed exactly the prefix and the text.
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(Archive, StringsKeepEveryByteValue) {
    std::string all;
    // The 256 characters include a zero byte, which must not end the text, and 0xFF, which must
    // not be taken for a length marker inside it.
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    CArchive out;
    out.WriteString(all);
    // An empty string after the long one shows that the first read stops at the right byte.
    out.WriteString("");
    CArchive in(out.Data());
    EXPECT_EQ(in.ReadString(), all);
    EXPECT_EQ(in.ReadString(), "");
}

TEST(Archive, IntsAndWordsAreLittleEndian) {
    CArchive out;
    out.WriteInt(-1);
    out.WriteInt(0x12345678);
    out.WriteUInt(6);
    out.WriteWord(0xABCD);
    out.WriteByte(0x7F);
    // The fields are packed without padding: three of four bytes, one of two and one of one, 15 in
    // all.
    const Bytes expected = {0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12,
                            0x06, 0x00, 0x00, 0x00, 0xCD, 0xAB, 0x7F};
    EXPECT_EQ(out.Data(), expected);
    CArchive in(expected);
    EXPECT_EQ(in.ReadInt(), -1);
    EXPECT_EQ(in.ReadInt(), 0x12345678);
    EXPECT_EQ(in.ReadUInt(), 6u);
    EXPECT_EQ(in.ReadWord(), 0xABCD);
    EXPECT_EQ(in.ReadByte(), 0x7F);
    EXPECT_EQ(in.Position(), expected.size());
}

// A list count starts as a 16-bit word, unlike a string length. The word 0xFFFF announces a 32-bit
// count, so 0xFFFE is the largest short count and 0xFFFF itself needs the long form.
TEST(Archive, NumberListCountForms) {
    struct Case {
        std::size_t count;
        Bytes prefix;
    };
    const Case cases[] = {
        {0, {0x00, 0x00}},
        {3, {0x03, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count));
        std::vector<std::int32_t> values(c.count);
        Bytes expected = c.prefix;
        for (std::size_t i = 0; i < c.count; ++i) {
            // Starting at -2 puts negative values into the lists that have entries.
            values[i] = static_cast<std::int32_t>(i) - 2;
            // The unsigned copy gives the two's complement bits to cut into bytes, lowest first:
            // -2 is 0xFFFFFFFE and becomes FE FF FF FF.
            const auto u = static_cast<std::uint32_t>(values[i]);
            for (int b = 0; b < 4; ++b) expected.push_back(static_cast<std::uint8_t>(u >> (8 * b)));
        }
        CArchive out;
        out.WriteIntList(values);
        EXPECT_EQ(out.Data(), expected);

        CArchive in(expected);
        EXPECT_EQ(in.ReadIntList(), values);
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(Archive, SetScoreListBytes) {
    CArchive out;
    out.WriteIntList({-1, -1, -1});
    // Two count bytes and three values of four bytes make 14 bytes.
    EXPECT_EQ(out.Data(), (Bytes{0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0xFF, 0xFF, 0xFF}));
}

// Every proper prefix of a valid encoding is refused by the read that needs the missing bytes.
TEST(Archive, TruncatedInputIsRefused) {
    struct Case {
        const char* name;
        std::function<void(CArchive&)> write;
        std::function<void(CArchive&)> read;
    };
    // The lambdas below capture both texts by reference, so the texts must outlive the case table.
    const std::string long300 = Text(300);
    const std::string long70000 = Text(70000);
    const Case cases[] = {
        {"byte", [](CArchive& a) { a.WriteByte(1); }, [](CArchive& a) { a.ReadByte(); }},
        {"word", [](CArchive& a) { a.WriteWord(1); }, [](CArchive& a) { a.ReadWord(); }},
        {"int", [](CArchive& a) { a.WriteInt(-5); }, [](CArchive& a) { a.ReadInt(); }},
        {"short string", [](CArchive& a) { a.WriteString("Ann"); },
         [](CArchive& a) { a.ReadString(); }},
        {"300-character string", [&](CArchive& a) { a.WriteString(long300); },
         [](CArchive& a) { a.ReadString(); }},
        {"70000-character string", [&](CArchive& a) { a.WriteString(long70000); },
         [](CArchive& a) { a.ReadString(); }},
        {"number list",
         [](CArchive& a) {
             a.WriteIntList({1, 2, 3});
         },
         [](CArchive& a) { a.ReadIntList(); }},
        {"long number list", [](CArchive& a) { a.WriteIntList(std::vector<std::int32_t>(0xFFFF)); },
         [](CArchive& a) { a.ReadIntList(); }},
        {"bytes",
         [](CArchive& a) {
             const Bytes b{1, 2, 3, 4, 5};
             a.WriteBytes(b);
         },
         [](CArchive& a) {
             // The buffer's five elements match the five bytes written; a smaller buffer would let
             // some shortened inputs pass.
             std::uint8_t buf[5];
             a.ReadBytes(buf);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive out;
        c.write(out);
        const Bytes& full = out.Data();
        {
            // The full encoding must be readable first. Otherwise a mismatched write and read pair
            // would throw on the shortened inputs too and prove nothing.
            CArchive whole(full);
            EXPECT_NO_THROW(c.read(whole));
        }
        // All short lengths for small encodings; around the prefixes and the end for long ones.
        for (std::size_t n = 0; n < full.size(); ++n) {
            // For the 303 bytes of the 300-character string this tries lengths 0 to 16 and 287 to
            // 302. Trying every length of the larger encodings would mean many thousands of reads.
            if (full.size() > 64 && n > 16 && n + 16 < full.size()) continue;
            CArchive in(std::span<const std::uint8_t>(full.data(), n));
            EXPECT_THROW(c.read(in), CArchiveException) << "with " << n << " bytes";
        }
    }
}

TEST(Archive, CountLargerThanTheRestIsRefused) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The count 0xFFFFFFFF at four bytes per value would need about 16 GiB, while four bytes
    // follow it. The last case already fails inside the prefix, with two of the four bytes of the
    // long count present.
    const Case cases[] = {
        {"count 2, one value", {0x02, 0x00, 1, 0, 0, 0}},
        {"count 1, three bytes", {0x01, 0x00, 1, 0, 0}},
        {"long count 0x10000, no values", {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
        {"long count 0xFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}},
        {"long count cut short", {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive list(c.bytes);
        EXPECT_THROW(list.ReadIntList(), CArchiveException);
        // A fresh archive is used because the refused list read may already have moved past the
        // count.
        CArchive count(c.bytes);
        EXPECT_THROW(count.ReadCount(4), CArchiveException);
    }
    // An exact fit is accepted; the element size decides.
    const Bytes fits = {0x02, 0x00, 1, 0, 0, 0, 2, 0, 0, 0};
    CArchive in(fits);
    // Two elements of four bytes need exactly the eight bytes left after the count; at five bytes
    // each they would need ten.
    EXPECT_EQ(in.ReadCount(4), 2u);
    CArchive wide(fits);
    EXPECT_THROW(wide.ReadCount(5), CArchiveException);
}

TEST(Archive, StringLengthLargerThanTheRestIsRefused) {
    // These prefixes are complete, so the refusal comes from comparing the length with the rest: 5
    // against three bytes, 300 against one, and 0xFFFFFFFF against one.
    const Bytes cases[] = {
        {0x05, 'A', 'n', 'n'},
        {0xFF, 0x2C, 0x01, 'x'},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'x'},
    };
    for (const Bytes& bytes : cases) {
        CArchive in(bytes);
        EXPECT_THROW(in.ReadString(), CArchiveException);
    }
}

TEST(Archive, DirectionIsChecked) {
    CArchive out;
    EXPECT_TRUE(out.IsStoring());
    out.WriteInt(1);
    // The four bytes just written would be enough for an int, so it is the direction that makes
    // this read throw, not a lack of data.
    EXPECT_THROW(out.ReadInt(), CArchiveException);
    const Bytes b{1, 0, 0, 0};
    CArchive in(b);
    EXPECT_TRUE(in.IsLoading());
}

}  // namespace
