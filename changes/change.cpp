#include "changes/change.h"

#include <algorithm>
#include <mutex>

#include "config/configuration.h"

namespace {
struct SettingKey {
    const char* key;
    const char* words;
};
constexpr SettingKey kSettingKeys[] = {
    {"numDsplyPositions", "number of display positions"},
    {"maxSetScore", "maximum set score"},
    {"homeTeamName", "home team name"},
    {"visitorTeamName", "visitor team name"},
    {"homeIndicator", "home indicator"},
    {"visitorIndicator", "visitor indicator"},
    {"controllerType", "controller type"},
    {"scoringSystem", "scoring system"},
    {"inputs", "the inputs"},
    {"outputs", "the outputs"},
    {"players", "the player list"},
    {"homeTeamScore", "home team score"},
    {"visitorTeamScore", "visitor team score"},
};

template <typename T>
void KeyOf(std::vector<std::string>& keys, const std::optional<T>& field, const char* key) {
    if (field) keys.emplace_back(key);
}
}  // namespace

std::string CourtKey(int nCourt, ECourtField field) {
    return "dp" + std::to_string(nCourt) + "." + CourtFieldName(field);
}

bool ParseCourtKey(const std::string& key, int* pCourt, ECourtField* pField) {
    if (key.rfind("dp", 0) != 0) return false;
    const std::size_t dot = key.find('.');
    if (dot == std::string::npos || dot == 2) return false;
    int court = 0;
    for (std::size_t i = 2; i < dot; ++i) {
        if (key[i] < '0' || key[i] > '9' || court > 100000) return false;
        court = court * 10 + (key[i] - '0');
    }
    if (!CourtFieldByName(std::string_view(key).substr(dot + 1), pField)) return false;
    *pCourt = court;
    return true;
}

std::string DescribeChangeKey(const std::string& key) {
    int court = 0;
    ECourtField field;
    if (ParseCourtKey(key, &court, &field))
        return DescribeCourtField(field) + " of display position " + std::to_string(court + 1);
    for (const SettingKey& k : kSettingKeys)
        if (key == k.key) return k.words;
    return key;
}

std::vector<std::string> CZelTenChange::Keys() const {
    std::vector<std::string> keys;
    KeyOf(keys, numDsplyPositions, "numDsplyPositions");
    KeyOf(keys, maxSetScore, "maxSetScore");
    KeyOf(keys, homeTeamName, "homeTeamName");
    KeyOf(keys, visitorTeamName, "visitorTeamName");
    KeyOf(keys, homeIndicator, "homeIndicator");
    KeyOf(keys, visitorIndicator, "visitorIndicator");
    KeyOf(keys, controllerType, "controllerType");
    KeyOf(keys, scoringSystem, "scoringSystem");
    KeyOf(keys, inputs, "inputs");
    KeyOf(keys, outputs, "outputs");
    KeyOf(keys, players, "players");
    for (const CZelTenCourtSet& set : courts) {
        std::string key = CourtKey(set.nCourt, set.field);
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
    }
    KeyOf(keys, homeTeamScore, "homeTeamScore");
    KeyOf(keys, visitorTeamScore, "visitorTeamScore");
    return keys;
}

void CZelTenChange::Drop(const std::vector<std::string>& keys) {
    auto named = [&](const char* key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    if (named("numDsplyPositions")) numDsplyPositions.reset();
    if (named("maxSetScore")) maxSetScore.reset();
    if (named("homeTeamName")) homeTeamName.reset();
    if (named("visitorTeamName")) visitorTeamName.reset();
    if (named("homeIndicator")) homeIndicator.reset();
    if (named("visitorIndicator")) visitorIndicator.reset();
    if (named("controllerType")) controllerType.reset();
    if (named("scoringSystem")) scoringSystem.reset();
    if (named("inputs")) inputs.reset();
    if (named("outputs")) outputs.reset();
    if (named("players")) players.reset();
    std::erase_if(courts, [&](const CZelTenCourtSet& set) {
        return std::find(keys.begin(), keys.end(), CourtKey(set.nCourt, set.field)) != keys.end();
    });
    if (named("homeTeamScore")) {
        homeTeamScore.reset();
        expectedHomeTeamScore.reset();
    }
    if (named("visitorTeamScore")) {
        visitorTeamScore.reset();
        expectedVisitorTeamScore.reset();
    }
}

std::vector<CZelTenCourtSet> WholeCourts(const std::vector<CZelTenDsplyPosition>& records) {
    std::vector<CZelTenCourtSet> sets;
    sets.reserve(records.size() * kNumCourtFields);
    for (std::size_t c = 0; c < records.size(); ++c)
        for (int f = 0; f < kNumCourtFields; ++f) {
            const auto field = static_cast<ECourtField>(f);
            sets.push_back({static_cast<int>(c), field, GetCourtField(records[c], field), {}});
        }
    return sets;
}

bool SameInputs(const std::vector<CZelTenPortInput>& a, const std::vector<CZelTenPortInput>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CZelTenPortInput& x, const CZelTenPortInput& y) {
                          return x.GetSettings() == y.GetSettings() &&
                                 x.GetFirstController() == y.GetFirstController() &&
                                 x.GetLastController() == y.GetLastController() &&
                                 x.GetInputType() == y.GetInputType();
                      });
}

bool SameOutputs(const std::vector<CZelTenPortOutput>& a, const std::vector<CZelTenPortOutput>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CZelTenPortOutput& x, const CZelTenPortOutput& y) {
                          return x.GetSettings() == y.GetSettings() &&
                                 x.GetOutputType() == y.GetOutputType() &&
                                 x.GetTeamTNMCSize() == y.GetTeamTNMCSize() &&
                                 x.GetPlayerTNMCSize() == y.GetPlayerTNMCSize();
                      });
}

bool SamePlayers(const std::vector<CZelTenPlayer>& a, const std::vector<CZelTenPlayer>& b) {
    return a == b;
}

std::vector<CZelTenPortInput> InputsOf(const CZelTenConfiguration& c) {
    std::lock_guard lock(c.GetLock());
    std::vector<CZelTenPortInput> list;
    for (int i = 0; i < c.GetNumInputs(); ++i) list.push_back(c.GetInput(i));
    return list;
}

std::vector<CZelTenPortOutput> OutputsOf(const CZelTenConfiguration& c) {
    std::lock_guard lock(c.GetLock());
    std::vector<CZelTenPortOutput> list;
    for (int i = 0; i < c.GetNumOutputs(); ++i) list.push_back(c.GetOutput(i));
    return list;
}

std::vector<CZelTenPlayer> PlayersOf(const CZelTenConfiguration& c) {
    std::lock_guard lock(c.GetLock());
    std::vector<CZelTenPlayer> list;
    for (int i = 0; i < c.GetNumPlayers(); ++i) list.push_back(c.GetPlayer(i));
    return list;
}

namespace {
// Everything a change can set of the settings, read under one lock.
struct Settings {
    int numDsplyPositions = 0, maxSetScore = 0, controllerType = 0, scoringSystem = 0;
    std::string homeTeamName, visitorTeamName, homeIndicator, visitorIndicator;
    std::vector<CZelTenPortInput> inputs;
    std::vector<CZelTenPortOutput> outputs;
    std::vector<CZelTenPlayer> players;
};
Settings ReadSettings(const CZelTenConfiguration& c) {
    std::lock_guard lock(c.GetLock());
    Settings s;
    s.numDsplyPositions = c.GetNumDsplyPositions();
    s.maxSetScore = c.GetMaxSetScore();
    s.controllerType = c.GetControllerType();
    s.scoringSystem = c.GetScoringSystem();
    s.homeTeamName = c.GetHomeTeamName();
    s.visitorTeamName = c.GetVisitorTeamName();
    s.homeIndicator = c.GetHomeIndicator();
    s.visitorIndicator = c.GetVisitorIndicator();
    s.inputs = InputsOf(c);
    s.outputs = OutputsOf(c);
    s.players = PlayersOf(c);
    return s;
}
template <typename T>
void IfChanged(std::optional<T>& field, const T& before, const T& after) {
    if (!(before == after)) field = after;
}
}  // namespace

CZelTenChange SettingsChange(const CZelTenConfiguration& base, const CZelTenConfiguration& edited) {
    // One lock at a time: a working copy is made from the live configuration under the live
    // lock, so holding both here in the other order could deadlock.
    const Settings a = ReadSettings(base);
    const Settings b = ReadSettings(edited);
    CZelTenChange change;
    IfChanged(change.numDsplyPositions, a.numDsplyPositions, b.numDsplyPositions);
    IfChanged(change.maxSetScore, a.maxSetScore, b.maxSetScore);
    IfChanged(change.controllerType, a.controllerType, b.controllerType);
    IfChanged(change.scoringSystem, a.scoringSystem, b.scoringSystem);
    IfChanged(change.homeTeamName, a.homeTeamName, b.homeTeamName);
    IfChanged(change.visitorTeamName, a.visitorTeamName, b.visitorTeamName);
    IfChanged(change.homeIndicator, a.homeIndicator, b.homeIndicator);
    IfChanged(change.visitorIndicator, a.visitorIndicator, b.visitorIndicator);
    if (!SameInputs(a.inputs, b.inputs)) change.inputs = b.inputs;
    if (!SameOutputs(a.outputs, b.outputs)) change.outputs = b.outputs;
    if (!SamePlayers(a.players, b.players)) change.players = b.players;
    return change;
}
