#include "game/broadcast/director.h"

namespace {
DirectorRecord record;
int32_t lastLabel = 0;
}  // namespace

DirectorRecord* DIRECTOR_Current() { return &record; }

void DIRECTOR_Reset()
{
    record.running.store(0);
    record.slowMotion.store(0);
    record.step = 0;
    record.cameraSet = 0;
    record.registerWait = record.waitCounter = record.soundHold = record.plainWait = 0;
    lastLabel = 0;
}

void DIRECTOR_Update() {}

// With no script bank bound the record has nothing to run: the step request is spent.
void DIRECTOR_RunScript() { record.step = 0; }

void DIRECTOR_StartScript(int32_t label)
{
    lastLabel = label;
    record.registerWait = record.waitCounter = record.plainWait = 0;
    record.step = 1;
}

int32_t DIRECTOR_LastLabel() { return lastLabel; }

int DIRECTOR_IsRunning() { return record.running.load(); }

int DIRECTOR_IsRegisterSet(int32_t) { return 0; }
