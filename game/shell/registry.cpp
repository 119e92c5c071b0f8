/*
 * Reads named settings into the caller's buffer; the driver and card names come back in static
 * buffers, which the next call of the same function overwrites.
 */
#include "game/shell/registry.h"

#include "platform/registry/settings.h"

int APP_ReadRegistryValue(const char* name, char* buffer, int32_t size) {
    if (!buffer || size <= 0) return 0;
    if (settings_read(name, buffer, static_cast<size_t>(size))) return 1;
    buffer[0] = '\0';
    return 0;
}

const char* APP_ReadDriverName() {
    static char name[256];
    return APP_ReadRegistryValue("Vexhal Driver", name, sizeof name) ? name : nullptr;
}

const char* APP_ReadCardName() {
    static char name[256];
    return APP_ReadRegistryValue("3D Card", name, sizeof name) ? name : nullptr;
}
