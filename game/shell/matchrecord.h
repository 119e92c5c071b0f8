#pragma once
// A text record of the match just played, for tests and for `make run`: teams, runs of
// every half-inning, the line score, both teams' totals, every batter's and pitcher's game
// line, the decisions and a digest of the match block and its play log. Two runs of one
// seeded match on the virtual clock must give the same record.
#include <string>

// The record of MATCH_state as it stands.
std::string APP_MatchRecordText();
// Appends the record to the file BALLYARD_MATCH_RECORD names; nothing when it is unset.
// 0 when the file cannot be written.
int APP_RecordMatch();
