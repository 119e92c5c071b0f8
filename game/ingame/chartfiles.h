#pragma once
// The hit-chart files of a match and the season's chart store.

// No chart files are kept yet: nothing is written, read or merged.
void CHART_DeleteGameFiles();
void CHART_ExtractTeamHits();
void CHART_MergeSeasonHits();
