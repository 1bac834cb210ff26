#pragma once
// What the buttons of a switch controller do to a display position (dp, a valid index of the
// live configuration). Each takes the configuration's lock itself (it may be held already).
#include "config/configuration.h"

void NextSelectedItem(CZelTenConfiguration& config, int dp, int item);
void NextSelectedItemBrenmoor(CZelTenConfiguration& config, int dp, int item);
void ApplyHomeItem(CZelTenConfiguration& config, int dp, int item);
void ApplyVisitorItem(CZelTenConfiguration& config, int dp, int item);
void ApplyHomeCommand(CZelTenConfiguration& config, int dp, int page, int item);
void ApplyVisitorCommand(CZelTenConfiguration& config, int dp, int page, int item);
