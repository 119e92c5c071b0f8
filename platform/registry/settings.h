#pragma once
// The settings file that stands for the product's registry key: a text file of
// `name=value` lines, one value a line under the value's own name ("Install Dir",
// "CD Drive", "Language" ...). Its path is $BALLYARD_SETTINGS when set, else
// ballyard.ini beside the executable.
#include <cstddef>

// Lines are cut at '\n' (a '\r' before it goes); blanks around the name and the value
// go; lines starting with '#', ';' or '[' and lines without '=' are ignored. Names
// match without regard to case and the first line of a name wins.
//
// Copies the value of `name` from `text` into `out` with its closing NUL: 1, or 0 when
// the name is missing or the value and its NUL do not fit in `size` bytes.
int settings_find(const char* text, size_t length, const char* name, char* out, size_t size);

// The file's path into `out`; 0 when it does not fit.
int settings_path(char* out, size_t size);

// settings_find over the settings file; 0 as well when the file cannot be read.
int settings_read(const char* name, char* out, size_t size);

// The value of `name` in the [section] of an ini file (sections match without regard
// to case); 0 when the file, the section or the name is missing.
int settings_readfile(const char* path, const char* section, const char* name, char* out, size_t size);

// Files larger than this are not settings files and are not read.
constexpr size_t SETTINGS_MAXFILE = 1u << 20;
