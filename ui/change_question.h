#pragma once
// The operator's side of a change made while the venue ran on: a dialog that was open while
// another change came (`zeltennis-cfg apply`, say) hands its change to the change service, and
// when the newer change set some of the same fields, the operator is asked which to keep. The
// change is never merged over a newer one unasked.
#include <QString>

#include "changes/change_service.h"

class QWidget;

inline constexpr char kMsgChangedMeanwhile[] =
    "The configuration was changed by %1 while this dialog was open: %2.\n\nKeep what you set "
    "here? Yes keeps your setting, No keeps the newer one.";

// Submits the change; as long as the answer is that newer changes set some of its fields, asks
// (No, keeping the newer ones, the default) and submits again as answered. Returns the last
// answer of the service.
ChangeResult SubmitAsking(QWidget* parent, ChangeService& changes, VenueChange change,
                          ChangeService::Settled settled = {});
