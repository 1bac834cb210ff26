#pragma once
// How an operator's edited copy of the configuration becomes the live one: the dialogs' OK and
// `zeltennis-cfg apply` both end here. The court controllers keep scoring while a dialog is open,
// so the live match state is taken from the live configuration at the moment of the commit, never
// from the copy made when the dialog opened.
#include "config/configuration.h"

// Which running ports the commit stops (and afterwards opens again).
enum class ECommitPorts {
    kInputsAndRtdOutputs,  // General Options, Inputs, Players: the direct outputs keep running
    kAllPorts,             // Outputs: the direct outputs too
};

// The live configuration takes over everything of the copy except the live match state: the
// display-position records and both team scores stay as the live configuration holds them, and
// only their number follows the copy (records past the new number go from the end, missing ones
// are appended as default records). An input whose port and first controller are unchanged keeps
// its live controller map too (which court each controller drives now: a controller may have
// moved on while the dialog was open). The caller has stopped the inputs.
void TakeOverKeepingMatchState(CZelTenConfiguration& live, const CZelTenConfiguration& copy);

// The whole commit, in this order: close the ports `ports` names, take the copy over (above),
// save the file, open every port. Returns what the save returned (the file code has reported a
// failure itself).
BOOL CommitConfiguration(CZelTenConfiguration& live, const CZelTenConfiguration& copy,
                         ECommitPorts ports);
