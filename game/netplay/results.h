#pragma once
// The lobby match's result records: one text line each for the start and the end of the
// match, uploaded to the result server through the lobby client library.
#include <cstdint>

constexpr int32_t RESULTS_RECORDSIZE = 2048;
constexpr int32_t RESULTS_SIDEWORDS = 28;
constexpr int32_t RESULTS_CONTESTWORDS = 9;

// A record being built: text always terminated, never longer than RESULTS_RECORDSIZE - 1.
struct RESULTS_RECORD {
    char text[RESULTS_RECORDSIZE];
};

// Host only: the start record leaves on the second call, and never again.
void RESULTS_ReportStart();
// Any role: the final record, the role cleared, the record sent.
void RESULTS_ReportFinal();

// ---- Builders ----
// The whole start and final records as the reports send them.
void RESULTS_BuildStart(RESULTS_RECORD* record);
void RESULTS_BuildFinal(RESULTS_RECORD* record);
void RESULTS_FormatHeader(RESULTS_RECORD* record, char status);
// A quoted text; '"', ',', '[', ']' and control characters become '_'.
void RESULTS_AppendText(RESULTS_RECORD* record, const char* text);
void RESULTS_AppendNumber(RESULTS_RECORD* record, int32_t value);
void RESULTS_AppendUnsigned(RESULTS_RECORD* record, uint32_t value);
void RESULTS_AppendOutcome(RESULTS_RECORD* record);
void RESULTS_AppendGameStats(RESULTS_RECORD* record);
void RESULTS_CollectSideStats(int32_t words[RESULTS_SIDEWORDS], int32_t side);
void RESULTS_AppendContestStats(RESULTS_RECORD* record);
void RESULTS_CollectContestStats(int32_t words[RESULTS_CONTESTWORDS], int32_t side);
void RESULTS_AppendTournamentStats(RESULTS_RECORD* record);
void RESULTS_CollectTournamentStats(int32_t words[RESULTS_CONTESTWORDS], int32_t side);
void RESULTS_FinishRecord(RESULTS_RECORD* record);

// ---- Upload ----
// Up to two uploads while reporting is on; the first success stops.
void RESULTS_Send(const RESULTS_RECORD* record);
// 1 when every step succeeded.
int RESULTS_Upload(const RESULTS_RECORD* record, const char* server, int32_t port);
// 1 for the code 1; otherwise the step's line on standard output and 0.
int RESULTS_CheckStep(int32_t code, const char* step);

// The match statistic source (null: the match's own), for tests.
using RESULTS_StatReader = int32_t (*)(int32_t side, int32_t slot, int32_t kind, int32_t field,
                                       uint32_t split);
void RESULTS_SetStatReader(RESULTS_StatReader reader);
