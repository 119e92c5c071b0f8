#pragma once
// options.bin and vmode.bin, the options the main menu keeps between runs.

// Neither file is read or written yet: the settings keep their start values.
void MENU_LoadOptions();
void MENU_SaveOptions();
