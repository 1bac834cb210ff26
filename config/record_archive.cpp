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
[[noreturn]] void UnknownVersion(const char* record, std::uint32_t version) {
    throw CArchiveException(std::string("unknown ") + record + " record version " +
                            std::to_string(version));
}

std::size_t StoredPortPartSize() {
    // The shortest stored port settings: those with an empty name.
    CArchive ar;
    PortSettings settings;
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
        ar.WriteUInt(kVersion);
        StoreFields(ar, StoredFields());
        return;
    }
    const std::uint32_t version = ar.ReadUInt();
    if (version < 1 || version > kVersion) UnknownVersion("player", version);
    LoadFields(ar, StoredFields(), version);
}

void CZelTenPortInput::Serialize(CArchive& ar) {
    CQxCommPort::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteUInt(kVersion);
        StoreFields(ar, StoredFields());
        return;
    }
    const std::uint32_t version = ar.ReadUInt();
    if (version < 1 || version > kVersion) UnknownVersion("input", version);
    LoadFields(ar, StoredFields(), version);
}

void CZelTenPortOutput::Serialize(CArchive& ar) {
    CQxCommPort::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteUInt(kVersion);
        StoreFields(ar, StoredFields());
        return;
    }
    const std::uint32_t version = ar.ReadUInt();
    if (version < 1 || version > kVersion) UnknownVersion("output", version);
    // Versions 1 and 2 held ints of an early layout, no longer used (two and one).
    for (std::uint32_t skip = version == 1 ? 2 : version == 2 ? 1 : 0; skip > 0; --skip)
        ar.ReadInt();
    LoadFields(ar, StoredFields(), version);
}

void CZelTenPortOutput::SerializeShort(CArchive& ar) { CQxCommPort::Serialize(ar); }
