// Scaffolding until the workers land: an output never opens.
#include "config/configuration.h"

CZelTenPortOutput::~CZelTenPortOutput() { Close(); }
BOOL CZelTenPortOutput::Open() { return FALSE; }
BOOL CZelTenPortOutput::Close() { return CQxCommPort::Close(); }
BOOL CZelTenPortOutput::AllDriversOff() { return TRUE; }
void CZelTenConfiguration::SignalOutputs(int, int) {}
