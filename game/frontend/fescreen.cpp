#include "game/frontend/fescreen.h"

#include "game/frontend/felayout.h"

namespace {

struct ScreenState {
    FeBinding* binding;
    void* archive;
    WINDOW* offscreen;
    int32_t inputFilter;
};
ScreenState screen;

int32_t table_length() {
    int32_t n = 0;
    if (screen.binding != nullptr)
        while (screen.binding[n].name != nullptr) ++n;
    return n;
}

}  // namespace

void SCREEN_BindTable(FeBinding* table) {
    screen.binding = table;
    FeElement* root = FELAYOUT_Root();
    FeElement* group = nullptr;
    for (FeBinding* b = table; b != nullptr && b->name != nullptr; ++b) {
        FeElement* found = group != nullptr ? FELAYOUT_FindByName(group, b->name) : nullptr;
        if (found == nullptr) found = FELAYOUT_FindByName(root, b->name);
        b->element = found;
        if (found != nullptr && (found->type == FETYPE_OV || found->type == FETYPE_GR)) group = found;
    }
}

FeBinding* SCREEN_BindingTable() { return screen.binding; }

FeElement* FE_GetElement(int32_t slot) {
    if (slot < 0 || slot >= table_length()) return nullptr;
    return screen.binding[slot].element;
}

const char* FE_GetSlotName(int32_t slot) {
    if (slot < 0 || slot >= table_length()) return nullptr;
    return screen.binding[slot].name;
}

void SCREEN_SetArchive(void* block) { screen.archive = block; }
void* SCREEN_Archive() { return screen.archive; }
void SCREEN_SetOffscreen(WINDOW* window) { screen.offscreen = window; }
WINDOW* SCREEN_Offscreen() { return screen.offscreen; }
void FE_SetInputFilter(int32_t filter) { screen.inputFilter = filter; }
int32_t FE_GetInputFilter() { return screen.inputFilter; }
