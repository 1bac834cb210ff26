#include "inputs/switch_number.h"

CSwitchPress SplitSwitchNumber(int nSwitch) {
    // n - 1 in a wider type: the lowest int must not overflow.
    const long long k = static_cast<long long>(nSwitch) - 1;
    return {static_cast<int>(k / 4), static_cast<int>(k % 4) + 1};
}
