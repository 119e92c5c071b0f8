#pragma once
// The render-module choice's remembered driver class: 1 Voodoo, 2 Voodoo with subtype
// 1, 3 Voodoo2, 4 software, 5 DirectX 6; 0 before a module is chosen.
#include <cstdint>

int32_t VMODE_GetDriverClass();
void VMODE_SetDriverClass(int32_t driverClass);
