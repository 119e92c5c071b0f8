#pragma once
// Whether the league data has changes no save holds yet, and whether a held game may still be
// resumed from the screen that offers it.

bool SAVE_IsSaved();
void SAVE_MarkSaved();
void SAVE_MarkUnsaved();
bool SAVE_IsNoResume();
void SAVE_SetNoResume(bool on);
