// zeltennis-cfg as installers run it: exit codes, files written or left alone.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>

#include "byte_builder.h"
#include "config_test_support.h"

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
    EXPECT_NE(ErrorText(folder).find("standard input is not JSON"), std::string::npos);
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
