// Stored form of the records of the configuration file: players, inputs and outputs (a display
// position stores itself, match/display_position_archive.cpp). Each record starts with a version
// word of its own (a port record after its port settings); storing always writes the newest
// version, loading reads every older one. A version this program does not know is a read error: its
// length is unknown, so everything after it would be read out of step. The byte layout is described
// in docs/config-file.md.
#include "config/record_archive.h"

#include <string>

#include "config/player.h"
#include "config/port_input.h"
#include "config/port_output.h"
#include "platform/archive.h"

namespace {
constexpr std::uint32_t kPlayerVersion = 1;
constexpr std::uint32_t kInputVersion = 3;
constexpr std::uint32_t kOutputVersion = 5;

[[noreturn]] void UnknownVersion(const char* record, std::uint32_t version) {
    throw CArchiveException(std::string("unknown ") + record + " record version " +
                            std::to_string(version));
}

std::size_t StoredPortPartSize() {
    // The shortest stored port settings: those with an empty name.
    CArchive ar;
    CQxPortSettings settings;
    settings.Serialize(ar);
    return ar.Data().size();
}
}  // namespace

std::size_t MinStoredRecordSize(StoredRecord record) {
    static const std::size_t portPart = StoredPortPartSize();
    switch (record) {
        case StoredRecord::kPlayer:
            return 4 + 4 + 1;  // version, number, empty name
        case StoredRecord::kDsplyPosition:
            return 4 + 2 * 4 + 4 * 2 + 2 * 4;  // version 1 with four empty lists
        case StoredRecord::kInput:
            return portPart + 4 + 2 * 4;  // version 1: the controller range
        case StoredRecord::kOutput:
            return portPart + 4;  // version 3: nothing after the version word
        case StoredRecord::kOutputShort:
            return portPart;
    }
    return 1;
}

void CZelTenPlayer::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteUInt(kPlayerVersion);
        ar.WriteInt(m_nNumber);
        ar.WriteString(m_strName);
        return;
    }
    const std::uint32_t version = ar.ReadUInt();
    if (version != 1) UnknownVersion("player", version);
    m_nNumber = ar.ReadInt();
    m_strName = ar.ReadString();
}

void CZelTenPortInput::Serialize(CArchive& ar) {
    CQxCommPort::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteUInt(kInputVersion);
        ar.WriteInt(m_nFirstController);
        ar.WriteInt(m_nLastController);
        ar.WriteInt(m_nInputType);
        ar.WriteIntList(m_arrDsplyPosMap);
        return;
    }
    const std::uint32_t version = ar.ReadUInt();
    if (version < 1 || version > kInputVersion) UnknownVersion("input", version);
    m_nFirstController = ar.ReadInt();
    m_nLastController = ar.ReadInt();
    if (version == 1) return;
    if (version >= 3) m_nInputType = ar.ReadInt();
    m_arrDsplyPosMap = ar.ReadIntList();
}

void CZelTenPortOutput::Serialize(CArchive& ar) {
    CQxCommPort::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteUInt(kOutputVersion);
        ar.WriteInt(m_nOutputType);
        ar.WriteInt(m_nTeamTNMCSize);
        ar.WriteInt(m_nPlayerTNMCSize);
        return;
    }
    const std::uint32_t version = ar.ReadUInt();
    switch (version) {
        case 1:  // two ints of an early layout, no longer used
            ar.ReadInt();
            ar.ReadInt();
            break;
        case 2:  // one int of an early layout, no longer used
            ar.ReadInt();
            break;
        case 3:
            break;
        case 4:
            m_nOutputType = ar.ReadInt();
            break;
        case 5:
            m_nOutputType = ar.ReadInt();
            m_nTeamTNMCSize = ar.ReadInt();
            m_nPlayerTNMCSize = ar.ReadInt();
            break;
        default:
            UnknownVersion("output", version);
    }
}

void CZelTenPortOutput::SerializeShort(CArchive& ar) { CQxCommPort::Serialize(ar); }
