// zeltennis-cfg as installers run it: exit codes, files written or left alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

#include "byte_builder.h"
#include "config_test_support.h"
#include "support/pty_pair.h"

namespace {
// What one run of the tool left behind: its exit status, or -1 when there is none to read, and all
// it wrote to standard output.
struct ToolRun {
    int exitCode;
    std::string out;
};

// Runs the tool through the shell with the given arguments; stderr goes to err.txt in folder.
ToolRun Tool(const TempFolder& folder, const std::string& args) {
    // The cd comes first so that relative names in args, and err.txt, mean files in the folder.
    // The arguments are not quoted, so a test can put shell redirections such as "< in.json" or ">
    // dump.json" into them.
    const std::string command =
        "cd '" + folder.path().string() + "' && '" ZELTEN_CFG_TOOL "' " + args + " 2>err.txt";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    // Output is read to its end before pclose. A tool with more output than the pipe holds would
    // otherwise wait for a reader while this side waited for its exit.
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // pclose returns a wait status, not the exit code, and WEXITSTATUS means something only after
    // WIFEXITED. An exit code of 1 typically arrives as status 256 and is unpacked to 1 here.
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The shell empties err.txt at the start of each run, so this is the error text of the latest Tool
// call only. Read it before running the tool again.
std::string ErrorText(const TempFolder& folder) {
    const auto bytes = ReadBytes(folder.path() / "err.txt");
    return {bytes.begin(), bytes.end()};
}

// The text goes out byte for byte, with no newline added and NUL bytes kept, because the length
// comes from the string and not from a terminator.
void WriteText(const std::filesystem::path& path, const std::string& text) {
    WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A small venue as JSON: one switch input for controllers 1 and 2, two courts, two players. The
// devices are names no machine has, so that no warning about this machine's devices comes in.
nlohmann::json GoodVenueJson() {
    // The two courts give the enabled flag once as true and once as 1, so both spellings are read.
    // Some tests compare the whole error text or count the warnings, so a change here that earns a
    // warning of its own breaks them.
    return nlohmann::json::parse(R"({
      "players": [{"number": 1, "name": "Ann"}, {"number": 2, "name": "Bea"}],
      "dsplyPositions": [
        {"controller": 1, "enabled": true, "homePlayers": [1, -1], "visitorPlayers": [2, -1]},
        {"controller": 2, "enabled": 1}
      ],
      "inputs": [{"port": {"kind": 1, "number": 1, "name": "/dev/ttyZT0"},
                  "firstController": 1, "lastController": 2, "dsplyPosMap": [0, 1]}],
      "outputs": [{"port": {"kind": 2, "number": 2, "name": "127.0.0.1:4101"}}]
    })");
}
}  // namespace

TEST(CfgCommand, DumpThenWriteReproducesTheFile) {
    TempFolder folder;
    QuietConfiguration q(folder.path());
    // The byte E7 alone is not valid UTF-8, which JSON text needs. The name therefore comes back
    // the same only if dump converts it and write converts it back.
    q.config.InsertPlayer(-1, CZelTenPlayer(4, "Fran\xE7oise"));
    CZelTenPortInput in;
    PortSettings s;
    s.nKind = kPortSerial;
    s.strName = "/dev/ttyZT1";
    in.SetSettings(s);
    q.config.SetInput(-1, in);
    q.config.AddDsplyPosition();
    q.config.SetNumDsplyPositions(1);
    q.config.GetDsplyPositionPtr(0)->SetHomeGame(30);
    ASSERT_EQ(q.config.SaveToFile(), TRUE);

    const ToolRun dump = Tool(folder, "dump > dump.json");  // default file name
    ASSERT_EQ(dump.exitCode, 0) << ErrorText(folder);
    // No JSON file is named, so write takes it from standard input; the file it is to make is
    // always the first argument.
    const ToolRun written = Tool(folder, "write copy.dat < dump.json");
    ASSERT_EQ(written.exitCode, 0) << ErrorText(folder);
    EXPECT_EQ(ReadBytes(folder.path() / "copy.dat"), ReadBytes(folder.path() / kConfigFileName));
}

// A venue of two courts on one switch input, with one RTD and one direct output: what the cases
// below change to something the program loads and runs though its dialogs would not make it.
void PlainVenue(CZelTenConfiguration& c) {
    CZelTenPortInput in;
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = 1;
    s.strName = "/dev/ttyZT0";
    in.SetSettings(s);
    in.SetFirstController(1);
    in.SetLastController(2);
    // The map gives a display position for each controller of the input's range: controller 1 goes
    // to position 0 and controller 2 to position 1. The other six of the eight entries are -1,
    // unused.
    in.SetDsplyPosMap({0, 1, -1, -1, -1, -1, -1, -1});
    c.SetInput(-1, in);
    for (int i = 0; i < 2; ++i) {
        CZelTenPortOutput out;
        s.nKind = kPortNetwork;
        s.nPort = 2 + i;
        s.strName = "127.0.0.1:410" + std::to_string(i + 1);
        out.SetSettings(s);
        out.SetOutputType(i == 0 ? kOutputRtd : kOutputMdpStandard);
        c.SetOutput(-1, out);
    }
    c.InsertPlayer(-1, CZelTenPlayer(1, "Ann"));
    c.InsertPlayer(-1, CZelTenPlayer(2, "Bea"));
    for (int i = 0; i < 2; ++i) {
        CZelTenDsplyPosition dp;
        dp.SetController(i + 1);
        dp.SetEnabled(TRUE);
        dp.SetHomePlayers({1, 0});
        dp.SetVisitorPlayers({2, 0});
        // The position has to be added before index i can be set. The number of positions is a
        // setting of its own and follows after the loop.
        c.AddDsplyPosition();
        c.SetDsplyPosition(i, dp);
    }
    c.SetNumDsplyPositions(2);
}

// Changes single fields of a port's settings: they are fetched whole, edited and set again, so the
// fields an edit leaves alone keep their values. Inputs and outputs both come in through the base
// pointer.
void EditPort(CQxCommPort* port, const std::function<void(PortSettings&)>& edit) {
    PortSettings s = port->GetSettings();
    edit(s);
    port->SetSettings(s);
}

// The file of a configuration is dumped and written again: the same bytes, exit status 0.
void ExpectRoundTrip(const TempFolder& folder, const std::vector<std::uint8_t>& file,
                     const std::vector<std::uint8_t>& expected) {
    // The file and the expected bytes are separate arguments because a file of an older version
    // comes back in the newest one. For a current file the caller passes the same bytes twice.
    WriteBytes(folder.path() / "venue.dat", file);
    const ToolRun dump = Tool(folder, "dump venue.dat > venue.json");
    ASSERT_EQ(dump.exitCode, 0) << ErrorText(folder);
    // The last case's again.dat has to go first. If this write failed and the old file were still
    // there, the comparison below would look at bytes of another case.
    std::filesystem::remove(folder.path() / "again.dat");
    const ToolRun write = Tool(folder, "write again.dat venue.json");
    EXPECT_EQ(write.exitCode, 0) << ErrorText(folder);
    // The vectors are compared inside EXPECT_TRUE, so a failure prints the tool's error text and
    // not two long lists of bytes.
    EXPECT_TRUE(ReadBytes(folder.path() / "again.dat") == expected) << ErrorText(folder);
}

// What the program loads and runs is written back as it was, however unusual: the dialogs'
// rules for new entries are warnings, never a reason to refuse a venue's own file.
TEST(CfgCommand, LoadableButUnusualVenuesAreWrittenBackByteForByte) {
    // Each change is made to a new PlainVenue, so a case shows the effect of its own oddity alone
    // and the order of the cases does not matter.
    const struct {
        const char* name;
        std::function<void(CZelTenConfiguration&)> change;
    } cases[] = {
        {"a player with an empty name",
         [](CZelTenConfiguration& c) { c.InsertPlayer(-1, CZelTenPlayer(3, "")); }},
        {"a Kestrix input whose range covers several controllers",
         [](CZelTenConfiguration& c) { c.GetInputPtr(0)->SetInputType(kInputKestrix); }},
        {"set scores above the maximum set score, as a console sends them",
         [](CZelTenConfiguration& c) {
             c.GetDsplyPositionPtr(0)->SetHomeSetScores({12, 7, -1});
             c.GetDsplyPositionPtr(0)->SetVisitorSetScores({10, 6, -1});
         }},
        {"message-centre sizes other than 0 and 1",
         [](CZelTenConfiguration& c) {
             c.GetOutputPtr(1)->SetTeamTNMCSize(48);
             c.GetOutputPtr(1)->SetPlayerTNMCSize(-1);
         }},
        {"a maximum set score outside 1 to 9",
         [](CZelTenConfiguration& c) { c.SetMaxSetScore(12); }},
        {"team scores past 99, as increments make them",
         [](CZelTenConfiguration& c) {
             // One score lies just above the range 0 to 99 and the other just below it, so neither
             // end may be clamped on the way through JSON.
             c.SetHomeTeamScore(100);
             c.SetVisitorTeamScore(-1);
         }},
        {"input and output types this program does not know",
         [](CZelTenConfiguration& c) {
             c.GetInputPtr(0)->SetInputType(9);
             c.GetOutputPtr(0)->SetOutputType(7);
         }},
        {"line settings no line takes",
         [](CZelTenConfiguration& c) {
             EditPort(c.GetInputPtr(0), [](PortSettings& s) {
                 s.nBaudRate = 0;
                 s.nDataBits = 9;
                 s.nParity = 7;
                 s.nStopBits = 3;
                 s.nFlowControl = 5;
             });
         }},
        {"ports without a device, or of an unknown kind",
         [](CZelTenConfiguration& c) {
             // Three ports are odd in three ways: a third output that is added with no settings at
             // all, an input of kind 4, and a network output whose name has no port number after a
             // colon.
             c.SetOutput(-1, CZelTenPortOutput());
             EditPort(c.GetInputPtr(0), [](PortSettings& s) { s.nKind = 4; });
             EditPort(c.GetOutputPtr(0), [](PortSettings& s) { s.strName = "scoreboards"; });
         }},
        {"two records on one device, and two direct outputs with one port number",
         [](CZelTenConfiguration& c) {
             // The copy keeps the device and port number of input 0 but serves controller 3 alone,
             // so its range does not overlap 1 to 2 and the shared device is what stands out. The
             // output copied below does the reverse: it keeps port number 3 and moves to another
             // address.
             CZelTenPortInput in = c.GetInput(0);
             in.SetFirstController(3);
             in.SetLastController(3);
             c.SetInput(-1, in);
             CZelTenPortOutput out = c.GetOutput(1);
             EditPort(&out, [](PortSettings& s) { s.strName = "127.0.0.1:4109"; });
             c.SetOutput(-1, out);
         }},
        {"more display positions than General Options offers",
         [](CZelTenConfiguration& c) {
             // PlainVenue already has positions 0 and 1, so the loop adds 39, for i from 2 to 40,
             // to make the 41 set below.
             for (int i = 2; i < 41; ++i) c.AddDsplyPosition();
             c.SetNumDsplyPositions(41);
         }},
        {"controller ranges that overlap, run backwards or leave 1 to 99",
         [](CZelTenConfiguration& c) {
             // Each added input gets a port number and device of its own, so that only its
             // controllers are unusual. The first runs backwards from 2 to 1; the second, 0 to
             // 100, leaves the range at both ends and covers the controllers of input 0 as well.
             CZelTenPortInput in = c.GetInput(0);
             EditPort(&in, [](PortSettings& s) {
                 s.nPort = 5;
                 s.strName = "/dev/ttyZT5";
             });
             in.SetFirstController(2);
             in.SetLastController(1);
             c.SetInput(-1, in);
             EditPort(&in, [](PortSettings& s) {
                 s.nPort = 6;
                 s.strName = "/dev/ttyZT6";
             });
             in.SetFirstController(0);
             in.SetLastController(100);
             c.SetInput(-1, in);
             c.GetDsplyPositionPtr(1)->SetController(100);
         }},
        {"map entries past the display positions, as lowering their number leaves them",
         [](CZelTenConfiguration& c) {
             // The input's map still holds {0, 1} afterwards, although position 0 is the only one
             // left. The entry for position 1 has to come through the dump unchanged.
             c.RemoveDsplyPositions(1, 1);
             c.SetNumDsplyPositions(1);
         }},
        {"player numbers twice, and a number 0",
         [](CZelTenConfiguration& c) {
             c.InsertPlayer(-1, CZelTenPlayer(1, "Cleo"));
             c.InsertPlayer(-1, CZelTenPlayer(0, "Dora"));
         }},
        {"indicators of two characters or none",
         [](CZelTenConfiguration& c) {
             c.SetHomeIndicator("HH");
             c.SetVisitorIndicator("");
         }},
        {"game codes, match type, controller type and scoring system outside their tables",
         [](CZelTenConfiguration& c) {
             c.GetDsplyPositionPtr(0)->SetHomeGame(100);
             c.GetDsplyPositionPtr(0)->SetVisitorGame(-3);
             c.GetDsplyPositionPtr(0)->SetMatchType(2);
             c.GetDsplyPositionPtr(1)->SetHomeSetScores({-2, -1, -1});
             c.SetControllerType(2);
             c.SetScoringSystem(3);
         }},
        {"an input and an RTD output with one port number on different devices",
         [](CZelTenConfiguration& c) {
             // Serial kind and number 1 are also those of input 0, but the device is ttyZT1 and
             // not ttyZT0. The clash is in the number alone.
             EditPort(c.GetOutputPtr(0), [](PortSettings& s) {
                 s.nKind = kPortSerial;
                 s.nPort = 1;
                 s.strName = "/dev/ttyZT1";
             });
         }},
    };
    TempFolder folder;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CZelTenConfiguration c;
        PlainVenue(c);
        k.change(c);
        const std::vector<std::uint8_t> file = EncodeConfigurationFile(c);
        ExpectRoundTrip(folder, file, file);
    }
}

// Every file of the file-format fixtures (the fuzzers' seeds, of every version the program reads)
// comes back from dump and write as the program itself would save it.
TEST(CfgCommand, EveryFixtureFileRoundTripsThroughDumpAndWrite) {
    TempFolder folder;
    int files = 0;
    for (const char* corpus : {"config_file_fuzz", "config_archive_fuzz"}) {
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(ZELTEN_FILE_FIXTURES) / corpus)) {
            SCOPED_TRACE(entry.path().string());
            const std::vector<std::uint8_t> file = ReadBytes(entry.path());
            CZelTenConfiguration c;
            // A fixture that does not load ends the test here, so only files the program can read
            // belong in these two folders.
            ASSERT_EQ(DecodeConfigurationFile(file, c).status, ConfigDecodeStatus::kLoaded);
            // The expected bytes come from the program's own encoder and not from the fixture,
            // since a file of an older version is saved as version 6. The first byte of a file is
            // its version, which the check below relies on.
            const std::vector<std::uint8_t> saved = EncodeConfigurationFile(c);
            // The program writes only version 6: such a fixture is its own save.
            if (file[0] == 6) {
                EXPECT_TRUE(saved == file);
            }
            ExpectRoundTrip(folder, file, saved);
            ++files;
        }
    }
    // The loops would pass without checking anything if the fixture folders were empty; the lower
    // bound on the count rules that out.
    EXPECT_GE(files, 6);
}

TEST(CfgCommand, BadJsonWritesNothing) {
    TempFolder folder;
    // Three bytes that are no configuration are enough here: the test asks only that a refused
    // write leaves an existing file as it was.
    WriteBytes(folder.path() / "old.dat", {1, 2, 3});
    // Text after the document, also after a NUL byte, where the parser would stop reading.
    const std::string inputs[] = {R"({"players":[{"number":"one"}]})", "{", "",
                                  R"({"homeTeamName":"A"} {"homeTeamName":"B"})",
                                  std::string(R"({"homeTeamName":"A"})"
                                              "\0"
                                              R"(, "x": 1})",
                                              30)};
    // The last input is built with an explicit length of 30 so that its NUL is kept: the first
    // object takes 20 bytes, the NUL is byte 21 and nine more follow. Each input is tried on a new
    // file and on an existing one.
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        WriteBytes(folder.path() / "in.json",
                   std::vector<std::uint8_t>(input.begin(), input.end()));
        EXPECT_EQ(Tool(folder, "write new.dat < in.json").exitCode, 1);
        EXPECT_EQ(Tool(folder, "write old.dat < in.json").exitCode, 1);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "new.dat"));
        EXPECT_EQ(ReadBytes(folder.path() / "old.dat"), (std::vector<std::uint8_t>{1, 2, 3}));
    }
    // err.txt holds the last run of the loop, so this check needs the input with the NUL byte to
    // stay last in the list.
    EXPECT_NE(ErrorText(folder).find("zeltennis-cfg: standard input: not JSON: a NUL byte at byte "
                                     "21 (JSON text holds none; the text after it would have been "
                                     "ignored)"),
              std::string::npos)
        << ErrorText(folder);
    // This is well-formed JSON, so it gets past the parser and is refused for its key instead.
    WriteBytes(folder.path() / "in.json", {'{', '"', 'x', '"', ':', '1', '}'});
    EXPECT_EQ(Tool(folder, "write new.dat < in.json").exitCode, 1);
    EXPECT_NE(ErrorText(folder).find("zeltennis-cfg: error: x: unknown key\n"), std::string::npos)
        << ErrorText(folder);
}

TEST(CfgCommand, DumpOfAnUnreadableFileFails) {
    TempFolder folder;
    const auto damaged = Bytes().header(6, 2).i32(0).data();
    WriteBytes(folder.path() / "bad.dat", damaged);
    WriteBytes(folder.path() / "new.dat", Bytes().header(7, 0).data());
    // The JSON lies under the default file name, so the case below that runs dump without a file
    // name meets it.
    WriteText(folder.path() / "ZelTenCfg.dat", GoodVenueJson().dump(2));  // copied over it
    struct Case {
        const char* args;
        const char* error;
    } cases[] = {
        {"dump bad.dat", "Error reading configuration file."},
        {"dump new.dat", "file version 7"},
        {"dump missing.dat", "no such file"},
        {"dump",
         "zeltennis-cfg: ZelTenCfg.dat: this is JSON, not a configuration file; write it "
         "as one with: zeltennis-cfg write ZelTenCfg.dat ZelTenCfg.dat\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        const ToolRun run = Tool(folder, k.args);
        EXPECT_EQ(run.exitCode, 1);
        // Nothing may reach standard output on failure, or a redirected dump would leave part of a
        // document that looks like a result.
        EXPECT_TRUE(run.out.empty());
        EXPECT_NE(ErrorText(folder).find(k.error), std::string::npos) << ErrorText(folder);
    }
    // A support tool looks and leaves the file where it is.
    EXPECT_EQ(ReadBytes(folder.path() / "bad.dat"), damaged);
}

TEST(CfgCommand, ARefusedWriteLeavesTheOldFileByteForByte) {
    TempFolder folder;
    WriteText(folder.path() / "good.json", GoodVenueJson().dump());
    ASSERT_EQ(Tool(folder, "write ZelTenCfg.dat good.json").exitCode, 0) << ErrorText(folder);
    const std::vector<std::uint8_t> old = ReadBytes(folder.path() / kConfigFileName);
    ASSERT_FALSE(old.empty());
    // The listing is taken without err.txt, which each run makes anew and the loop removes before
    // it compares. bad.json is added by hand because it is written only inside the loop, and the
    // sort puts it where Entries will list it.
    std::filesystem::remove(folder.path() / "err.txt");
    std::vector<std::string> entries = folder.Entries();
    entries.push_back("bad.json");
    std::sort(entries.begin(), entries.end());

    // What no venue holds, as a broken or hostile program might send it.
    nlohmann::json nul = GoodVenueJson();
    // The length 10 is given because a plain literal would end at the NUL. The JSON writer turns
    // that byte into an escape, so the text holds no raw NUL and it is the value that is refused,
    // at character 5.
    nul["homeTeamName"] = std::string("West\0field", 10);
    std::string twice = GoodVenueJson().dump();
    // The keys are put into the text just after the opening brace, since a JSON object in memory
    // holds each key once and could not produce them.
    twice.insert(1, R"("homeTeamName": "Westfield", "homeTeamName": "Eastbrook", )");
    nlohmann::json longPort = GoodVenueJson();
    // Five characters of "/dev/" and 1048576 of x make the 1048581 that the error names.
    longPort["inputs"][0]["port"]["name"] = "/dev/" + std::string(1 << 20, 'x');
    nlohmann::json manyPlayers = GoodVenueJson();
    // The numbers 3 to 10001 are 9999 players; with the two already there they make 10001, one
    // more than the limit.
    for (int n = 3; n <= 10001; ++n) manyPlayers["players"].push_back({{"number", n}});
    // Names the program takes, but so many of them that the file would pass the loader's limit.
    nlohmann::json tooLarge = GoodVenueJson();
    // Here 560 names of 30000 characters make 16800000 bytes, already past 16 MiB, which is
    // 16777216. Each name is below the 32767 limit and 562 players are below 10000, so only the
    // size of the whole file can be refused.
    for (int n = 3; n <= 562; ++n)
        tooLarge["players"].push_back({{"number", n}, {"name", std::string(30000, 'x')}});
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"a NUL in a team name", nul.dump(),
         "zeltennis-cfg: error: homeTeamName: holds the control character 0x00 (character 5); a "
         "text holds none\n"},
        {"a key given twice", twice,
         "zeltennis-cfg: error: homeTeamName: given twice in one object; give each key once\n"},
        {"a port name of 1 MB", longPort.dump(),
         "zeltennis-cfg: error: inputs[0].port.name: 1048581 characters, more than the 32767 a "
         "text may have\n"},
        {"more players than any venue has", manyPlayers.dump(),
         "zeltennis-cfg: error: players: 10001 players, more than the 10000 a configuration may "
         "hold\n"},
        // The loader would keep such a file aside and start with an empty venue.
        {"over the loader's limit", tooLarge.dump(),
         "zeltennis-cfg: error: players: the file would be 16806598 bytes, and the program reads "
         "no file over 16 MiB"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WriteText(folder.path() / "bad.json", k.text);
        // Each text goes in once as a named file and once through standard input, and must be
        // refused alike both ways.
        for (const char* args :
             {"write ZelTenCfg.dat bad.json", "write ZelTenCfg.dat < bad.json"}) {
            SCOPED_TRACE(args);
            EXPECT_EQ(Tool(folder, args).exitCode, 1);
            const std::string err = ErrorText(folder);
            EXPECT_NE(err.find(k.error), std::string::npos) << err;
            // The count is part of the check: each bad text holds a single mistake, and the tool
            // may not report further errors that follow from it.
            EXPECT_NE(err.find("zeltennis-cfg: ZelTenCfg.dat not written: 1 error in "),
                      std::string::npos)
                << err;
            EXPECT_EQ(ReadBytes(folder.path() / kConfigFileName), old);
            std::filesystem::remove(folder.path() / "err.txt");
            EXPECT_EQ(folder.Entries(), entries);  // no temporary file left either
        }
    }
}

TEST(CfgCommand, WriteTakesFlagsAsTrueAndFalseAndWritesDespiteWarnings) {
    TempFolder folder;
    nlohmann::json venue = GoodVenueJson();
    venue["dsplyPositions"][1]["enabled"] = false;
    venue["outputs"][0]["port"]["enableRx"] = false;
    WriteText(folder.path() / "venue.json", venue.dump());
    ASSERT_EQ(Tool(folder, "write ZelTenCfg.dat venue.json").exitCode, 0) << ErrorText(folder);
    // The whole error text is compared, so this also shows that switching enableRx off earns no
    // warning.
    EXPECT_EQ(ErrorText(folder),
              "zeltennis-cfg: warning: dsplyPositions[1].enabled: the position is not enabled: "
              "no court controller reaches it and the scoreboards leave it blank\n");
    const ToolRun dump = Tool(folder, "dump");
    ASSERT_EQ(dump.exitCode, 0);
    const nlohmann::json back = nlohmann::json::parse(dump.out);
    // Dump keeps writing flags as the integers the file holds.
    EXPECT_EQ(back["dsplyPositions"][0]["enabled"], 1);
    EXPECT_EQ(back["dsplyPositions"][1]["enabled"], 0);
    EXPECT_EQ(back["outputs"][0]["port"]["enableRx"], 0);
    // The JSON never names enableTx; a key that is left out takes its default, here 1.
    EXPECT_EQ(back["outputs"][0]["port"]["enableTx"], 1);

    venue["dsplyPositions"][1]["enabled"] = "no";
    WriteText(folder.path() / "venue.json", venue.dump());
    EXPECT_EQ(Tool(folder, "write ZelTenCfg.dat venue.json").exitCode, 1);
    EXPECT_NE(
        ErrorText(folder).find("dsplyPositions[1].enabled: expected true, false or an integer"),
        std::string::npos)
        << ErrorText(folder);
}

TEST(CfgCommand, WriteSaysSoWhenItReadsATerminal) {
    TempFolder folder;
    PtyPair tty;
    ASSERT_TRUE(tty.Ok());
    // A terminal in its usual line mode: the JSON, then Ctrl+D for the end.
    termios tio{};
    // The mode is set before the bytes are sent. Without line mode, Ctrl+D would reach the tool as
    // a plain byte 4 and the input would not end.
    tcgetattr(tty.Slave(), &tio);
    tio.c_lflag |= ICANON;
    tio.c_cc[VEOF] = 4;
    tcsetattr(tty.Slave(), TCSANOW, &tio);
    // The newline closes the line with the JSON, so Ctrl+D comes at the start of an empty one.
    // Only there does it give the reader an end of input; after other characters it would just
    // hand those over.
    ASSERT_TRUE(tty.Send({'{', '}', '\n', 4}));
    ASSERT_EQ(Tool(folder, "write ZelTenCfg.dat < " + tty.SlavePath()).exitCode, 0)
        << ErrorText(folder);
    EXPECT_NE(ErrorText(folder).find("zeltennis-cfg: reading the JSON from standard input; end "
                                     "it with Ctrl+D, or name a file: zeltennis-cfg write "
                                     "ZelTenCfg.dat venue.json"),
              std::string::npos)
        << ErrorText(folder);
    // An empty object names no key, so all settings keep their defaults and the file is that of a
    // new configuration.
    EXPECT_EQ(ReadBytes(folder.path() / kConfigFileName).size(), 57u);  // the default venue
}

TEST(CfgCommand, CheckReadsJsonAndConfigurationFiles) {
    TempFolder folder;
    {
        // This leaves ZelTenCfg.dat in the folder, which is the file that check without an
        // argument reads. Input type 9 is unknown, and that gives its one warning.
        QuietConfiguration q(folder.path());
        CZelTenPortInput in;
        PortSettings s;
        s.nKind = kPortSerial;
        s.strName = "/dev/ttyZT1";
        in.SetSettings(s);
        in.SetInputType(9);
        q.config.SetInput(-1, in);
        ASSERT_EQ(q.config.SaveToFile(), TRUE);
    }
    nlohmann::json venue = GoodVenueJson();
    venue["dsplyPositions"][1]["homePlayers"] = {5};
    // The blank line and spaces in front show that a file is taken as JSON even when its first
    // byte is not a brace.
    WriteText(folder.path() / "venue.json", "\n  " + venue.dump());
    WriteBytes(folder.path() / "damaged.dat", Bytes().header(6, 2).i32(0).data());
    // Every error at once: keys and values the JSON form cannot take, and what the check refuses
    // in what could be read.
    nlohmann::json broken = GoodVenueJson();
    broken["homeTeam"] = "Westfield";
    broken["maxSetScore"] = "7";
    broken["players"][1]["nmae"] = "Bea";
    // The second input is a copy with controller 3 alone, so the ranges do not overlap and just
    // the shared device and port number are reported. Those two warnings come besides the three
    // errors in the keys and values.
    broken["inputs"].push_back(broken["inputs"][0]);
    broken["inputs"][1]["firstController"] = 3;
    broken["inputs"][1]["lastController"] = 3;
    WriteText(folder.path() / "broken.json", broken.dump());
    CZelTenConfiguration empty;
    std::vector<std::uint8_t> trailing = EncodeConfigurationFile(empty);
    // An empty configuration takes 57 bytes, so the first of the three added ones is byte 58, as
    // the warning says.
    trailing.insert(trailing.end(), {1, 2, 3});
    WriteBytes(folder.path() / "trailing.dat", trailing);
    struct Case {
        const char* args;
        int exitCode;
        const char* out;
    } cases[] = {
        {"check", 0,  // ZelTenCfg.dat
         "ZelTenCfg.dat: warning: inputs[0].inputType: 9 is not a known input type (0 switch, 1 "
         "Kestrix, 2 HX 700); the input reads no frame\n"
         "ZelTenCfg.dat (configuration file): 0 errors, 1 warning\n"},
        {"check venue.json", 0,
         "venue.json: warning: dsplyPositions[1].homePlayers[0]: no player has the number 5\n"
         "venue.json (JSON): 0 errors, 1 warning\n"},
        {"check - < venue.json", 0,
         "standard input: warning: dsplyPositions[1].homePlayers[0]: no player has the number "
         "5\nstandard input (JSON): 0 errors, 1 warning\n"},
        {"check broken.json", 1,
         "broken.json: error: homeTeam: unknown key; did you mean homeTeamName?\n"
         "broken.json: error: maxSetScore: expected an integer\n"
         "broken.json: error: players[1].nmae: unknown key; did you mean name?\n"
         "broken.json: warning: inputs[1].port.name: \"/dev/ttyZT0\" is also the port of "
         "inputs[0]; only the first of the two opens\n"
         "broken.json: warning: inputs[1].port.number: kind 1, number 1 is also the port of "
         "inputs[0]; the dialogs give each port a number of its own\n"
         "broken.json (JSON): 3 errors, 2 warnings\n"},
        {"check damaged.dat", 1, "damaged.dat: error: Error reading configuration file. ("},
        {"check trailing.dat", 0,
         "trailing.dat: warning: 3 bytes after the file's last item, from byte 58; the program "
         "ignores them\ntrailing.dat (configuration file): 0 errors, 1 warning\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        const ToolRun run = Tool(folder, k.args);
        EXPECT_EQ(run.exitCode, k.exitCode) << ErrorText(folder);
        // Only as much output as the case names is compared, because the message for damaged.dat
        // goes on with details after the opening bracket.
        EXPECT_EQ(run.out.substr(0, std::strlen(k.out)), k.out);
    }
}

TEST(CfgCommand, HelpGivesTheWholeUsageAndBadCommandLinesAreNamed) {
    TempFolder folder;
    const ToolRun help = Tool(folder, "--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* text :
         {"dump [FILE]", "write FILE [JSON]", "check [FILE]", "Exit status", "docs/config-file.md",
          "Example", "zeltennis-cfg write ZelTenCfg.dat venue.json"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    struct Case {
        const char* args;
        const char* error;
    } cases[] = {
        {"",
         "zeltennis-cfg: name a command: dump, write, check, apply, history, results, backups "
         "or restore (see --help)\n"},
        {"--frob", "zeltennis-cfg: unknown option --frob (see --help)\n"},
        {"dump -x", "zeltennis-cfg: unknown option -x (see --help)\n"},
        {"frob", "zeltennis-cfg: unknown command frob (see --help)\n"},
        {"dump a b", "zeltennis-cfg: too many arguments for dump: unexpected b (see --help)\n"},
        {"write", "zeltennis-cfg: write needs the file to write: write FILE [JSON] (see --help)\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        // Exit status 2 is for a command line the tool cannot follow, apart from the 1 the other
        // tests expect for a file or JSON it refuses. Missing file names are such a mistake for
        // write only; dump and check fall back on the default name.
        EXPECT_EQ(Tool(folder, k.args).exitCode, 2);
        EXPECT_EQ(ErrorText(folder).substr(0, std::strlen(k.error)), k.error);
    }
}
