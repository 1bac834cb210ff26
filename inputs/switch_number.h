#pragma once
// Switch n is button ((n - 1) mod 4) + 1 of the controller at offset (n - 1) / 4 of the input's
// range: switches 1 to 4 are the buttons of the first controller, 5 to 8 those of the next.
// Both truncate toward zero, so switch 0 is button 0 of offset 0 and negative numbers give
// negative offsets.
struct CSwitchPress {
    int nOffset = 0;
    int nButton = 0;
};
CSwitchPress SplitSwitchNumber(int nSwitch);
