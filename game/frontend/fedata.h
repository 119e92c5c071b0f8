#pragma once
// The front end's layout and common archives, held while the front end runs: the
// slots' loader holds them.
#include "game/frontend/feslots.h"
