// The configuration layer linked alone, without the input and output types and without the
// serial and network lines (the configuration tool's case): the file is written and read back
// whole, ports included, and a port of such a program does not open but says why.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "config/config_check.h"
#include "config/configuration.h"

namespace {
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelalone-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

PortSettings Serial(int nPort, const std::string& name) {
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = nPort;
    s.strName = name;
    s.nBaudRate = 19200;
    return s;
}
}  // namespace

TEST(ConfigAlone, SavesAndLoadsEveryRecordKind) {
    ScratchFolder folder;
    {
        CZelTenConfiguration c;
        c.SetDataDirectory(folder.path());
        c.SetErrorSink([](const std::string& text) { ADD_FAILURE() << text; });
        c.SetNumDsplyPositions(3);
        c.SetHomeTeamName("Riverside");
        c.InsertPlayer(-1, CZelTenPlayer(c.GetNextPlayerNumber(), "Ana Lind"));
        CZelTenPortInput in;
        in.SetSettings(Serial(2, "/dev/ttyS1"));
        in.SetInputType(kInputKestrix);
        in.SetFirstController(4);
        in.SetLastController(6);
        ASSERT_TRUE(c.SetInput(-1, in));
        CZelTenPortOutput out;
        out.SetSettings(Serial(3, "/dev/ttyS2"));
        out.SetOutputType(kOutputMdpZorrin);
        out.SetTeamTNMCSize(1);
        ASSERT_TRUE(c.SetOutput(-1, out));
        ASSERT_EQ(c.SaveToFile(), TRUE);
    }
    CZelTenConfiguration back;
    back.SetDataDirectory(folder.path());
    back.SetErrorSink([](const std::string& text) { ADD_FAILURE() << text; });
    ASSERT_EQ(back.LoadFromFile(), TRUE);
    EXPECT_EQ(back.GetNumDsplyPositions(), 3);
    EXPECT_EQ(back.GetHomeTeamName(), "Riverside");
    ASSERT_EQ(back.GetNumPlayers(), 1);
    EXPECT_EQ(back.GetPlayer(0).GetName(), "Ana Lind");
    ASSERT_EQ(back.GetNumInputs(), 1);
    const CZelTenPortInput in = back.GetInput(0);
    EXPECT_EQ(in.GetSettings(), Serial(2, "/dev/ttyS1"));
    EXPECT_EQ(in.GetInputType(), kInputKestrix);
    EXPECT_EQ(in.GetFirstController(), 4);
    EXPECT_EQ(in.GetLastController(), 6);
    ASSERT_EQ(back.GetNumOutputs(), 1);
    const CZelTenPortOutput out = back.GetOutput(0);
    EXPECT_EQ(out.GetSettings(), Serial(3, "/dev/ttyS2"));
    EXPECT_EQ(out.GetOutputType(), kOutputMdpZorrin);
    EXPECT_EQ(out.GetTeamTNMCSize(), 1);
}

// What a port does while it runs is the port layer's (ports/), and its line the lines' (lines/):
// without them a record does not open, and says why.
TEST(ConfigAlone, APortWithoutItsRunningHalfOrLineDoesNotOpenAndSaysWhy) {
    CZelTenConfiguration c;
    CZelTenPortOutput out;
    out.SetSettings(Serial(3, "/dev/ttyS2"));
    out.SetOutputType(kOutputRtd);
    CZelTenPortInput in;
    in.SetSettings(Serial(2, "/dev/ttyS1"));
    ASSERT_TRUE(c.SetOutput(-1, out));
    ASSERT_TRUE(c.SetInput(-1, in));
    CZelTenPortOutput* pOut = c.GetOutputPtr(0);
    CZelTenPortInput* pIn = c.GetInputPtr(0);
    pOut->SetLiveConfiguration(&c);
    pIn->SetLiveConfiguration(&c);
    EXPECT_EQ(pIn->Open(), FALSE);
    EXPECT_NE(pIn->GetLastOpenError().find("no port support installed"), std::string::npos)
        << pIn->GetLastOpenError();
    EXPECT_EQ(pOut->Open(), FALSE);
    EXPECT_NE(pOut->GetLastOpenError().find("no port support installed"), std::string::npos)
        << pOut->GetLastOpenError();
    EXPECT_EQ(pOut->IsRunning(), FALSE);
    EXPECT_EQ(pOut->Close(), FALSE);
    // A flash is still marked in the store, with nothing to wake.
    ASSERT_TRUE(c.AddDsplyPosition());
    c.SetNumDsplyPositions(1);
    c.SignalOutputs(0, 2);
    EXPECT_EQ(c.GetDsplyPosition(0).GetFlashItem(), 2);

    CQxCommPort line;
    line.SetSettings(Serial(2, "/dev/ttyS1"));
    EXPECT_EQ(line.Open(), FALSE);
    EXPECT_NE(line.GetLastOpenError().find("no line support installed"), std::string::npos)
        << line.GetLastOpenError();
}

// Without the types' behaviour the check still knows every type by its number and names them
// all when it warns of one it does not know.
TEST(ConfigAlone, TheCheckCountsAndNamesTypesWithoutTheirBehaviour) {
    auto typeFindings = [](int nInput, int nOutput) {
        CZelTenConfiguration c;
        CZelTenPortInput in;
        in.SetSettings(Serial(2, "/dev/ttyS1"));
        in.SetInputType(nInput);
        c.SetInput(-1, in);
        CZelTenPortOutput out;
        out.SetSettings(Serial(3, "/dev/ttyS2"));
        out.SetOutputType(nOutput);
        c.SetOutput(-1, out);
        std::vector<std::string> texts;
        for (const ConfigFinding& f : CheckConfiguration(c))
            if (f.strField == "inputs[0].inputType" || f.strField == "outputs[0].outputType")
                texts.push_back(f.Text());
        return texts;
    };
    for (int input = 0; input < kInputTypeCount; ++input)
        EXPECT_EQ(typeFindings(input, kOutputRtd), std::vector<std::string>{}) << input;
    for (int output = 0; output < kOutputTypeCount; ++output)
        EXPECT_EQ(typeFindings(kInputSwitch, output), std::vector<std::string>{}) << output;
    EXPECT_EQ(typeFindings(3, 4),
              (std::vector<std::string>{
                  "inputs[0].inputType: 3 is not a known input type (0 switch, 1 Kestrix, "
                  "2 HX 700); the input reads no frame",
                  "outputs[0].outputType: 4 is not a known output type (0 RTD, 1 MDP, "
                  "2 MDP Brenmoor outdoor, 3 MDP Zorrin); the output draws nothing"}));
    EXPECT_EQ(InputTypeText(kInputHx700), "HX 700");
    EXPECT_EQ(OutputTypeText(kOutputMdpBrenmoor), "MDP-Brenmoor (Outdoor)");
    EXPECT_EQ(OutputTypeText(4), "type 4");
}
