/*
 * Holds the single chart set-up, created with defaults on first use.
 */
#include "analysis/ArbitrageParam.h"

ARBITRAGEPARAM& TheArbitrageParam() {
    static ARBITRAGEPARAM setup;
    return setup;
}

void ResetArbitrageParam() { TheArbitrageParam() = ARBITRAGEPARAM{}; }
