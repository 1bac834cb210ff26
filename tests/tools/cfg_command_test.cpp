// zeltennis-cfg as installers run it: exit codes, files written or left alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "byte_builder.h"
#include "config_test_support.h"
#include "support/pty_pair.h"

namespace {
struct ToolRun {
    int exitCode;
    std::string out;
};

// Runs the tool through the shell with the given arguments; stderr goes to err.txt in folder.
ToolRun Tool(const TempFolder& folder, const std::string& args) {
    const std::string command =
        "cd '" + folder.path().string() + "' && '" ZELTEN_CFG_TOOL "' " + args + " 2>err.txt";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string ErrorText(const TempFolder& folder) {
    const auto bytes = ReadBytes(folder.path() / "err.txt");
    return {bytes.begin(), bytes.end()};
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A small venue as JSON: one switch input for controllers 1 and 2, two courts, two players.
nlohmann::json GoodVenueJson() {
    return nlohmann::json::parse(R"({
      "players": [{"number": 1, "name": "Ann"}, {"number": 2, "name": "Bea"}],
      "dsplyPositions": [
        {"controller": 1, "enabled": true, "homePlayers": [1, -1], "visitorPlayers": [2, -1]},
        {"controller": 2, "enabled": 1}
      ],
      "inputs": [{"port": {"kind": 1, "number": 1, "name": "/dev/ttyUSB0"},
                  "firstController": 1, "lastController": 2, "dsplyPosMap": [0, 1]}],
      "outputs": [{"port": {"kind": 2, "number": 2, "name": "127.0.0.1:4101"}}]
    })");
}
}  // namespace

TEST(CfgCommand, DumpThenWriteReproducesTheFile) {
    TempFolder folder;
    QuietConfiguration q(folder.path());
    q.config.InsertPlayer(-1, CZelTenPlayer(4, "Fran\xE7oise"));
    CZelTenPortInput in;
    CQxPortSettings s;
    s.nKind = kPortSerial;
    s.strName = "/dev/ttyUSB1";
    in.SetSettings(s);
    q.config.SetInput(-1, in);
    q.config.AddDsplyPosition();
    q.config.SetNumDsplyPositions(1);
    q.config.GetDsplyPositionPtr(0)->SetHomeGame(30);
    ASSERT_EQ(q.config.SaveToFile(), TRUE);

    const ToolRun dump = Tool(folder, "dump > dump.json");  // default file name
    ASSERT_EQ(dump.exitCode, 0) << ErrorText(folder);
    const ToolRun written = Tool(folder, "write copy.dat < dump.json");
    ASSERT_EQ(written.exitCode, 0) << ErrorText(folder);
    EXPECT_EQ(ReadBytes(folder.path() / "copy.dat"), ReadBytes(folder.path() / kConfigFileName));
}

TEST(CfgCommand, BadJsonWritesNothing) {
    TempFolder folder;
    WriteBytes(folder.path() / "old.dat", {1, 2, 3});
    const char* inputs[] = {R"({"players":[{"number":"one"}]})", "{", ""};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        WriteBytes(folder.path() / "in.json",
                   std::vector<std::uint8_t>(input, input + strlen(input)));
        EXPECT_EQ(Tool(folder, "write new.dat < in.json").exitCode, 1);
        EXPECT_EQ(Tool(folder, "write old.dat < in.json").exitCode, 1);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "new.dat"));
        EXPECT_EQ(ReadBytes(folder.path() / "old.dat"), (std::vector<std::uint8_t>{1, 2, 3}));
    }
    EXPECT_NE(ErrorText(folder).find("standard input: not JSON"), std::string::npos);
    WriteBytes(folder.path() / "in.json", {'{', '"', 'x', '"', ':', '1', '}'});
    EXPECT_EQ(Tool(folder, "write new.dat < in.json").exitCode, 1);
    EXPECT_NE(ErrorText(folder).find("x: unknown key"), std::string::npos) << ErrorText(folder);
}

TEST(CfgCommand, DumpOfAnUnreadableFileFails) {
    TempFolder folder;
    const auto damaged = Bytes().header(6, 2).i32(0).data();
    WriteBytes(folder.path() / "bad.dat", damaged);
    WriteBytes(folder.path() / "new.dat", Bytes().header(7, 0).data());
    struct Case {
        const char* args;
        const char* error;
    } cases[] = {
        {"dump bad.dat", "Error reading configuration file."},
        {"dump new.dat", "file version 7"},
        {"dump missing.dat", "no such file"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        const ToolRun run = Tool(folder, k.args);
        EXPECT_EQ(run.exitCode, 1);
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
    std::filesystem::remove(folder.path() / "err.txt");
    std::vector<std::string> entries = folder.Entries();
    entries.push_back("bad.json");
    std::sort(entries.begin(), entries.end());

    nlohmann::json badType = GoodVenueJson();
    badType["inputs"][0]["inputType"] = 9;
    nlohmann::json tooLarge = GoodVenueJson();
    tooLarge["homeTeamName"] = std::string(kMaxConfigFileBytes, 'x');
    struct Case {
        const char* name;
        nlohmann::json venue;
        const char* error;
    } cases[] = {
        {"input type", badType,
         "zeltennis-cfg: error: inputs[0].inputType: 9 is not a known input type (0 switch, 1 "
         "Kestrix, 2 HX 700)\n"},
        // The loader would keep such a file aside and start with an empty venue.
        {"over the loader's limit", tooLarge,
         "zeltennis-cfg: error: homeTeamName: the file would be 16777657 bytes, and the "
         "program reads no file over 16 MiB"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WriteText(folder.path() / "bad.json", k.venue.dump());
        for (const char* args :
             {"write ZelTenCfg.dat bad.json", "write ZelTenCfg.dat < bad.json"}) {
            SCOPED_TRACE(args);
            EXPECT_EQ(Tool(folder, args).exitCode, 1);
            const std::string err = ErrorText(folder);
            EXPECT_NE(err.find(k.error), std::string::npos) << err;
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
    tcgetattr(tty.Slave(), &tio);
    tio.c_lflag |= ICANON;
    tio.c_cc[VEOF] = 4;
    tcsetattr(tty.Slave(), TCSANOW, &tio);
    ASSERT_TRUE(tty.Send({'{', '}', '\n', 4}));
    ASSERT_EQ(Tool(folder, "write ZelTenCfg.dat < " + tty.SlavePath()).exitCode, 0)
        << ErrorText(folder);
    EXPECT_NE(ErrorText(folder).find("zeltennis-cfg: reading the JSON from standard input; end "
                                     "it with Ctrl+D, or name a file: zeltennis-cfg write "
                                     "ZelTenCfg.dat venue.json"),
              std::string::npos)
        << ErrorText(folder);
    EXPECT_EQ(ReadBytes(folder.path() / kConfigFileName).size(), 57u);  // the default venue
}

TEST(CfgCommand, CheckReadsJsonAndConfigurationFiles) {
    TempFolder folder;
    {
        QuietConfiguration q(folder.path());
        CZelTenPortInput in;
        CQxPortSettings s;
        s.nKind = kPortSerial;
        s.strName = "/dev/ttyUSB1";
        in.SetSettings(s);
        in.SetInputType(9);
        q.config.SetInput(-1, in);
        ASSERT_EQ(q.config.SaveToFile(), TRUE);
    }
    nlohmann::json venue = GoodVenueJson();
    venue["dsplyPositions"][1]["homePlayers"] = {5};
    WriteText(folder.path() / "venue.json", "\n  " + venue.dump());
    WriteBytes(folder.path() / "damaged.dat", Bytes().header(6, 2).i32(0).data());
    struct Case {
        const char* args;
        int exitCode;
        const char* out;
    } cases[] = {
        {"check", 1,  // ZelTenCfg.dat
         "ZelTenCfg.dat: error: inputs[0].inputType: 9 is not a known input type (0 switch, 1 "
         "Kestrix, 2 HX 700)\n"
         "ZelTenCfg.dat (configuration file): 1 error, 0 warnings\n"},
        {"check venue.json", 0,
         "venue.json: warning: dsplyPositions[1].homePlayers[0]: no player has the number 5\n"
         "venue.json (JSON): 0 errors, 1 warning\n"},
        {"check - < venue.json", 0,
         "standard input: warning: dsplyPositions[1].homePlayers[0]: no player has the number "
         "5\nstandard input (JSON): 0 errors, 1 warning\n"},
        {"check damaged.dat", 1, "damaged.dat: error: Error reading configuration file. ("},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        const ToolRun run = Tool(folder, k.args);
        EXPECT_EQ(run.exitCode, k.exitCode) << ErrorText(folder);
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
        EXPECT_EQ(Tool(folder, k.args).exitCode, 2);
        EXPECT_EQ(ErrorText(folder).substr(0, std::strlen(k.error)), k.error);
    }
}
