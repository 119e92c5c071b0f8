#pragma once
// The save folders and their index files.

// No save folder is prepared yet.
void SAVE_Init();
