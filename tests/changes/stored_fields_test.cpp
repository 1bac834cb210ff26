// Every declared field of every stored record, one at a time, set away from its default through
// its declaration: copies, the defaults, the file, the JSON form, the check, a change's take-over
// and the history each carry it or see it. A user that drops a field (a branch for one type of
// field, a record list with a form of its own, a special case of the take-over) fails here for
// that field by name; a member without its declaration does not compile (DeclaresEveryMember).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "changes/change_service.h"
#include "config/config_check.h"
#include "config/config_file.h"
#include "config/configuration.h"
#include "history/history_record.h"
#include "match/court_fields.h"
#include "ports/port_supervisor.h"
#include "tools/cfg/config_json.h"

namespace {
using Config = CZelTenConfiguration::Stored;

// A value other than v, of its type.
int Other(int v) { return v + 1; }
std::string Other(const std::string& v) { return v + "x"; }
std::vector<std::int32_t> Other(std::vector<std::int32_t> v) {
    for (std::int32_t& e : v) e += 2;
    v.push_back(4);
    return v;
}

// Two values of a field alike; port records by their settings and fields.
template <typename T>
bool Same(const T& a, const T& b) {
    return a == b;
}
template <typename R>
bool Same(const std::vector<std::unique_ptr<R>>& a, const std::vector<std::unique_ptr<R>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i]->GetSettings() == b[i]->GetSettings()) ||
            !(a[i]->StoredFields() == b[i]->StoredFields()))
            return false;
    return true;
}

// A venue with one record in each list: an input, an output, a player, a display position.
void OneOfEach(CZelTenConfiguration& c) {
    c.SetInput(-1, CZelTenPortInput());
    c.SetOutput(-1, CZelTenPortOutput());
    c.InsertPlayer(-1, CZelTenPlayer(1, "Ann"));
    c.AddDsplyPosition();
    c.SetNumDsplyPositions(1);
}

// Where a record of the venue is, to read and set its stored fields as a whole.
template <typename S>
struct Place {
    std::string path;  // as the JSON form and the check name it
    S (*get)(CZelTenConfiguration&);
    void (*set)(CZelTenConfiguration&, const S&);
};

const Place<CZelTenPortInput::Stored> kInput{
    "inputs[0]", [](CZelTenConfiguration& c) { return c.GetInputPtr(0)->StoredFields(); },
    [](CZelTenConfiguration& c, const CZelTenPortInput::Stored& s) {
        c.GetInputPtr(0)->StoredFields() = s;
    }};
const Place<CZelTenPortOutput::Stored> kOutput{
    "outputs[0]", [](CZelTenConfiguration& c) { return c.GetOutputPtr(0)->StoredFields(); },
    [](CZelTenConfiguration& c, const CZelTenPortOutput::Stored& s) {
        c.GetOutputPtr(0)->StoredFields() = s;
    }};
const Place<CZelTenPlayer::Stored> kPlayer{
    "players[0]",
    [](CZelTenConfiguration& c) { return c.StoredFields().m_arrPlayers[0].StoredFields(); },
    [](CZelTenConfiguration& c, const CZelTenPlayer::Stored& s) {
        c.StoredFields().m_arrPlayers[0].StoredFields() = s;
    }};
const Place<CZelTenDsplyPosition::Stored> kDsplyPosition{
    "dsplyPositions[0]",
    [](CZelTenConfiguration& c) { return c.GetDsplyPositionPtr(0)->StoredFields(); },
    [](CZelTenConfiguration& c, const CZelTenDsplyPosition::Stored& s) {
        c.GetDsplyPositionPtr(0)->StoredFields() = s;
    }};
const Place<PortSettings> kInputPort{
    "inputs[0].port", [](CZelTenConfiguration& c) { return c.GetInputPtr(0)->GetSettings(); },
    [](CZelTenConfiguration& c, const PortSettings& s) { c.GetInputPtr(0)->SetSettings(s); }};
const Place<PortSettings> kOutputPort{
    "outputs[0].port", [](CZelTenConfiguration& c) { return c.GetOutputPtr(0)->GetSettings(); },
    [](CZelTenConfiguration& c, const PortSettings& s) { c.GetOutputPtr(0)->SetSettings(s); }};

// fn(field, path, place) for every field of every record of the venue.
template <typename Fn>
void ForEveryRecordField(Fn&& fn) {
    auto each = [&](const auto& place) {
        using S = std::decay_t<decltype(place.get(std::declval<CZelTenConfiguration&>()))>;
        ForEachField<S>([&](const auto& d) { fn(d, place.path + "." + d.pszName, place); });
    };
    each(kInput);
    each(kOutput);
    each(kPlayer);
    each(kDsplyPosition);
    each(kInputPort);
    each(kOutputPort);
}

// The venue with that field of that record set to another value.
template <typename D, typename P>
void ChangeField(CZelTenConfiguration& c, const D& d, const P& place) {
    auto s = place.get(c);
    d.Of(s) = Other(d.Of(s));
    place.set(c, s);
}

// The same for a field of the configuration itself: a list gets one record more.
void ChangeList(std::vector<std::unique_ptr<CZelTenPortInput>>& v) {
    v.push_back(std::make_unique<CZelTenPortInput>());
}
void ChangeList(std::vector<std::unique_ptr<CZelTenPortOutput>>& v) {
    v.push_back(std::make_unique<CZelTenPortOutput>());
}
void ChangeList(std::vector<CZelTenPlayer>& v) { v.emplace_back(7, "Zed"); }
void ChangeList(std::vector<CZelTenDsplyPosition>& v) { v.emplace_back(); }
template <typename D>
void ChangeOwnField(CZelTenConfiguration& c, const D& d) {
    Config& s = c.StoredFields();
    if constexpr (kIsRecordList<FieldTypeOf<D>>)
        ChangeList(d.Of(s));
    else
        d.Of(s) = Other(d.Of(s));
    // The list of display positions holds as many records as its count says.
    if (d.Has(kFieldCount))
        s.m_arrDsplyPositions.resize(static_cast<std::size_t>(s.m_nNumDsplyPositions));
    if constexpr (std::is_same_v<FieldTypeOf<D>, std::vector<CZelTenDsplyPosition>>)
        s.m_nNumDsplyPositions = static_cast<int>(s.m_arrDsplyPositions.size());
}

CZelTenConfiguration FromFile(CZelTenConfiguration& c) {
    CZelTenConfiguration read;
    EXPECT_EQ(DecodeConfigurationFile(EncodeConfigurationFile(c), read).status,
              ConfigDecodeStatus::kLoaded);
    return read;
}

CZelTenConfiguration FromJson(const CZelTenConfiguration& c) {
    CZelTenConfiguration read;
    const nlohmann::json text = nlohmann::json::parse(ConfigurationToJson(c).dump());
    EXPECT_EQ(ReadConfigurationJson(text, read), std::vector<ConfigFinding>{});
    return read;
}
}  // namespace

TEST(StoredFields, AStructWithAMemberItsTableLacksIsRefused) {
    struct Listed {
        int a = 0;
        std::string b;
        static constexpr auto Fields() {
            return std::tuple{StoredField("a", "a", &Listed::a), StoredField("b", "b", &Listed::b)};
        }
    };
    struct Forgotten {
        int a = 0;
        std::string b;
        int c = 0;  // no entry
        static constexpr auto Fields() {
            return std::tuple{StoredField("a", "a", &Forgotten::a),
                              StoredField("b", "b", &Forgotten::b)};
        }
    };
    struct Twice {
        int a = 0;
        int c = 0;
        static constexpr auto Fields() {
            return std::tuple{StoredField("a", "a", &Twice::a), StoredField("c", "c", &Twice::a)};
        }
    };
    EXPECT_TRUE(DeclaresEveryMember<Listed>());
    EXPECT_FALSE(DeclaresEveryMember<Forgotten>());
    EXPECT_FALSE(DeclaresEveryMember<Twice>());
}

TEST(StoredFields, EveryFieldIsCopiedAssignedAndHasItsDefault) {
    ForEveryRecordField([](const auto& d, const std::string& path, const auto& place) {
        SCOPED_TRACE(path);
        CZelTenConfiguration venue;
        OneOfEach(venue);
        const auto before = place.get(venue);
        ChangeField(venue, d, place);
        const auto changed = d.Of(place.get(venue));
        ASSERT_FALSE(Same(changed, d.Of(before)));
        CZelTenConfiguration copy(venue);
        EXPECT_TRUE(Same(d.Of(place.get(copy)), changed));
        CZelTenConfiguration assigned;
        OneOfEach(assigned);
        assigned = venue;
        EXPECT_TRUE(Same(d.Of(place.get(assigned)), changed));
        // A display position cleared holds the default again.
        using S = std::decay_t<decltype(before)>;
        if constexpr (std::is_same_v<S, CZelTenDsplyPosition::Stored>) {
            CZelTenDsplyPosition dp;
            dp.StoredFields() = place.get(venue);
            dp.SetDefaults();
            EXPECT_TRUE(Same(d.Of(dp.StoredFields()), d.Of(S{})));
        }
    });
    ForEachField<Config>([](const auto& d) {
        SCOPED_TRACE(d.pszName);
        CZelTenConfiguration venue;
        OneOfEach(venue);
        ChangeOwnField(venue, d);
        CZelTenConfiguration copy(venue);
        EXPECT_TRUE(Same(d.Of(copy.StoredFields()), d.Of(venue.StoredFields())));
        CZelTenConfiguration assigned;
        assigned = venue;
        EXPECT_TRUE(Same(d.Of(assigned.StoredFields()), d.Of(venue.StoredFields())));
        assigned.SetDefaults();
        EXPECT_TRUE(Same(d.Of(assigned.StoredFields()), d.Of(Config{})));
        EXPECT_FALSE(Same(d.Of(venue.StoredFields()), d.Of(Config{})));
    });
}

TEST(StoredFields, EveryFieldSurvivesTheFileAndTheJsonForm) {
    ForEveryRecordField([](const auto& d, const std::string& path, const auto& place) {
        SCOPED_TRACE(path);
        CZelTenConfiguration venue;
        OneOfEach(venue);
        ChangeField(venue, d, place);
        const auto changed = d.Of(place.get(venue));
        CZelTenConfiguration file = FromFile(venue);
        EXPECT_TRUE(Same(d.Of(place.get(file)), changed)) << "file";
        CZelTenConfiguration json = FromJson(venue);
        EXPECT_TRUE(Same(d.Of(place.get(json)), changed)) << "JSON";
    });
    ForEachField<Config>([](const auto& d) {
        SCOPED_TRACE(d.pszName);
        CZelTenConfiguration venue;
        OneOfEach(venue);
        ChangeOwnField(venue, d);
        CZelTenConfiguration file = FromFile(venue);
        EXPECT_TRUE(Same(d.Of(file.StoredFields()), d.Of(venue.StoredFields()))) << "file";
        CZelTenConfiguration json = FromJson(venue);
        EXPECT_TRUE(Same(d.Of(json.StoredFields()), d.Of(venue.StoredFields()))) << "JSON";
    });
}

// What the check can say of a field, it says under the field's name: its declared limit, and
// the limits of its form (a text with a control character, a number list too long).
TEST(StoredFields, TheCheckSeesEveryFieldUnderItsName) {
    auto findingsAt = [](const CZelTenConfiguration& c, const std::string& path) {
        int n = 0;
        for (const ConfigFinding& f : CheckConfiguration(c)) n += f.strField == path;
        return n;
    };
    auto outside = [](const auto& d, auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, int>) {
            if (d.limit.eKind == CFieldLimit::EKind::kRange) value = d.limit.nHi + 1;
            if (d.limit.eKind == CFieldLimit::EKind::kTable) value = d.limit.nHi;
            return d.limit.eKind != CFieldLimit::EKind::kNone;
        } else if constexpr (std::is_same_v<T, std::string>) {
            value = "a\tb";  // every text refuses a control character
            return true;
        } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
            value.assign(kMaxNumberListEntries + 1, 0);
            return true;
        }
        return false;
    };
    int seen = 0;
    // mutate(venue) puts the field outside what the check takes; false for a field the check
    // has nothing to say of.
    auto check = [&](const std::string& path, auto mutate) {
        SCOPED_TRACE(path);
        CZelTenConfiguration venue;
        OneOfEach(venue);
        // The line settings count on a serial device; a device of its own each.
        PortSettings serial;
        serial.nKind = kPortSerial;
        serial.nPort = 1;
        serial.strName = "/dev/ttyUSB0";
        venue.GetInputPtr(0)->SetSettings(serial);
        serial.nPort = 2;
        serial.strName = "/dev/ttyUSB1";
        venue.GetOutputPtr(0)->SetSettings(serial);
        const int before = findingsAt(venue, path);
        if (!mutate(venue)) return;
        EXPECT_GT(findingsAt(venue, path), before);
        ++seen;
    };
    ForEveryRecordField([&](const auto& d, const std::string& path, const auto& place) {
        check(path, [&](CZelTenConfiguration& c) {
            auto s = place.get(c);
            if (!outside(d, d.Of(s))) return false;
            place.set(c, s);
            return true;
        });
    });
    ForEachField<Config>([&](const auto& d) {
        if constexpr (!kIsRecordList<FieldTypeOf<decltype(d)>>)
            check(d.pszName,
                  [&](CZelTenConfiguration& c) { return outside(d, d.Of(c.StoredFields())); });
    });
    // Not vacuous: the fields with a limit or a form the check knows.
    EXPECT_GE(seen, 25);
}

namespace {
class StoredFieldsTakeOver : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("zelten-fields-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_live.SetDataDirectory(m_dir);
        m_live.SetErrorSink([](const std::string&) {});
        m_ports.SetMessageSink([](const std::string&) {});
    }
    void TearDown() override {
        m_ports.CloseAll();
        std::filesystem::remove_all(m_dir);
    }
    // A dialog's OK (or apply): the edited copy against the copy it opened with.
    ChangeResult TakeOver(const CZelTenConfiguration& opened, const CZelTenConfiguration& edited,
                          VenueChange* pChange) {
        *pChange = SettingsChange(opened, edited);
        pChange->strSource = "General Options";
        ChangeResult r = m_changes.Submit(*pChange);
        m_ports.WaitUntilSettled();
        m_live.WaitForCommits();
        return r;
    }

    std::filesystem::path m_dir;
    CZelTenConfiguration m_live;
    PortSupervisor m_ports{m_live};
    ChangeService m_changes{m_live, m_ports};
};
}  // namespace

// Every field a dialog or a file hands over reaches the live configuration; the match state and
// a running input's controller map stay the live ones.
TEST_F(StoredFieldsTakeOver, EverySettingOfAWorkingCopyReachesTheLiveConfiguration) {
    OneOfEach(m_live);
    ForEveryRecordField([&](const auto& d, const std::string& path, const auto& place) {
        if (path.rfind("dsplyPositions", 0) == 0) return;  // court fields: below
        SCOPED_TRACE(path);
        CZelTenConfiguration opened(m_live);
        CZelTenConfiguration edited(opened);
        ChangeField(edited, d, place);
        VenueChange change;
        TakeOver(opened, edited, &change);
        const bool live = d.Has(kFieldLiveState);
        const std::string list = path.substr(0, path.find('['));
        EXPECT_EQ(change.settings.Keys(),
                  live ? std::vector<std::string>{} : std::vector<std::string>{list});
        const auto now = d.Of(place.get(m_live));
        EXPECT_EQ(Same(now, d.Of(place.get(edited))), !live);
        // Back, for the next field.
        TakeOver(CZelTenConfiguration(m_live), opened, &change);
        EXPECT_TRUE(Same(d.Of(place.get(m_live)), d.Of(place.get(opened))));
    });
    ForEachField<Config>([&](const auto& d) {
        if constexpr (!std::is_same_v<FieldTypeOf<decltype(d)>,
                                      std::vector<CZelTenDsplyPosition>>) {
            SCOPED_TRACE(d.pszName);
            CZelTenConfiguration opened(m_live);
            CZelTenConfiguration edited(opened);
            ChangeOwnField(edited, d);
            VenueChange change;
            TakeOver(opened, edited, &change);
            const bool setting = !d.Has(kFieldMatchState);
            EXPECT_EQ(change.settings.Keys(),
                      setting ? std::vector<std::string>{d.pszName} : std::vector<std::string>{});
            EXPECT_EQ(Same(d.Of(m_live.StoredFields()), d.Of(edited.StoredFields())), setting);
            TakeOver(CZelTenConfiguration(m_live), opened, &change);
            EXPECT_TRUE(Same(d.Of(m_live.StoredFields()), d.Of(opened.StoredFields())));
        }
    });
}

// Every field of a display position is a court field a change sets and the history follows,
// but the run state, which the history leaves out.
TEST_F(StoredFieldsTakeOver, EveryCourtFieldIsSetByAChangeAndFollowedByTheHistory) {
    OneOfEach(m_live);
    int fields = 0;
    ForEachField<CZelTenDsplyPosition::Stored>([&](const auto& d) {
        const int entries = std::is_same_v<FieldTypeOf<decltype(d)>, int> ? 1 : d.nEntries;
        ASSERT_GT(entries, 0) << d.pszName;
        for (int e = 0; e < entries; ++e) {
            const std::string name = entries == 1 && d.nEntries == 0
                                         ? std::string(d.pszName)
                                         : std::string(d.pszName) + "[" + std::to_string(e) + "]";
            SCOPED_TRACE(name);
            ECourtField field;
            ASSERT_TRUE(CourtFieldByName(name, &field));
            ++fields;
            const CZelTenDsplyPosition before = m_live.GetDsplyPosition(0);
            const int value = Other(GetCourtField(before, field)) + 1;  // not 0 or -1 either
            VenueChange change;
            change.strSource = "Display Position editor";
            change.courts = {{0, field, value, {}}};
            ASSERT_EQ(m_changes.Submit(change).outcome, ChangeResult::EOutcome::kApplied);
            m_live.WaitForCommits();
            const CZelTenDsplyPosition after = m_live.GetDsplyPosition(0);
            EXPECT_EQ(GetCourtField(after, field), value);
            const std::vector<CHistoryChange> diff = DiffCourt(before, after);
            if (d.Has(kFieldRunState)) {
                EXPECT_TRUE(diff.empty());
            } else {
                ASSERT_EQ(diff.size(), 1u);
                EXPECT_EQ(diff[0].field, name);
                EXPECT_EQ(CourtFieldValue(after, name), diff[0].nAfter);
            }
        }
    });
    EXPECT_EQ(fields, kNumCourtFields);
}
