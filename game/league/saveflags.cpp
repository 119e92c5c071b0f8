#include "game/league/saveflags.h"

namespace {
bool saved = true;  // nothing has changed since the program started
bool noResume = false;
}  // namespace

bool SAVE_IsSaved() { return saved; }
void SAVE_MarkSaved() { saved = true; }
void SAVE_MarkUnsaved() { saved = false; }
bool SAVE_IsNoResume() { return noResume; }
void SAVE_SetNoResume(bool on) { noResume = on; }
