// Loading files that are missing, damaged or of an unknown version.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "byte_builder.h"
#include "config_test_support.h"

namespace {
// Loads files that are absent, cut short, corrupt, oversized, of another version or not in the
// program's form, and checks the return value, the configuration left behind, the message and the
// folder. FileWith builds a well-formed file for tests to cut or give a false count; a
// QuietConfiguration then loads it from a scratch folder. A rejected file is expected to move to a
// new name with its bytes unchanged, which frees the old name for the next save. LoadFromFile
// gives FALSE for damage or no file, but TRUE for an unknown version or JSON, where the
// configuration stays as it was.
const std::string kFile = kConfigFileName;

// A backward search that starts at position 0 can match only there, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// A version-6 file with one player and the given display-position count and records.
Bytes FileWith(int numDsply, const Bytes& dsplyRecords) {
    // The records are followed by a 16-byte trailer of four numbers, with scores 3 and 1 in the
    // middle. numDsply is written as given and need not match the records passed in, which is how
    // tests state a false count.
    return Bytes()
        .header(6, numDsply)
        .i32(0)
        .i32(0)
        .i32(1)
        .i32(1)
        .i32(4)
        .str("Bea")
        .append(dsplyRecords)
        .i32(0)
        .i32(3)
        .i32(1)
        .i32(0);
}
}  // namespace

TEST(FileLoad, NoFileIsFalseWithoutAMessage) {
    TempFolder folder;
    QuietConfiguration q(folder.path());
    EXPECT_EQ(q.config.LoadFromFile(), FALSE);
    EXPECT_TRUE(q.messages.empty());
    // Looking for a file must not create one.
    EXPECT_TRUE(folder.Entries().empty());
    EXPECT_EQ(q.config.GetNumPlayers(), 0);
}

TEST(FileLoad, GoodFileRoundTrip) {
    TempFolder folder;
    QuietConfiguration a(folder.path());
    a.config.InsertPlayer(-1, CZelTenPlayer(1, "Ann"));
    a.config.SetInput(-1, CZelTenPortInput());
    a.config.AddDsplyPosition();
    a.config.SetNumDsplyPositions(1);
    a.config.SetHomeTeamScore(3);
    ASSERT_EQ(a.config.SaveToFile(), TRUE);
    // A finished save leaves the configuration file alone in the folder, with no temporary file
    // beside it.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{kFile});

    QuietConfiguration b(folder.path());
    EXPECT_EQ(b.config.LoadFromFile(), TRUE);
    EXPECT_TRUE(b.messages.empty());
    // Comparing the encoded forms covers every stored field at once, including those not set
    // above.
    EXPECT_EQ(EncodeConfigurationFile(b.config), EncodeConfigurationFile(a.config));
}

TEST(FileLoad, DamagedFilesAreReportedAndKeptAside) {
    const Bytes oneRecord = Bytes().defaultDsplyPosition();
    const Bytes good = FileWith(1, oneRecord);
    // Drops bytes from the end of the good file. Counted from there, the trailer takes 16 bytes,
    // the display position 104, and before it come the letters of the player's name: cut(16 + 104
    // + 2) leaves only the "B" of "Bea".
    auto cut = [&](std::size_t drop) {
        std::vector<std::uint8_t> b = good.data();
        b.resize(b.size() - drop);
        return b;
    };
    // Enough bytes follow each bad item that no count check stops the read before it.
    const Bytes padding = Bytes().raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // One input is announced, and its port settings open with 9 where a valid record has 1.
    Bytes badPort = Bytes().header(6, 0).i32(1).i32(9).append(padding).append(padding);
    Bytes absurdList = Bytes()
                           .header(6, 1)
                           .i32(0)
                           .i32(0)
                           .i32(0)
                           .i32(7)
                           .i32(0)
                           .i32(0)
                           .raw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})
                           .append(padding);  // a list of 2^31 - 1 entries
    // The count promises 2^31 - 1 players but a single one follows. Not even that one is expected
    // to be kept.
    Bytes absurdPlayers = Bytes().header(6, 0).i32(0).i32(0).i32(0x7FFFFFFF).i32(1).i32(1).str("A");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int expectedCount;  // display positions after the load
        int expectedPlayers;
        bool bPartlyRead;  // the message says what was read is used, not the defaults
    };
    // The display position count comes from the header, so it can survive damage that comes before
    // the records: the file cut inside the player still ends up with 1 position, a cleared one,
    // and no player. The first two files end before the header is complete, so nothing is taken
    // from them.
    const Case cases[] = {
        {"empty file", {}, 0, 0, false},
        {"ends in the version word", {6, 0}, 0, 0, false},
        {"ends in the trailer", cut(3), 1, 1, true},
        {"ends inside the display position", cut(16 + 50), 1, 1, true},
        {"ends inside the player", cut(16 + 104 + 2), 1, 0, true},
        {"bad port settings", badPort.data(), 0, 0, true},
        {"absurd list count", absurdList.data(), 1, 0, true},
        {"absurd player count", absurdPlayers.data(), 0, 0, true},
        // 30 positions said, none there: a count the options allow is filled with cleared ones.
        {"short of records, plausible count", FileWith(30, oneRecord).data(), 30, 1, true},
        // A count no venue has is not believed: only what was read stays.
        {"absurd display position count", FileWith(1000000, oneRecord).data(), 0, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempFolder folder;
        WriteBytes(folder.path() / kFile, k.bytes);
        QuietConfiguration q(folder.path());
        EXPECT_EQ(q.config.LoadFromFile(), FALSE);
        // The flag tells whether a partly read configuration is in use, not whether the file was
        // bad: the empty file is kept aside as damaged too, yet the flag stays FALSE.
        EXPECT_EQ(q.config.WasLoadedFileDamaged(), k.bPartlyRead);
        EXPECT_EQ(q.config.GetNumDsplyPositions(), k.expectedCount);
        EXPECT_EQ(q.config.GetNumPlayers(), k.expectedPlayers);
        // The list holds exactly the count: the last good index is a real record.
        if (k.expectedCount > 0) {
            // Compares addresses, not values: a cleared record equals the default one, so only the
            // pointer shows that the list has an entry of its own at this index.
            CZelTenDsplyPosition* last = q.config.GetDsplyPositionPtr(k.expectedCount - 1);
            EXPECT_NE(last, &CZelTenConfiguration::DefaultDsplyPosition());
        }
        const auto entries = folder.Entries();
        // One entry means the file was moved, not copied: its original name is free again.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_TRUE(StartsWith(entries[0], kFile + ".damaged-")) << entries[0];
        EXPECT_EQ(q.config.GetLastKeptAsidePath(), folder.path() / entries[0]);
        EXPECT_EQ(ReadBytes(folder.path() / entries[0]), k.bytes);
        // The message names the file, where it is kept, and says what the program goes on with:
        // what it read before the damage, never "the defaults" when it kept records.
        ASSERT_EQ(q.messages.size(), 1u);
        const std::string& m = q.messages[0];
        EXPECT_TRUE(StartsWith(m, std::string(kErrorReadingConfig) + " " +
                                      (folder.path() / kFile).string() + " is damaged ("))
            << m;
        EXPECT_NE(m.find("it is kept as " + (folder.path() / entries[0]).string() + "."),
                  std::string::npos)
            << m;
        const std::string partly =
            "The settings and records read before the damage are used; everything after it has "
            "its defaults.";
        const std::string defaults = "The program starts with the default configuration.";
        EXPECT_NE(m.find(k.bPartlyRead ? partly : defaults), std::string::npos) << m;
        // The other sentence must be absent as well, so the message cannot claim both outcomes.
        EXPECT_EQ(m.find(k.bPartlyRead ? defaults : partly), std::string::npos) << m;

        // The start-up save writes a new file and leaves the kept one alone.
        EXPECT_EQ(q.config.SaveToFile(), TRUE);
        EXPECT_EQ(ReadBytes(folder.path() / entries[0]), k.bytes);
        EXPECT_EQ(folder.Entries().size(), 2u);
    }
}

TEST(FileLoad, WhatWasReadBeforeTheErrorStays) {
    TempFolder folder;
    Bytes records = Bytes().defaultDsplyPosition();
    // Three records are announced. The first is whole; the second stops after 8 of its 104 bytes,
    // and with the 16-byte trailer behind it only 24 bytes are left to read. The count of 3 is
    // still plausible, so the load keeps it.
    std::vector<std::uint8_t> b = FileWith(3, records.append(Bytes().i32(7).i32(42))).data();
    WriteBytes(folder.path() / kFile, b);
    QuietConfiguration q(folder.path());
    EXPECT_EQ(q.config.LoadFromFile(), FALSE);
    EXPECT_EQ(q.config.GetPlayer(0), CZelTenPlayer(4, "Bea"));
    ASSERT_EQ(q.config.GetNumDsplyPositions(), 3);
    EXPECT_EQ(q.config.GetDsplyPosition(0), CZelTenDsplyPosition());
}

TEST(FileLoad, TooLargeAFileIsNotRead) {
    TempFolder folder;
    const auto path = folder.path() / kFile;
    WriteBytes(path, Bytes().header(6, 0).data());
    // One byte above the limit is the smallest size that must be refused. The header in front is
    // valid, so only the size can be the reason.
    std::filesystem::resize_file(path, kMaxConfigFileBytes + 1);  // sparse, costs no disk
    QuietConfiguration q(folder.path());
    EXPECT_EQ(q.config.LoadFromFile(), FALSE);
    ASSERT_EQ(q.messages.size(), 1u);
    EXPECT_TRUE(StartsWith(q.messages[0], std::string(kErrorReadingConfig) + " " + path.string() +
                                              " cannot be read ("))
        << q.messages[0];
    EXPECT_NE(q.messages[0].find("starts with the default configuration"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(q.config.GetLastKeptAsidePath()), kMaxConfigFileBytes + 1);
}

TEST(FileLoad, UnknownVersionIsKeptAsideThenDefaults) {
    // 7 is one above the version the writer stores. 0xFFFFFFFF must appear as 4294967295 in the
    // name and the message, which a signed conversion would turn into -1.
    for (std::uint32_t version : {0u, 7u, 0xFFFFFFFFu}) {
        SCOPED_TRACE("version " + std::to_string(version));
        TempFolder folder;
        const auto bytes = Bytes().header(version, 0).i32(99).data();
        WriteBytes(folder.path() / kFile, bytes);
        QuietConfiguration q(folder.path());
        q.config.SetMaxSetScore(3);  // to see that nothing of the file is taken over
        // TRUE although nothing was read: an unknown version does not count as a failed load,
        // unlike damage.
        EXPECT_EQ(q.config.LoadFromFile(), TRUE);
        EXPECT_EQ(q.config.GetMaxSetScore(), 3);
        EXPECT_EQ(q.config.GetNumDsplyPositions(), 0);

        const auto aside = q.config.GetLastKeptAsidePath();
        EXPECT_TRUE(StartsWith(aside.filename().string(),
                               kFile + ".version-" + std::to_string(version) + "-"));
        EXPECT_EQ(ReadBytes(aside), bytes);
        ASSERT_EQ(q.messages.size(), 1u);
        EXPECT_NE(q.messages[0].find("version " + std::to_string(version)), std::string::npos);
        EXPECT_NE(q.messages[0].find(aside.string()), std::string::npos) << q.messages[0];

        EXPECT_EQ(q.config.SaveToFile(), TRUE);
        EXPECT_EQ(ReadBytes(aside), bytes);
    }
}

// The JSON of zeltennis-cfg copied over the file by mistake: said as such, not as a version
// number its first bytes make.
TEST(FileLoad, AJsonFileInItsPlaceIsRecognisedAndKeptAside) {
    const std::string dump = "{\n  \"schema\": 1,\n  \"numDsplyPositions\": 0\n}\n";
    // The same text is tried plain, after a UTF-8 byte order mark and after white space. "{}" has
    // only 2 bytes, fewer than the version word, so JSON has to be recognised before the length is
    // judged; otherwise it would be reported as damaged, like the two-byte file above.
    for (const std::string& text :
         {dump, "\xEF\xBB\xBF" + dump, "\r\n\t " + dump, std::string("{}")}) {
        SCOPED_TRACE(text);
        TempFolder folder;
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        WriteBytes(folder.path() / kFile, bytes);
        QuietConfiguration q(folder.path());
        q.config.SetMaxSetScore(3);
        EXPECT_EQ(q.config.LoadFromFile(), TRUE);
        EXPECT_EQ(q.config.GetMaxSetScore(), 3);
        EXPECT_FALSE(q.config.WasLoadedFileDamaged());
        const auto aside = q.config.GetLastKeptAsidePath();
        EXPECT_TRUE(StartsWith(aside.filename().string(), kFile + ".json-")) << aside;
        EXPECT_EQ(ReadBytes(aside), bytes);
        ASSERT_EQ(q.messages.size(), 1u);
        const std::string& m = q.messages[0];
        EXPECT_TRUE(StartsWith(m, "The configuration file " + (folder.path() / kFile).string() +
                                      " holds JSON text, not the program's own form: this is "
                                      "JSON: write it with zeltennis-cfg write ("))
            << m;
        EXPECT_NE(m.find("zeltennis-cfg write " + (folder.path() / kFile).string() + " " +
                         aside.string()),
                  std::string::npos)
            << m;
        // Read as a version word, the first four bytes of the plain dump, 7B 0A 20 20, would give
        // 538970747; no such number may be reported.
        EXPECT_EQ(m.find("version"), std::string::npos) << m;
    }
}

TEST(FileLoad, KeptFilesNeverReplaceEachOther) {
    TempFolder folder;
    for (int i = 0; i < 3; ++i) {
        // Three bytes end inside the version word, so each round is a damaged file. The last byte
        // differs to tell the kept files apart. The rounds run back to back with a new
        // configuration each, so the new names must differ even without shared state.
        WriteBytes(folder.path() / kFile, {1, 2, static_cast<std::uint8_t>(i)});
        QuietConfiguration q(folder.path());
        EXPECT_EQ(q.config.LoadFromFile(), FALSE);
    }
    const auto entries = folder.Entries();
    ASSERT_EQ(entries.size(), 3u);
    std::set<std::string> contents;
    for (const auto& e : entries) {
        const auto bytes = ReadBytes(folder.path() / e);
        contents.emplace(bytes.begin(), bytes.end());
    }
    // Three names alone would not show that each kept file still holds its own bytes.
    EXPECT_EQ(contents.size(), 3u);
}

TEST(FileLoad, SomethingElseUnderTheNameIsNoFile) {
    // A pipe would block a plain open for ever; a folder cannot be read. Neither is a file.
    TempFolder folder;
    const auto path = folder.path() / kFile;
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    QuietConfiguration q(folder.path());
    EXPECT_EQ(q.config.LoadFromFile(), FALSE);
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    // The same configuration loads twice, so the empty message list below covers both the pipe and
    // the folder.
    EXPECT_EQ(q.config.LoadFromFile(), FALSE);
    EXPECT_TRUE(q.messages.empty());
    EXPECT_TRUE(std::filesystem::is_directory(path));  // left where it is
}

TEST(FileLoad, ADamagedFileBehindALinkIsKeptAsideAndTheLinkLeadsTheNextSave) {
    TempFolder folder;
    const auto target = folder.path() / "season.dat";
    // A complete, known version word followed by one byte of the count: this is damage, not an
    // unknown version.
    const std::vector<std::uint8_t> damaged = {6, 0, 0, 0, 7};
    WriteBytes(target, damaged);
    // The relative target is resolved from the link's own folder, not from the working directory.
    std::filesystem::create_symlink("season.dat", folder.path() / kFile);
    QuietConfiguration q(folder.path());
    // With an hour between retries, no background attempt can write the file during the test, so
    // what is checked below is the work of the direct save.
    q.config.SetSaveRetryTiming(std::chrono::hours(1), std::chrono::hours(1));
    EXPECT_EQ(q.config.LoadFromFile(), FALSE);
    const auto aside = q.config.GetLastKeptAsidePath();
    // The file behind the link is the one renamed, and the new name is built from its name, not
    // the link's. Until the next save the link points to nothing.
    EXPECT_TRUE(StartsWith(aside.filename().string(), "season.dat.damaged-")) << aside;
    EXPECT_EQ(ReadBytes(aside), damaged);
    ASSERT_EQ(q.config.SaveToFile(), TRUE);
    // The save has to write through the link: replacing it with a plain file would leave
    // season.dat missing.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / kFile));
    EXPECT_EQ(ReadBytes(target), EncodeConfigurationFile(q.config));
    EXPECT_EQ(ReadBytes(aside), damaged);
}
