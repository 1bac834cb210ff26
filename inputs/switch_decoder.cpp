// Switch frames: the pressed switch becomes a controller and a button, the button is applied to
// the display position the controller drives, and every frame that passed its check asks for a
// save, a flash of a changed selection and a refresh of the window (made once per received
// chunk, after the chunk, by the configuration's commit thread).
#include "inputs/court_commands.h"
#include "inputs/dsply_pos_map.h"
#include "inputs/input_types.h"
#include "inputs/switch_frame.h"
#include "inputs/switch_number.h"

namespace {
constexpr int kFlashTeamPage = 6;  // Brenmoor page 2 as the scoreboards flash it

bool CheckSwitchFrame(std::span<const BYTE> frame) {
    return ::DecodeSwitchFrame(frame).has_value();
}

// Under the configuration's lock.
void MoveController(const FrameContext& c, int nOffset, bool bResetPage, int& dp, int& item,
                    BOOL& bFlash) {
    const std::optional<int> controller = ControllerOfOffset(c.input, nOffset);
    if (!controller) return;
    const int next = FindNextDsplyPosition(c.config, *controller, dp);
    if (next == -1) return;
    bFlash = TRUE;
    if (next == dp) return;
    SetDsplyPosOfOffset(c.input, nOffset, next);
    if (dp != -1) c.config.GetDsplyPositionPtr(dp)->SetEnabled(FALSE);
    CZelTenDsplyPosition* p = c.config.GetDsplyPositionPtr(next);
    item = p->GetSelectedItem();
    if (bResetPage) p->SetControllerPage(1);
    p->SetEnabled(TRUE);
    dp = next;
}

void ApplySwitchFrame(std::span<const BYTE> frame, const FrameContext& c) {
    CZelTenConfiguration& config = c.config;
    const CSwitchPress press = SplitSwitchNumber(::DecodeSwitchFrame(frame).value_or(0));
    const int offset = press.nOffset;
    const int button = press.nButton;

    int dp = -1;
    BOOL flash = FALSE;
    int flashValue = 0;
    std::string notice;
    {
        std::lock_guard lock(config.GetLock());
        const bool brenmoor = config.GetControllerType() == kControllerBrenmoor;
        notice = c.sink.ForeignControllerNotice(offset);
        // A controller past the last one is still served through its map entry (files of
        // earlier releases rely on it); one outside the map has no display position here and
        // changes nothing, not even by taking over a display position.
        dp = DsplyPosOfOffset(c.input, config, offset);
        int item = 0;
        int page = 0;
        bool apply = IsMapOffset(c.input, offset);
        if (apply && dp == -1) {
            // Only the button that moves a controller on may attach one that drives nothing.
            item = -2;
            apply = brenmoor ? button == 1 : button == 2;
        } else if (apply) {
            const CZelTenDsplyPosition* p = config.GetDsplyPositionPtr(dp);
            item = p->GetSelectedItem();
            if (brenmoor) page = p->GetControllerPage();
            apply = item != -1;
        }
        if (apply && brenmoor) {
            switch (button) {
                case 1:
                    if (page == 1) {
                        NextSelectedItemBrenmoor(config, dp, item);
                        item = config.GetDsplyPositionPtr(dp)->GetSelectedItem();
                        flash = TRUE;
                    } else {
                        MoveController(c, offset, true, dp, item, flash);
                    }
                    break;
                case 2:
                    config.GetDsplyPositionPtr(dp)->NextControllerPage();
                    flash = TRUE;
                    break;
                case 3:
                    ApplyHomeCommand(config, dp, page, item);
                    break;
                case 4:
                    ApplyVisitorCommand(config, dp, page, item);
                    break;
                default:
                    break;
            }
        } else if (apply) {
            switch (button) {
                case 1:
                    NextSelectedItem(config, dp, item);
                    item = config.GetDsplyPositionPtr(dp)->GetSelectedItem();
                    flash = TRUE;
                    break;
                case 2:
                    MoveController(c, offset, false, dp, item, flash);
                    break;
                case 3:
                    ApplyHomeItem(config, dp, item);
                    break;
                case 4:
                    ApplyVisitorItem(config, dp, item);
                    break;
                default:
                    break;
            }
        }
        if (flash)
            flashValue = brenmoor && config.GetDsplyPositionPtr(dp)->GetControllerPage() == 2
                             ? kFlashTeamPage
                             : item;
    }
    if (!notice.empty()) c.sink.Report(notice);
    // Saved with the rest of the chunk, and the flash signalled only after that save: the
    // scoreboards draw the state on disk, so a flash woken before the save would show the
    // court as it was before this press (or the press, then lose it in a crash).
    c.sink.Applied(flash ? std::optional<FlashSignal>(FlashSignal{dp, flashValue}) : std::nullopt);
}
}  // namespace

InputType SwitchInputType() {
    return {kInputSwitch, static_cast<int>(kSwitchFrameLength), nullptr, &CheckSwitchFrame,
            &ApplySwitchFrame};
}
