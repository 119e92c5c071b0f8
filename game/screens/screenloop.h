#pragma once
// The loop every league screen runs once it is open: input, navigation, the screen's own
// action and a frame, until the action says the screen ends; then finish and unload.
#include <cstddef>
#include <cstdint>

void SCREENS_RunLoop(bool (*act)(uint32_t code));

// The slot of a name in a screen's binding table, -1 when the table has none; constexpr so a
// misspelt name can fail where a constant is needed.
template <size_t N>
constexpr int32_t SCREENS_SlotOf(const char* const (&names)[N], const char* name) {
    for (size_t i = 0; i < N; ++i) {
        const char* a = names[i];
        const char* b = name;
        while (*a != '\0' && *a == *b) ++a, ++b;
        if (*a == *b) return static_cast<int32_t>(i);
    }
    return -1;
}
