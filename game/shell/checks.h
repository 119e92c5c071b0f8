#pragma once
// Start-up checks (desktop depth, disk space, memory) and the shell's message boxes.
#include <cstdint>

constexpr char APP_TITLE[] = "Corvane 2001";

// A system-modal information box captioned with the title; OK and Cancel when asked.
// Answers MSG_OK or MSG_CANCEL (the default answer, OK, where no one can answer).
int APP_MessageBox(const char* text, int okCancel);

// 0 stops the start-up: below 8 bits (texts 6 and 7), or a 24/32-bit warning cancelled.
int APP_CheckDesktopDepth();
int32_t APP_DesktopDepth();
int APP_CheckDepth(int32_t depth);
int APP_CheckDiskSpace();  // 32 MB on the current drive
// Free bytes of the drive (0 the current one) at least `bytes`: 1; else the disk-space
// message (texts 0 and 1) and 0.
int APP_CheckFreeSpace(uint64_t bytes, int drive);

void APP_NotInstalledMessage();
void APP_LowMemoryMessage();
void APP_LowPageFileMessage();

// Memory plus swap (so a machine without swap is not refused), saturated to 32 bits.
uint32_t APP_PageFileSize();
uint32_t APP_PageFileOf(uint64_t physical, uint64_t swap);
