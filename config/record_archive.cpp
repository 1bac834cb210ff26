// Scaffolding until the file code lands: storing and loading records is refused.
#include "config/configuration.h"
#include "platform/archive.h"

void CZelTenDsplyPosition::Serialize(CArchive&) { throw CArchiveException("not available"); }
void CZelTenPlayer::Serialize(CArchive&) { throw CArchiveException("not available"); }
void CZelTenPortInput::Serialize(CArchive&) { throw CArchiveException("not available"); }
void CZelTenPortOutput::Serialize(CArchive&) { throw CArchiveException("not available"); }
void CZelTenPortOutput::SerializeShort(CArchive&) { throw CArchiveException("not available"); }
void CZelTenConfiguration::Serialize(CArchive&) { throw CArchiveException("not available"); }
BOOL CZelTenConfiguration::LoadFromFile() { return FALSE; }
BOOL CZelTenConfiguration::SaveToFile() { return FALSE; }
