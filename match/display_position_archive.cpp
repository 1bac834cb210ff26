// The stored form of a display position in the configuration file. It starts with a version word;
// storing writes the newest version, loading reads every older one, and a version this program
// does not know is a read error (its length is unknown). The byte layout is described in
// docs/config-file.md.
#include <string>

#include "match/display_position.h"
#include "platform/archive.h"

void CZelTenDsplyPosition::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteUInt(kVersion);
        StoreFields(ar, StoredFields());
        return;
    }
    const std::uint32_t version = ar.ReadUInt();
    if (version < 1 || version > kVersion)
        throw CArchiveException("unknown display position record version " +
                                std::to_string(version));
    LoadFields(ar, StoredFields(), version);
}
