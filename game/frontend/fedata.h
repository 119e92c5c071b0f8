#pragma once
// The front end's layout and common archives, held while the front end runs.

// Nothing is held yet: the screens that read the archives come later.
void FE_LoadFrontEndData();
void FE_FreeFrontEndData();
