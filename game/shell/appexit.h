#pragma once
// The program's ordinary end and remopt.bin, the remembered options written at quit.
#include <cstddef>
#include <cstdint>

// remopt.bin: a check value, then a 204-byte block that lives between writes.
constexpr int32_t APP_REMOPT_BLOCK = 204;
constexpr int32_t APP_REMOPT_SIZE = 4 + APP_REMOPT_BLOCK;

// Ends the process with status 0; every exit routine of the runtime runs.
[[noreturn]] void APP_Exit();
// Ends the process after a failure that has no other way out: the message on standard
// error, status 1, the exit routines run.
[[noreturn]] void APP_ExitFailed(const char* message);

// Two 16-bit sums over the bytes, each shifted by its distance from the end mod 8:
// (sum of max(b, 1) << 16) | xor of b. 0 for no bytes.
uint32_t APP_OptionsChecksum(const uint8_t* bytes, int32_t n);

// Fills the block from the settings and the match state and writes remopt.bin into the
// Data folder: 1 when all of it was written, else 0.
int APP_SaveRemOpt();

struct GameSettings;
// The block's bytes the settings give (the match bytes are left as they are), and the
// 4-byte check value the file puts before a block.
void APP_FillRemOptBlock(uint8_t* block, const GameSettings& settings);
void APP_RemOptCheck(const uint8_t* block, uint8_t* check);

// The match state block the file copies its match bytes from (the match binds it;
// null: those bytes keep what the block held).
void APP_SetRemOptMatchState(const uint8_t* state);
