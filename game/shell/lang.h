#pragma once
// The language (0 English, 1 Spanish), kept in zlang.dat of the Data folder, and the
// three text banks: every text the game shows, addressed by its index (the text id).
#include <cstddef>
#include <cstdint>

constexpr int32_t LANG_ENGLISH = 0;
constexpr int32_t LANG_SPANISH = 1;

// Each entry owns a buffer of this size; a longer text is cut (and reported).
constexpr int32_t LANG_TEXTSIZE = 256;
constexpr int32_t LANG_FRONTEND_TEXTS = 1372;
constexpr int32_t LANG_GAME_TEXTS = 415;
constexpr int32_t LANG_HELP_TEXTS = 283;

using LANG_Text = char[LANG_TEXTSIZE];

// The tables keep their addresses across reloads: callers hold pointers into them.
extern LANG_Text LANG_FrontEndTexts[LANG_FRONTEND_TEXTS];
extern LANG_Text LANG_GameTexts[LANG_GAME_TEXTS];
extern LANG_Text LANG_HelpTexts[LANG_HELP_TEXTS];

int32_t LANG_DetectLanguage();
int LANG_WriteLanguageFile(int32_t language);
int32_t LANG_GetLanguage();
void LANG_LoadFrontEndTexts(int32_t language);  // also makes it the current language
void LANG_LoadGameTexts(int32_t language);
void LANG_LoadHelpTexts(int32_t language);

// Loads the named file of the Data folder and copies its texts; a file that cannot be
// loaded leaves the table as it was.
void LANG_LoadTextBank(const char* name, LANG_Text* table, int32_t entries);
// The copy from a bank image of `length` bytes: entries the bank has no text for (or
// whose offset lies outside the image) read "E". Answers the bank's usable text count.
int32_t LANG_CopyTexts(const uint8_t* image, size_t length, LANG_Text* table, int32_t entries,
                       const char* name);

// Team id -> text id families; 0 for a team outside them.
int32_t LANG_TeamTextId8(int32_t team);
int32_t LANG_TeamTextId103(int32_t team);
int32_t LANG_TeamCityTextId(int32_t team);
int32_t LANG_TeamNameTextId(int32_t team);
int32_t LANG_TeamTextId948(int32_t team);
int32_t LANG_TeamGameTextId190(int32_t team);
int32_t LANG_TeamGameTextId155(int32_t team);
