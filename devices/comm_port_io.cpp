// Line I/O of CQxCommPort. Scaffolding until the line implementation lands: every open fails.
#include "devices/comm_port.h"

class CQxPortLink {};

CQxCommPort::CQxCommPort() = default;

CQxCommPort::CQxCommPort(const CQxCommPort& other)
    : m_settings(other.m_settings), m_writeTimeout(other.m_writeTimeout) {}

CQxCommPort& CQxCommPort::operator=(const CQxCommPort& other) {
    if (this != &other) {
        m_settings = other.m_settings;
        m_writeTimeout = other.m_writeTimeout;
    }
    return *this;
}

CQxCommPort::~CQxCommPort() { CQxCommPort::Close(); }

BOOL CQxCommPort::Open() { return FALSE; }
BOOL CQxCommPort::Close() {
    m_pLink.reset();
    return TRUE;
}
BOOL CQxCommPort::IsOpen() const { return m_pLink != nullptr; }
void CQxCommPort::SetupReadMessaging(CThreadMessageQueue*) {}
int CQxCommPort::Write(const char*, int) { return -1; }
int CQxCommPort::ERTDSendData(int, const unsigned char*, int, int, int, int) { return -1; }
int CQxCommPort::WriteLatest(int, const char*, int) { return -1; }
std::shared_ptr<CQxTrafficMonitor> CQxCommPort::GetMonitor() const { return nullptr; }
void CQxCommPort::ViewMonitor(int) {}
std::uint64_t CQxCommPort::GetDroppedBytes() const { return 0; }
