// The bytes the writer produces, against fixtures built by hand.
#include <gtest/gtest.h>

#include "byte_builder.h"
#include "config/config_file.h"
#include "config/configuration.h"
#include "platform/archive.h"

namespace {
// Pins the stored form byte for byte: single records and whole configurations are encoded and
// compared with sequences assembled by hand, so a changed field order, width or default makes a
// test fail. Stored runs one record through Serialize into an empty archive and returns what was
// written; it takes the record by value, so callers can pass temporaries and a named record stays
// untouched. The later tests join the same pieces into whole files, and the last one also decodes
// its file again.
template <typename Record>
std::vector<std::uint8_t> Stored(Record record) {
    CArchive ar;
    record.Serialize(ar);
    return ar.Data();
}
}  // namespace

// The size adds up as 12 bytes of header, 5 + 8 for the team names, 2 + 2 for the indicators and
// seven 4-byte zeros: 12 + 13 + 4 + 28 = 57.
TEST(FileBytes, DefaultConfigurationIsThe57ByteFile) {
    CZelTenConfiguration config;
    const std::vector<std::uint8_t> expected = {
        0x06, 0,   0,    0,   0,   0,    0,   0,   0x07, 0,   0,   0,  // version, count, max set
        0x04, 'H', 'o',  'm', 'e', 0x07, 'V', 'i', 's',  'i', 't', 'o', 'r',  // team names
        0x01, 'H', 0x01, 'V',                                                 // indicators
        0,    0,   0,    0,   0,   0,    0,   0,   0,    0,   0,   0,  // inputs, outputs, players
        0,    0,   0,    0,   0,   0,    0,   0,   0,    0,   0,   0,   0,
        0,    0,   0};  // controller type, scores, scoring
    const auto bytes = EncodeConfigurationFile(config);
    EXPECT_EQ(bytes.size(), 57u);
    EXPECT_EQ(bytes, expected);
}

TEST(FileBytes, RecordsAsStored) {
    EXPECT_EQ(Stored(CZelTenDsplyPosition()), Bytes().defaultDsplyPosition().data());
    // 24 numbers of 4 bytes and four list counts of 2 bytes make 96 + 8 = 104.
    EXPECT_EQ(Stored(CZelTenDsplyPosition()).size(), 104u);

    EXPECT_EQ(Stored(CZelTenPlayer(3, "Ann")),
              Bytes().raw({1, 0, 0, 0, 3, 0, 0, 0, 3, 0x41, 0x6E, 0x6E}).data());
    EXPECT_EQ(Stored(CZelTenPlayer(0, "")), Bytes().i32(1).i32(0).raw({0}).data());

    // 300 does not fit the one-byte length, so 0xFF announces a two-byte length, low byte first:
    // 300 is 0x012C, stored as 2C 01.
    const std::string longName(300, 'x');
    Bytes expected;
    expected.i32(1).i32(7).raw({0xFF, 0x2C, 0x01});
    for (char c : longName) expected.raw({c});
    EXPECT_EQ(Stored(CZelTenPlayer(7, longName)), expected.data());

    // Text is single-byte Latin-1: e with diaeresis is the one byte 0xEB.
    EXPECT_EQ(Stored(CZelTenPlayer(1, "Zo\xEB")),
              Bytes().i32(1).i32(1).raw({3, 'Z', 'o', 0xEB}).data());
}

TEST(FileBytes, PortRecordsAsStored) {
    PortSettings settings;
    settings.nKind = kPortSerial;
    settings.nPort = 3;
    settings.strName = "/dev/ttyUSB0";
    settings.nBaudRate = 19200;
    settings.nDataBits = 7;
    settings.nParity = kParityEven;
    settings.nStopBits = 2;
    settings.nFlowControl = kFlowHardware;
    // The two flags differ, so a writer that swaps them fails the comparison.
    settings.bEnableRx = TRUE;
    settings.bEnableTx = FALSE;
    Bytes portPart;
    portPart.i32(1)
        .i32(1)
        .i32(3)
        .str("/dev/ttyUSB0")
        .i32(19200)
        .i32(7)
        .i32(1)
        .i32(2)
        .i32(1)
        .i32(1)
        .i32(0);

    CZelTenPortInput input;
    input.SetSettings(settings);
    input.SetFirstController(3);
    input.SetLastController(5);
    input.SetInputType(kInputHx700);
    // The index counts from zero: the second slot becomes 4 and the other seven stay -1.
    input.SetDsplyPosForController(1, 4);
    EXPECT_EQ(Stored(input), Bytes()
                                 .append(portPart)
                                 .i32(3)
                                 .i32(3)
                                 .i32(5)
                                 .i32(2)
                                 .list({-1, 4, -1, -1, -1, -1, -1, -1})
                                 .data());

    CZelTenPortOutput output;
    output.SetSettings(settings);
    output.SetOutputType(kOutputMdpStandard);
    output.SetTeamTNMCSize(1);
    output.SetPlayerTNMCSize(0);
    EXPECT_EQ(Stored(output), Bytes().append(portPart).i32(5).i32(1).i32(1).i32(0).data());

    // The short form ends after the port settings; the output's own four numbers (5, 1, 1, 0
    // above) are left out.
    CArchive shortForm;
    output.SerializeShort(shortForm);
    EXPECT_EQ(shortForm.Data(), portPart.data());
}

// Fixes the order of the sections. Inputs, outputs and players each have their count directly
// before their records, but the display position count stands in the header, far ahead of its
// records.
TEST(FileBytes, WholeFileInOrder) {
    CZelTenConfiguration config;
    config.SetMaxSetScore(9);
    config.SetHomeTeamName("Ash");
    config.SetControllerType(kControllerBrenmoor);
    config.SetHomeTeamScore(4);
    config.SetVisitorTeamScore(2);
    config.SetScoringSystem(kScoringCollegiate);
    config.SetInput(-1, CZelTenPortInput());
    config.SetOutput(-1, CZelTenPortOutput());
    config.InsertPlayer(-1, CZelTenPlayer(3, "Ann"));
    // The list and the stored count are set by separate calls; slot 0 is filled afterwards.
    config.AddDsplyPosition();
    config.SetNumDsplyPositions(1);
    CZelTenDsplyPosition dp;
    dp.SetController(12);
    dp.SetEnabled(TRUE);
    config.SetDsplyPosition(0, dp);

    Bytes expected;
    expected.i32(6).i32(1).i32(9).str("Ash").str("Visitor").str("H").str("V");
    expected.i32(1).defaultPortPart().i32(3).i32(1).i32(1).i32(0).list(
        {-1, -1, -1, -1, -1, -1, -1, -1});
    expected.i32(1).defaultPortPart().i32(5).i32(0).i32(0).i32(0);
    expected.i32(1).i32(1).i32(3).str("Ann");
    expected.i32(7).i32(12).i32(1).list({0, 0}).list({0, 0}).list({-1, -1, -1}).list({-1, -1, -1});
    expected.i32(0).i32(0).i32(1).i32(0).i32(0).i32(0).i32(0).i32(0).i32(1).i32(0).i32(0);
    expected.i32(1).i32(4).i32(2).i32(2);
    EXPECT_EQ(EncodeConfigurationFile(config), expected.data());
}

TEST(FileBytes, CountBeyondTheListWritesClearedRecords) {
    // The count is what readers trust, so the file holds that many records even when the list
    // was never grown to it.
    CZelTenConfiguration config;
    config.SetNumDsplyPositions(2);
    const auto bytes = EncodeConfigurationFile(config);
    EXPECT_EQ(bytes.size(), 57u + 2 * 104u);

    CZelTenConfiguration back;
    ASSERT_EQ(DecodeConfigurationFile(bytes, back).status, ConfigDecodeStatus::kLoaded);
    EXPECT_EQ(back.GetNumDsplyPositions(), 2);
    EXPECT_EQ(back.GetDsplyPosition(1), CZelTenDsplyPosition());
}
