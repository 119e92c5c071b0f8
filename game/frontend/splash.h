#pragma once
// The full-screen pictures shown while the program starts and before a match, and the front
// end's pointer archive.

void FE_ShowLegalScreen();
void FE_ShowLoadingScreen();
void FE_ShowTitleScreen();

// The whole pointer archive of the front-end art, held while the front end runs.
void FE_LoadPointer();
void FE_FreePointer();
const void* FE_PointerArchive();
