#include "game/broadcast/caption.h"

// No caption is put up until the captions' own module lands.
int CAPTION_IsActive() { return 0; }
void CAPTION_Draw() {}
