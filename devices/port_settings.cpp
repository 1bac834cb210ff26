#include "devices/port_settings.h"

#include "platform/archive.h"

namespace {
constexpr std::uint32_t kVersion = NewestFieldVersion<PortSettings>();
}

void PortSettings::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteUInt(kVersion);
        StoreFields(ar, *this);
        return;
    }
    const std::uint32_t version = ar.ReadUInt();
    // A version this program does not know cannot be skipped: its length is unknown.
    if (version < 1 || version > kVersion) throw CArchiveException("unknown port settings version");
    LoadFields(ar, *this, version);
}
