/*
 * Turns operator corrections into undoable commands that touch only the fields they changed. Two
 * CorrectionState copies, or the two configurations around a dialog's commit, are diffed into
 * CorrectionField entries, and a command keeps that list. A step first compares every listed field
 * with its live value under the configuration's lock and reports differences as conflicts; without
 * any, it writes the values, saves, and notifies the engine. A command that also carries settings
 * commits those before it writes its fields. undo() and redo() go through the same path, unless
 * the skip flag says that the work is already done.
 */
#include "ui/correction_command.h"

#include <mutex>
#include <optional>

#include "app/engine.h"
#include "config/config_commit.h"
#include "config/configuration.h"
#include "history/history_record.h"
#include "ui/qt_text.h"

// The lock covers the whole copy, so the courts and the team scores belong to the same moment. The
// mutex is recursive, so a caller that already holds it can call this.
CorrectionState TakeCorrectionState(CZelTenConfiguration& config) {
    CorrectionState s;
    std::lock_guard<std::recursive_mutex> lock(config.GetLock());
    for (int i = 0; i < config.GetNumDsplyPositions(); ++i)
        s.courts.push_back(config.GetDsplyPosition(i));
    s.nHomeTeamScore = config.GetHomeTeamScore();
    s.nVisitorTeamScore = config.GetVisitorTeamScore();
    return s;
}

void DropUnknownVisitors(CorrectionState& state, CZelTenConfiguration& config) {
    for (CZelTenDsplyPosition& dp : state.courts)
        for (int v = 0; v < 2; ++v) {
            const int number = dp.GetVisitorPlayer(v);
            // Number 0 already means no player and is left alone. Without this step, the diff
            // against a state taken after the refresh would record the removed visitor as part of
            // the correction.
            if (number != 0 && config.FindPlayerByNumber(number) < 0) dp.SetVisitorPlayer(v, 0);
        }
}

std::vector<CorrectionField> DiffCorrection(const CorrectionState& before,
                                            const CorrectionState& after) {
    std::vector<CorrectionField> out;
    // Courts that came or went with the number of positions are no field changes.
    const std::size_t n = std::min(before.courts.size(), after.courts.size());
    // A state with 4 courts against one with 6 compares courts 0 to 3 only; the last two produce
    // no entries.
    for (std::size_t c = 0; c < n; ++c)
        for (const CHistoryChange& ch : DiffCourt(before.courts[c], after.courts[c]))
            out.push_back({static_cast<int>(c), ch.field, ch.nBefore, ch.nAfter});
    for (const CHistoryChange& ch : DiffTeamScores(before.nHomeTeamScore, before.nVisitorTeamScore,
                                                   after.nHomeTeamScore, after.nVisitorTeamScore))
        out.push_back({-1, ch.field, ch.nBefore, ch.nAfter});
    return out;
}

QString DescribeField(const CorrectionField& f) {
    static const std::pair<const char*, const char*> kWords[] = {
        {"controller", "controller number"},
        {"enabled", "enabled mark"},
        {"homePlayers[0]", "home player 1"},
        {"homePlayers[1]", "home player 2"},
        {"visitorPlayers[0]", "visitor player 1"},
        {"visitorPlayers[1]", "visitor player 2"},
        {"homeGame", "home game score"},
        {"visitorGame", "visitor game score"},
        {"homeSetScores[0]", "home set 1"},
        {"homeSetScores[1]", "home set 2"},
        {"homeSetScores[2]", "home set 3"},
        {"visitorSetScores[0]", "visitor set 1"},
        {"visitorSetScores[1]", "visitor set 2"},
        {"visitorSetScores[2]", "visitor set 3"},
        {"homeServe", "home serve mark"},
        {"visitorServe", "visitor serve mark"},
        {"homeWinner", "home winner mark"},
        {"visitorWinner", "visitor winner mark"},
        {"matchType", "match type"},
        {"homeTeamScore", "home team score"},
        {"visitorTeamScore", "visitor team score"},
    };
    // A field name without an entry in the table is shown as it is, so a new history field still
    // gets a readable message.
    QString word = ToQt(f.field);
    for (const auto& [field, text] : kWords)
        if (f.field == field) word = text;
    if (f.nCourt < 0) return word;
    // Courts count from 0 inside and from 1 for the operator: court 2 with "homeSetScores[0]"
    // reads "home set 1 of display position 3".
    return QString("%1 of display position %2").arg(word).arg(f.nCourt + 1);
}

std::vector<CorrectionField> DialogCourtFields(const CZelTenConfiguration& before,
                                               const CZelTenConfiguration& after) {
    std::vector<CorrectionField> out;
    // A default record stands for the removed court, so only the fields that differ from a fresh
    // court are kept, with the old value as nBefore and the default as nAfter.
    const CZelTenDsplyPosition blank;
    const int nBefore = before.GetNumDsplyPositions(), nAfter = after.GetNumDsplyPositions();
    for (int c = 0; c < nBefore; ++c) {
        const CZelTenDsplyPosition was = before.GetDsplyPosition(c);
        if (c >= nAfter) {
            // Removed: on undo the court comes back as a default record, then gets these.
            for (const CHistoryChange& ch : DiffCourt(was, blank))
                out.push_back({c, ch.field, ch.nBefore, ch.nAfter});
            continue;
        }
        for (int v = 0; v < 2; ++v) {
            const int number = was.GetVisitorPlayer(v);
            // Only a visitor who was in the player list before the commit and is missing after it
            // counts; a number that was unknown already is not this dialog's change.
            if (number != 0 && before.FindPlayerByNumber(number) >= 0 &&
                after.FindPlayerByNumber(number) < 0)
                out.push_back({c, "visitorPlayers[" + std::to_string(v) + "]", number, 0});
        }
    }
    return out;
}

// Both pointers must be set together: m_settingsBefore alone decides whether a step commits
// settings, and a redo then dereferences m_settingsAfter. Call it before the command goes onto the
// stack.
void CCorrectionCommand::SetSettings(std::shared_ptr<const CZelTenConfiguration> before,
                                     std::shared_ptr<const CZelTenConfiguration> after) {
    m_settingsBefore = std::move(before);
    m_settingsAfter = std::move(after);
}

CCorrectionCommand::CCorrectionCommand(CZelTenEngine& engine, const QString& text,
                                       std::vector<CorrectionField> fields, int nId)
    : QUndoCommand(text), m_engine(engine), m_fields(std::move(fields)), m_nId(nId) {}

namespace {
// Identity is court and field name; the values play no part, which lets an allowed or merged entry
// match after its value has moved on.
bool Same(const CorrectionField& a, const CorrectionField& b) {
    return a.nCourt == b.nCourt && a.field == b.field;
}

// The live value of a field; null when its court is gone.
std::optional<int> LiveValue(CZelTenConfiguration& config, const CorrectionField& f) {
    // A negative court means a team score, and any name other than "homeTeamScore" reads the
    // visitor's.
    if (f.nCourt < 0)
        return f.field == "homeTeamScore" ? config.GetHomeTeamScore()
                                          : config.GetVisitorTeamScore();
    if (f.nCourt >= config.GetNumDsplyPositions()) return std::nullopt;
    return CourtFieldValue(config.GetDsplyPosition(f.nCourt), f.field);
}
}  // namespace

std::vector<CorrectionField> CCorrectionCommand::ApplyUnless(
    bool bUndo, const std::vector<CorrectionField>& allowed) {
    CZelTenConfiguration& config = m_engine.GetConfiguration();
    {
        std::vector<CorrectionField> conflicts;
        std::lock_guard<std::recursive_mutex> lock(config.GetLock());
        for (const CorrectionField& f : m_fields) {
            const std::optional<int> live = LiveValue(config, f);
            // Undo expects to find what the correction left, redo what undo left. For a home game
            // corrected from 3 to 4, an undo expects 4; if the live value is 5, the conflict
            // returned is 5 to 3, the change this step would make. A field whose court is gone
            // cannot conflict.
            const int expected = bUndo ? f.nAfter : f.nBefore;
            if (!live || *live == expected) continue;
            bool ok = false;
            for (const CorrectionField& a : allowed) ok = ok || Same(a, f);
            if (!ok) conflicts.push_back({f.nCourt, f.field, *live, bUndo ? f.nBefore : f.nAfter});
        }
        // Returned before any write, so a refused step leaves the configuration, the ports and the
        // file as they were.
        if (!conflicts.empty()) return conflicts;
        // One step under the lock: no court message comes between the look and the change.
        if (!m_settingsBefore) PutFields(config, bUndo);
    }
    if (!m_settingsBefore) {
        config.SaveToFile();
        m_engine.NotifyChanged((bUndo ? "Undo: " : "Redo: ") + text().toStdString());
        return {};
    }
    // A dialog's settings: committed as its OK does, without the lock (the ports stop and start);
    // the courts it removes or brings back are in place before the fields go back.
    CommitConfiguration(config, bUndo ? *m_settingsBefore : *m_settingsAfter,
                        ECommitPorts::kAllPorts);
    // The commit has reopened the ports, so the line status is routed anew before the fields are
    // written.
    m_engine.RouteLineStatus();
    {
        std::lock_guard<std::recursive_mutex> lock(config.GetLock());
        PutFields(config, bUndo);
    }
    config.SaveToFile();
    m_engine.NotifyChanged((bUndo ? "Undo: " : "Redo: ") + text().toStdString());
    return {};
}

void CCorrectionCommand::PutFields(CZelTenConfiguration& config, bool bUndo) {
    // Set when a controller number or an enabled mark is written, since the inputs' maps are
    // derived from these; plain score changes skip the rebuild.
    bool bMaps = false;
    for (const CorrectionField& f : m_fields) {
        const int value = bUndo ? f.nBefore : f.nAfter;
        if (f.nCourt < 0) {
            if (f.field == "homeTeamScore")
                config.SetHomeTeamScore(value);
            else
                config.SetVisitorTeamScore(value);
            continue;
        }
        // This happens on the redo of a dialog that removed courts: the commit has taken them away
        // before their entries are reached.
        if (f.nCourt >= config.GetNumDsplyPositions()) continue;  // the court is gone
        SetCourtFieldValue(*config.GetDsplyPositionPtr(f.nCourt), f.field, value);
        bMaps = bMaps || f.field == "controller" || f.field == "enabled";
    }
    // The inputs' controller maps follow the enabled positions, as after the editor.
    if (bMaps)
        for (int k = 0; k < config.GetNumInputs(); ++k) config.GetInputPtr(k)->RebuildDsplyPosMap();
}

void CCorrectionCommand::undo() {
    // The flag starts out set and is used up by one call, so the redo that QUndoStack::push makes
    // does not apply a correction a second time.
    if (m_bSkipNext) {
        m_bSkipNext = false;
        return;
    }
    // Passing the command's own fields as allowed means that no conflict can stop a direct undo;
    // the question to the operator is asked by the menu, which calls ApplyUnless itself.
    ApplyUnless(true, m_fields);
}

void CCorrectionCommand::redo() {
    if (m_bSkipNext) {
        m_bSkipNext = false;
        return;
    }
    ApplyUnless(false, m_fields);
}

bool CCorrectionCommand::mergeWith(const QUndoCommand* other) {
    // An id of -1 marks commands that stay separate. The cast below relies on equal ids belonging
    // to this class.
    if (other->id() != m_nId || m_nId == -1) return false;
    const auto* o = static_cast<const CCorrectionCommand*>(other);
    for (const CorrectionField& f : o->m_fields) {
        bool found = false;
        for (CorrectionField& mine : m_fields)
            if (Same(mine, f)) {
                // The first nBefore is kept and the latest nAfter taken: 3 to 4 followed by 4 to 5
                // becomes 3 to 5, undone in one step.
                mine.nAfter = f.nAfter;
                found = true;
            }
        if (!found) m_fields.push_back(f);
    }
    // A later edit from 5 back to 3 leaves 3 to 3, which changes nothing and is dropped.
    std::erase_if(m_fields, [](const CorrectionField& f) { return f.nBefore == f.nAfter; });
    // Back where it started: the stack drops the command.
    setObsolete(m_fields.empty());
    return true;
}
