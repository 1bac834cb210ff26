// The stored form of a display position in the configuration file. It starts with a version word;
// storing writes the newest version, loading reads every older one, and a version this program
// does not know is a read error (its length is unknown). The byte layout is described in
// docs/config-file.md.
#include <string>

#include "match/display_position.h"
#include "platform/archive.h"

namespace {
constexpr std::uint32_t kDsplyPositionVersion = 7;
}  // namespace

void CZelTenDsplyPosition::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteUInt(kDsplyPositionVersion);
        ar.WriteInt(m_nController);
        ar.WriteInt(m_bEnabled);
        ar.WriteIntList(m_arrHomePlayers);
        ar.WriteIntList(m_arrVisitorPlayers);
        ar.WriteIntList(m_arrHomeSetScores);
        ar.WriteIntList(m_arrVisitorSetScores);
        ar.WriteInt(m_bHomeWinner);
        ar.WriteInt(m_bVisitorWinner);
        ar.WriteInt(m_nSelectedItem);
        ar.WriteInt(m_nFlashItem);
        ar.WriteInt(m_nFlashCount);
        ar.WriteInt(m_nMatchType);
        ar.WriteInt(m_nHomeGame);
        ar.WriteInt(m_nVisitorGame);
        ar.WriteInt(m_nControllerPage);
        ar.WriteInt(m_bHomeServe);
        ar.WriteInt(m_bVisitorServe);
        return;
    }
    // Each version holds the items of the one before it, except that version 2 lacks the
    // selected item that version 3 added in front of the flash fields.
    const std::uint32_t version = ar.ReadUInt();
    if (version < 1 || version > kDsplyPositionVersion)
        throw CArchiveException("unknown display position record version " +
                                std::to_string(version));
    m_nController = ar.ReadInt();
    m_bEnabled = ar.ReadInt();
    m_arrHomePlayers = ar.ReadIntList();
    m_arrVisitorPlayers = ar.ReadIntList();
    m_arrHomeSetScores = ar.ReadIntList();
    m_arrVisitorSetScores = ar.ReadIntList();
    m_bHomeWinner = ar.ReadInt();
    m_bVisitorWinner = ar.ReadInt();
    if (version == 1) return;
    if (version >= 3) m_nSelectedItem = ar.ReadInt();
    m_nFlashItem = ar.ReadInt();
    m_nFlashCount = ar.ReadInt();
    if (version <= 3) return;
    m_nMatchType = ar.ReadInt();
    if (version == 4) return;
    m_nHomeGame = ar.ReadInt();
    m_nVisitorGame = ar.ReadInt();
    if (version == 5) return;
    m_nControllerPage = ar.ReadInt();
    if (version == 6) return;
    m_bHomeServe = ar.ReadInt();
    m_bVisitorServe = ar.ReadInt();
}
