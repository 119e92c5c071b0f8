#include "game/league/simblock.h"

SimulationBlock SIM_Block;
