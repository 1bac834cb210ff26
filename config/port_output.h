#pragma once
// An output port: the record the configuration stores (output type, message-centre sizes) and,
// while open, the worker threads that redraw the scoreboards and make a signalled item flash.
#include <atomic>
#include <mutex>

#include "devices/comm_port.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "platform/win_types.h"

class CZelTenConfiguration;
class IZelMdp;

inline constexpr int kOutputRtd = 0;          // through a Norvex controller
inline constexpr int kOutputMdpStandard = 1;  // drivers directly, standard layout
inline constexpr int kOutputMdpBrenmoor = 2;  // drivers directly, Brenmoor outdoor layout
inline constexpr int kOutputMdpZorrin = 3;    // drivers directly, Zorrin layout

class CZelTenPortOutput : public CQxCommPort {
  public:
    CZelTenPortOutput();
    CZelTenPortOutput(const CZelTenPortOutput& other);
    // Copies the settings and the persistent fields; the target's run-time state is untouched.
    CZelTenPortOutput& operator=(const CZelTenPortOutput& other);
    ~CZelTenPortOutput() override;

    // Port settings, then version word 5 and the fields; loading accepts versions 1 to 5.
    void Serialize(CArchive& ar) override;
    // Port settings only: the outputs of a version-2 file.
    void SerializeShort(CArchive& ar);

    int GetOutputType() const { return m_nOutputType; }
    BOOL SetOutputType(const int& v) {
        m_nOutputType = v;
        return TRUE;
    }
    int GetTeamTNMCSize() const { return m_nTeamTNMCSize; }
    BOOL SetTeamTNMCSize(const int& v) {
        m_nTeamTNMCSize = v;
        return TRUE;
    }
    int GetPlayerTNMCSize() const { return m_nPlayerTNMCSize; }
    BOOL SetPlayerTNMCSize(const int& v) {
        m_nPlayerTNMCSize = v;
        return TRUE;
    }

    BOOL AllDriversOff();

    // --- Running output --------------------------------------------------------------------
    // Set by the configuration before Open (a running output's threads read it, so setting the
    // same one again writes nothing).
    void SetLiveConfiguration(CZelTenConfiguration* pConfig) {
        if (m_pConfig != pConfig) m_pConfig = pConfig;
    }
    BOOL Open() override;
    BOOL Close() override;
    // TRUE between a successful Open and Close (a direct output's line belongs to the driver
    // library, so IsOpen() does not tell).
    BOOL IsRunning() const { return m_bOpen; }
    // TRUE while the line of a running output is up. A running output whose line was not there
    // at Open (SetKeepTrying) waits for it; GetLastOpenError says why.
    BOOL IsLineUp() const { return m_bLineUp.load() ? TRUE : FALSE; }
    void UpdateScoreboard(BOOL bFlashPhase);
    BOOL Signal(int nDsplyPosition, int nFlashItem);

  private:
    // What Open opened, so that Close (and the destructor of a closed copy) releases exactly
    // that and never a connection that another record of the same port number holds.
    enum class EOpened { kNothing, kLine, kDriverConnection };

    BOOL OpenDriverConnection(int nPort);
    // Declares the drivers of the layout and, for the standard layout, sets the clock.
    bool DeclareDrivers(IZelMdp& lib, int nPort);
    // From the line's I/O thread: a restored line is declared again (direct layouts) and drawn
    // in full at once by the worker.
    void LineChanged(bool bUp);
    void StopThreads();
    void OutputWorkerThread();
    void SlowRefreshThread();
    // TRUE when the stop event ended the loop.
    BOOL FlashLoop();
    BOOL AllFlashItemsClear() const;
    void RtdPass(BOOL bFlashPhase);
    void StandardMdpPass(BOOL bFlashPhase);
    void OutdoorMdpPass(BOOL bFlashPhase);

    // Persistent.
    int m_nOutputType = kOutputRtd;
    int m_nTeamTNMCSize = 0;
    int m_nPlayerTNMCSize = 0;

    // Run-time, never copied or stored.
    CZelTenConfiguration* m_pConfig = nullptr;
    CWorkerThread m_workerThread;
    CEvent m_evStop;
    CEvent m_evFlash;
    CEvent m_evRestored;                       // the line came back: draw at once
    std::atomic<bool> m_bDeclareAgain{false};  // the next pass declares the drivers first
    std::atomic<bool> m_bLineUp{false};
    CWorkerThread m_refreshThread;
    CEvent m_evRefreshStop;
    std::recursive_mutex m_csUpdate;
    // Fixed by Open for the whole run, so that the threads never read the persistent fields that
    // an assignment to the live record may be writing.
    EOpened m_eOpened = EOpened::kNothing;
    bool m_bOpen = false;  // between a successful Open and Close
    int m_nRunType = kOutputRtd;
    int m_nRunPort = 0;
    int m_nRunKind = 0;
    int m_nRunTeamTNMCSize = 0;
    int m_nRunPlayerTNMCSize = 0;
};
