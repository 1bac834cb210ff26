// The JSON form of the configuration: a full round trip to the same bytes, defaults for left-out
// keys, and refusals that name the field.
#include "tools/cfg/config_json.h"
#include "tools/cfg/config_source.h"

#include <gtest/gtest.h>

#include "byte_builder.h"
#include "config/config_file.h"
#include "config/configuration.h"

using nlohmann::json;

namespace {
// Every field away from its default, text beyond ASCII, lists of unusual sizes.
void FillEverything(CZelTenConfiguration& c) {
    // The value has to differ from the default of 7: a key that got lost on the way would bring
    // the default back, and only then would the bytes differ.
    c.SetMaxSetScore(9);
    c.SetHomeTeamName("Z\xFCrich");  // Zürich in Latin-1
    c.SetVisitorTeamName("");
    c.SetHomeIndicator("\xC5");
    c.SetVisitorIndicator("vv");
    c.SetControllerType(kControllerBrenmoor);
    c.SetHomeTeamScore(12);
    c.SetVisitorTeamScore(-1);
    c.SetScoringSystem(kScoringNoAd);

    // One struct serves the input and the first output. Fields not set again further down, such as
    // the port 7 and the 38400 baud, are the same in both records.
    PortSettings s;
    s.nKind = kPortNetwork;
    s.nPort = 7;
    s.strName = "10.1.2.3:4001";
    s.nBaudRate = 38400;
    s.nDataBits = 7;
    s.nParity = kParitySpace;
    s.nStopBits = 2;
    s.nFlowControl = kFlowSoftware;
    s.bEnableRx = FALSE;
    s.bEnableTx = 5;  // any non-zero flag is kept as stored
    CZelTenPortInput in;
    in.SetSettings(s);
    in.SetFirstController(10);
    in.SetLastController(21);
    in.SetInputType(kInputHx700);
    // The call takes no arguments, so it can only work from the range already set, and
    // SetFirstController and SetLastController come before it. Controllers 10 to 21 are 12, while
    // the map of a fresh input has 8 entries.
    in.CoverControllerRange();
    in.SetDsplyPosForController(11, 3);
    // The index -1 adds a record instead of replacing one. The two SetOutput calls below rely on
    // this: outputs[0] still has the parity 9 after the default output has followed it.
    c.SetInput(-1, in);
    s.nParity = 9;  // a value without a name survives as an integer
    s.nFlowControl = kFlowHardware;
    CZelTenPortOutput out;
    out.SetSettings(s);
    out.SetOutputType(kOutputMdpStandard);
    out.SetTeamTNMCSize(1);
    out.SetPlayerTNMCSize(1);
    c.SetOutput(-1, out);
    c.SetOutput(-1, CZelTenPortOutput());

    // For players -1 does not mean the end of the list. This name goes in first, yet the round
    // trip test finds it at index 1, because its first byte 0xC9 sorts after the 'n', 0x6E, of the
    // next one.
    c.InsertPlayer(-1, CZelTenPlayer(2, "\xC9mile"));
    // A length of 300 is more than one byte can count, so the file's way of storing longer texts
    // is used too.
    c.InsertPlayer(-1, CZelTenPlayer(1, std::string(300, 'n')));

    CZelTenDsplyPosition dp;
    dp.SetController(99);
    dp.SetEnabled(TRUE);
    dp.SetHomePlayers({1, 2});
    dp.SetVisitorPlayers({-1});
    dp.SetHomeSetScores({6, 7, 2, 0});
    // An empty list is a value of its own. If the writer left the key out, the reader would put in
    // the default of three times -1 and the bytes would differ.
    dp.SetVisitorSetScores({});
    dp.SetHomeWinner(1);
    dp.SetVisitorWinner(1);
    dp.SetSelectedItem(4);
    dp.SetFlashItem(3);
    dp.SetFlashCount(2);
    dp.SetMatchType(1);
    dp.SetHomeGame(99);
    dp.SetVisitorGame(40);
    dp.SetControllerPage(2);
    dp.SetHomeServe(1);
    dp.SetVisitorServe(1);
    // SetDsplyPosition writes to an index, so both entries are made first. Entry 0 stays at its
    // defaults and entry 1 takes the filled one.
    c.AddDsplyPosition();
    c.AddDsplyPosition();
    c.SetDsplyPosition(1, dp);
    // The count is a field beside the list and is set by hand. The JSON reader refuses a count
    // that differs from the number of entries, so it has to be 2 here.
    c.SetNumDsplyPositions(2);
}

// Gives the file bytes of a JSON text, so that two configurations can be compared in one step over
// what the file stores. A refusal leaves as an exception and fails the calling test.
std::vector<std::uint8_t> FileFromJson(const std::string& text) {
    CZelTenConfiguration c;
    ConfigurationFromJson(json::parse(text), c);
    return EncodeConfigurationFile(c);
}
}  // namespace

TEST(ConfigJson, RoundTripGivesTheSameBytes) {
    CZelTenConfiguration original;
    FillEverything(original);
    const auto bytes = EncodeConfigurationFile(original);
    // By default dump throws on text that is not valid UTF-8. A Latin-1 byte such as 0xFC that was
    // copied into the JSON unconverted would therefore end the test here.
    const std::string text = ConfigurationToJson(original).dump(2);
    EXPECT_EQ(FileFromJson(text), bytes);

    // Equal bytes alone would not show a mistake made the same way in both directions, such as two
    // swapped parity names. These checks look at the JSON text itself.
    const json j = json::parse(text);
    // The Latin-1 byte 0xFC is the code point U+00FC. UTF-8 splits its bits into 11 and 111100,
    // which gives the bytes C3 and BC.
    EXPECT_EQ(j["homeTeamName"], "Z\xC3\xBCrich");  // UTF-8 in JSON
    EXPECT_EQ(j["inputs"][0]["port"]["parity"], "space");
    EXPECT_EQ(j["inputs"][0]["port"]["flowControl"], "software");
    EXPECT_EQ(j["outputs"][0]["port"]["parity"], 9);
    EXPECT_EQ(j["dsplyPositions"][1]["homeSetScores"], json({6, 7, 2, 0}));
    EXPECT_EQ(j["players"][1]["name"], "\xC3\x89mile");  // after the n..., by byte order
}

TEST(ConfigJson, LeftOutKeysTakeTheDefaults) {
    CZelTenConfiguration defaults;
    EXPECT_EQ(FileFromJson("{}"), EncodeConfigurationFile(defaults));

    // From here on the same object gets one default record per list, to match a JSON text whose
    // records are empty objects. The input has an empty port and the output no port key; both must
    // come to the default settings.
    defaults.SetInput(-1, CZelTenPortInput());
    defaults.SetOutput(-1, CZelTenPortOutput());
    defaults.InsertPlayer(-1, CZelTenPlayer());
    defaults.AddDsplyPosition();
    // The JSON text compared next has no numDsplyPositions, so the reader must take the count from
    // the length of the list. Without this call the expected bytes would hold another count.
    defaults.SetNumDsplyPositions(1);
    EXPECT_EQ(FileFromJson(R"({"inputs":[{"port":{}}],"outputs":[{}],"players":[{}],
                               "dsplyPositions":[{}]})"),
              EncodeConfigurationFile(defaults));
    // A count that agrees with the list changes nothing.
    EXPECT_EQ(FileFromJson(R"({"numDsplyPositions":1,"dsplyPositions":[{}]})"),
              FileFromJson(R"({"dsplyPositions":[{}]})"));
}

TEST(ConfigJson, RefusalsNameTheField) {
    // Each message is the start of the expected text, not always the whole of it. The numbers sit
    // on limits: 4294967296 is 2 to the power 32, one more than 32 bits can hold, and U+03A9 and
    // U+20AC lie above 0xFF, the last Latin-1 character.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {"[]", "the document: expected an object"},
        {R"({"homeTeamNmae":"x"})", "homeTeamNmae: unknown key; did you mean homeTeamName?"},
        {R"({"homeTeam":"x"})", "homeTeam: unknown key; did you mean homeTeamName?"},
        {R"({"inputs":[{"port":{"baud":9600}}]})",
         "inputs[0].port.baud: unknown key; did you mean baudRate?"},
        {R"({"frob":1})", "frob: unknown key"},
        {R"({"maxSetScore":"7"})", "maxSetScore: expected an integer"},
        {R"({"maxSetScore":7.5})", "maxSetScore: expected an integer"},
        {R"({"homeTeamScore":true})", "homeTeamScore: expected an integer"},
        {R"({"visitorTeamScore":4294967296})",
         "visitorTeamScore: 4294967296 does not fit in 32 bits"},
        {R"({"homeTeamName":"\u03a9"})",
         "homeTeamName: holds a character that Latin-1 cannot hold"},
        {R"({"players":[{"name":"Ann"},{"name":"\u20ac"}]})",
         "players[1].name: holds a character that Latin-1 cannot hold"},
        {R"({"numDsplyPositions":2,"dsplyPositions":[{}]})",
         "numDsplyPositions: 2 does not match the 1 entries of dsplyPositions"},
        {R"({"numDsplyPositions":1})", "numDsplyPositions: 1 does not match the 0 entries"},
        {R"({"inputs":{}})", "inputs: expected an array"},
        {R"({"inputs":[{"dsplyPosMap":[1,"2"]}]})",
         "inputs[0].dsplyPosMap[1]: expected an integer"},
        {R"({"outputs":[{"port":{"parity":"Even"}}]})",
         "outputs[0].port.parity: expected one of none, even, odd, mark, space"},
        {R"({"outputs":[{"port":{"flowControl":"rts"}}]})",
         "outputs[0].port.flowControl: expected one of none, hardware, software"},
        {R"({"dsplyPositions":[{},{"homeGame":null}]})",
         "dsplyPositions[1].homeGame: expected an integer"},
        {R"({"dsplyPositions":[{"homeSetScores":5}]})",
         "dsplyPositions[0].homeSetScores: expected an array of integers"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.json);
        // A fresh object per case, so that nothing read before a refusal carries over into the
        // next one.
        CZelTenConfiguration c;
        try {
            ConfigurationFromJson(json::parse(k.json), c);
            // This marks the test as failed but goes on, so one wrongly accepted document does not
            // hide the results of the cases after it.
            ADD_FAILURE() << "accepted";
        } catch (const ConfigJsonError& e) {
            // With the start position 0, rfind can match only at the beginning and returns 0 or
            // npos. The field's path must therefore open the message.
            EXPECT_EQ(std::string(e.what()).rfind(k.message, 0), 0u) << e.what();
        }
    }
}

// One reading names every problem of a document, keeps the rest, and keeps every record in its
// place so that the check's findings name the same index.
TEST(ConfigJson, EveryProblemOfADocumentIsNamedAndTheRestIsRead) {
    CZelTenConfiguration c;
    // This reader returns its findings where ConfigurationFromJson throws, so the configuration
    // can be looked at afterwards.
    const std::vector<ConfigFinding> problems = ReadConfigurationJson(json::parse(R"({
        "homeTeam": "Westfield", "visitorTeamName": "Eastbrook", "maxSetScore": "9",
        "players": [{"number": 1, "name": "Ann"}, {"number": "two", "name": "Bea"}, 3],
        "outputs": [{"port": {"kind": 2, "name": "10.0.0.5:4001", "stopBits": 3}}],
        "dsplyPositions": [{"homeSetScores": [6, "x"]}, {"controller": 4}]})"),
                                                                      c);
    std::vector<std::string> texts;
    for (const ConfigFinding& f : problems) {
        EXPECT_EQ(f.severity, ConfigSeverity::kRefuse) << f.Text();
        texts.push_back(f.Text());
    }
    // The whole vector is compared, so number and order count as well. The order is not that of
    // the sorted keys of a json object, or dsplyPositions would come before players.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "homeTeam: unknown key; did you mean homeTeamName?",
                         "maxSetScore: expected an integer",
                         "players[1].number: expected an integer",
                         "players[2]: expected an object",
                         "dsplyPositions[0].homeSetScores[1]: expected an integer",
                     }));
    // "homeTeam" is only a near miss of the real key. Its value is not taken over on the strength
    // of the suggestion, and the default stays.
    EXPECT_EQ(c.GetHomeTeamName(), "Home");
    EXPECT_EQ(c.GetVisitorTeamName(), "Eastbrook");
    EXPECT_EQ(c.GetMaxSetScore(), 7);
    // The third entry is the number 3 and not an object, yet it still takes up a place. Dropping
    // it would shift the index of any player behind it.
    ASSERT_EQ(c.GetNumPlayers(), 3);
    // Only the bad field of a record is lost: the number "two" is refused and the name beside it
    // is kept.
    EXPECT_EQ(c.GetPlayer(1).GetName(), "Bea");
    // Stop bits the line does not take are the check's business: the file holds them.
    EXPECT_EQ(c.GetOutput(0).GetSettings().nStopBits, 3);
    ASSERT_EQ(c.GetNumDsplyPositions(), 2);
    // One bad entry gives up the whole list. The valid 6 is not kept either, and the three default
    // scores stand.
    EXPECT_EQ(c.GetDsplyPosition(0).GetHomeSetScores(), (std::vector<std::int32_t>{-1, -1, -1}));
    EXPECT_EQ(c.GetDsplyPosition(1).GetController(), 4);
}

// Lists longer than any venue's are refused before they are built.
TEST(ConfigJson, ListsPastTheirLimitsAreRefusedByName) {
    json doc = json::object();
    doc["players"] = json::array();
    // The loop includes the limit itself, so it adds 10001 players, one more than allowed.
    for (std::size_t n = 0; n <= kMaxPlayers; ++n) doc["players"].push_back(json::object());
    doc["inputs"] =
        json::array({{{"dsplyPosMap", std::vector<int>(kMaxNumberListEntries + 1, -1)}}});
    CZelTenConfiguration c;
    const std::vector<ConfigFinding> problems = ReadConfigurationJson(doc, c);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].Text(),
              "inputs[0].dsplyPosMap: 1001 entries, more than the 1000 a list may have");
    EXPECT_EQ(problems[1].Text(),
              "players: 10001 players, more than the 10000 a configuration may hold");
    // A list that is too long is left out entirely and not cut down to the first 10000. The input
    // below stays, with the 8 map entries it has by default.
    EXPECT_EQ(c.GetNumPlayers(), 0);
    ASSERT_EQ(c.GetNumInputs(), 1);
    EXPECT_EQ(c.GetInput(0).GetDsplyPosMap().size(), 8u);
}

// Text that no configuration looks like is stopped before it becomes a document many times its
// size; keys given twice are named wherever they are.
TEST(ConfigJson, TextOfNoConfigurationsShapeIsRefusedBeforeItIsBuilt) {
    std::string many = R"({"players": [)";
    // Counting from 0 to 100000 inclusive gives 100001 entries, the smallest number past the
    // limit. The first one goes without a comma.
    for (int i = 0; i <= 100000; ++i) many += i ? ",0" : "0";
    many += "]}";
    // read tells whether a configuration came out at all. The outer object is level 1, so the 64th
    // bracket would be level 65; it sits inside 63 others, hence the 63 times "[0]" in its path. A
    // key given twice is reported, but the document is still read.
    const struct {
        std::string text;
        bool read;
        std::string problem;
    } cases[] = {
        {many, false,
         "players: more than 100000 entries in one list, far more than any list of a "
         "configuration may hold"},
        {R"({"players": )" + std::string(64, '[') + std::string(64, ']') + "}", false,
         "players" +
             [] {
                 std::string s;
                 for (int i = 0; i < 63; ++i) s += "[0]";
                 return s;
             }() +
             ": nested more than 64 deep; a configuration is nested 4 deep"},
        {R"({"players": [{"number": 1}, {"name": "A", "number": 2, "name": "B"}]})", true,
         "players[1].name: given twice in one object; give each key once"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.problem);
        CZelTenConfiguration c;
        // The span carries the length and points into k.text, so the text must live until the call
        // returns.
        const ConfigSourceRead read = ReadConfigJson(
            std::span(reinterpret_cast<const std::uint8_t*>(k.text.data()), k.text.size()), c);
        EXPECT_EQ(read.bRead, k.read);
        // This has to stop the test, because front() on an empty vector is undefined.
        ASSERT_FALSE(read.problems.empty());
        EXPECT_EQ(read.problems.front().Text(), k.problem);
    }
}
