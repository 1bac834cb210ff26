// Scaffolding until the reader lands: an input never opens.
#include "config/configuration.h"

CZelTenPortInput::~CZelTenPortInput() { Close(); }
BOOL CZelTenPortInput::Open() { return FALSE; }
BOOL CZelTenPortInput::Close() { return CQxCommPort::Close(); }
