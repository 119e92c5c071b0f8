#pragma once
// The front end's pointer, key and pad input state.

// Nothing to start before the screens read input.
void FE_InitInput();
