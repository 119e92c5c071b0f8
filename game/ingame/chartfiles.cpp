#include "game/ingame/chartfiles.h"

void CHART_DeleteGameFiles() {}
void CHART_ExtractTeamHits() {}
void CHART_MergeSeasonHits() {}
