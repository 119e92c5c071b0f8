#include "game/screens/hrdsetup.h"

HrdSetupRecord HRD_setup{};

void HRD_ResetSetup() {
    HRD_setup.first = 3;
    HRD_setup.state = 0;
    HRD_setup.kind = 0;
    for (HrdContestant& c : HRD_setup.contestants) c = {{255, 255}, -1, 0};
    for (HrdSide& side : HRD_setup.sides) side = {{0, 0, 0}, 255};
}
