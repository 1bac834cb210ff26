// Switch frames: the pressed switch becomes a controller and a button, the button is applied to
// the display position the controller drives, and every frame that passed its check asks for a
// save, a flash of a changed selection and a refresh of the window (made once per received
// chunk, after the chunk, by the configuration's commit thread).
#include "config/configuration.h"
#include "inputs/switch_frame.h"
#include "inputs/switch_number.h"

namespace {
constexpr int kFlashTeamPage = 6;  // Brenmoor page 2 as the scoreboards flash it
}

BOOL CZelTenPortInput::CheckSwitchFrame() {
    return ::DecodeSwitchFrame(m_arrReceive).has_value() ? TRUE : FALSE;
}

void CZelTenPortInput::MoveController(int nOffset, BOOL bResetPage, int& dp, int& item,
                                      BOOL& bFlash) {
    const std::optional<int> controller = ControllerAt(nOffset);
    if (!controller) return;
    const int next = FindNextDsplyPosition(*controller, dp);
    if (next == -1) return;
    bFlash = TRUE;
    if (next == dp) return;
    SetDsplyPosForController(nOffset, next);
    if (dp != -1) m_pConfig->GetDsplyPositionPtr(dp)->SetEnabled(FALSE);
    CZelTenDsplyPosition* p = m_pConfig->GetDsplyPositionPtr(next);
    item = p->GetSelectedItem();
    if (bResetPage) p->SetControllerPage(1);
    p->SetEnabled(TRUE);
    dp = next;
}

void CZelTenPortInput::DecodeSwitchFrame() {
    if (m_pConfig == nullptr) return;
    const CSwitchPress press = SplitSwitchNumber(::DecodeSwitchFrame(m_arrReceive).value_or(0));
    const int offset = press.nOffset;
    const int button = press.nButton;

    int dp = -1;
    BOOL flash = FALSE;
    int flashValue = 0;
    std::string notice;
    {
        std::lock_guard lock(m_pConfig->GetLock());
        const bool brenmoor = m_pConfig->GetControllerType() == kControllerBrenmoor;
        notice = ForeignControllerNotice(offset);
        // A controller past the last one is still served through its map entry (files of
        // earlier releases rely on it); one outside the map has no display position here and
        // changes nothing, not even by taking over a display position.
        dp = DsplyPosOfOffset(offset);
        int item = 0;
        int page = 0;
        bool apply = IsMapOffset(offset);
        if (apply && dp == -1) {
            // Only the button that moves a controller on may attach one that drives nothing.
            item = -2;
            apply = brenmoor ? button == 1 : button == 2;
        } else if (apply) {
            const CZelTenDsplyPosition* p = m_pConfig->GetDsplyPositionPtr(dp);
            item = p->GetSelectedItem();
            if (brenmoor) page = p->GetControllerPage();
            apply = item != -1;
        }
        if (apply && brenmoor) {
            switch (button) {
                case 1:
                    if (page == 1) {
                        NextSelectedItemBrenmoor(dp, item);
                        item = m_pConfig->GetDsplyPositionPtr(dp)->GetSelectedItem();
                        flash = TRUE;
                    } else {
                        MoveController(offset, TRUE, dp, item, flash);
                    }
                    break;
                case 2:
                    m_pConfig->GetDsplyPositionPtr(dp)->NextControllerPage();
                    flash = TRUE;
                    break;
                case 3:
                    ApplyHomeCommand(dp, page, item);
                    break;
                case 4:
                    ApplyVisitorCommand(dp, page, item);
                    break;
                default:
                    break;
            }
        } else if (apply) {
            switch (button) {
                case 1:
                    NextSelectedItem(dp, item);
                    item = m_pConfig->GetDsplyPositionPtr(dp)->GetSelectedItem();
                    flash = TRUE;
                    break;
                case 2:
                    MoveController(offset, FALSE, dp, item, flash);
                    break;
                case 3:
                    ApplyHomeItem(dp, item);
                    break;
                case 4:
                    ApplyVisitorItem(dp, item);
                    break;
                default:
                    break;
            }
        }
        if (flash)
            flashValue = brenmoor && m_pConfig->GetDsplyPositionPtr(dp)->GetControllerPage() == 2
                             ? kFlashTeamPage
                             : item;
    }
    if (!notice.empty()) ReportStatus(notice);
    // Saved with the rest of the chunk, and the flash signalled only after that save: the
    // scoreboards draw the state on disk, so a flash woken before the save would show the
    // court as it was before this press (or the press, then lose it in a crash).
    NoteApplied(flash ? std::optional<CZelTenFlash>(CZelTenFlash{dp, flashValue}) : std::nullopt);
}
