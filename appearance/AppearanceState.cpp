// The look's process-wide state.

#include "appearance/AppearanceState.h"

AppearanceState gAppearance;

void ResetAppearanceState() {
    gAppearance = AppearanceState{};
}
