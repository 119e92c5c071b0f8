#pragma once
// The values of the product key, read from the settings file.
#include <cstdint>

// Reads the named value into buffer (at most size bytes with its NUL): 1 when read,
// 0 when it is missing or too long for the buffer (buffer then holds "").
int APP_ReadRegistryValue(const char* name, char* buffer, int32_t size);

// "Vexhal Driver" and "3D Card" in static 256-byte buffers; null when missing.
const char* APP_ReadDriverName();
const char* APP_ReadCardName();
