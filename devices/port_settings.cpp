/*
 * Saves one port's settings as a version number and then ten values in a fixed order, and loads
 * them by reading in that same order.
 */
#include "devices/port_settings.h"

#include "platform/archive.h"

namespace {
// Raise this when the stored fields or their order change; loading accepts this one value, so data
// saved earlier is then refused.
constexpr std::uint32_t kSettingsVersion = 1;
}

void CQxPortSettings::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteUInt(kSettingsVersion);
        ar.WriteInt(nKind);
        ar.WriteInt(nPort);
        ar.WriteString(strName);
        ar.WriteInt(nBaudRate);
        ar.WriteInt(nDataBits);
        ar.WriteInt(nParity);
        ar.WriteInt(nStopBits);
        ar.WriteInt(nFlowControl);
        ar.WriteInt(bEnableRx);
        ar.WriteInt(bEnableTx);
        return;
    }
    const std::uint32_t version = ar.ReadUInt();
    // A version this program does not know cannot be skipped: its length is unknown.
    if (version != kSettingsVersion) throw CArchiveException("unknown port settings version");
    // Nothing is assigned before the version check, so an unknown version leaves the object as it
    // was.
    nKind = ar.ReadInt();
    nPort = ar.ReadInt();
    strName = ar.ReadString();
    nBaudRate = ar.ReadInt();
    nDataBits = ar.ReadInt();
    nParity = ar.ReadInt();
    nStopBits = ar.ReadInt();
    nFlowControl = ar.ReadInt();
    bEnableRx = ar.ReadInt();
    bEnableTx = ar.ReadInt();
}
