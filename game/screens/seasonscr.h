#pragma once
// The season hub's services that other league screens use.
#include <cstdint>

// Wins of a and of b in their played games of days 0 through the current day (a tie counts
// for neither).
void SEASONSCR_HeadToHead(int32_t a, int32_t b, int32_t* winsA, int32_t* winsB);
// 1 when the team is in the season's list of user-controlled teams.
int32_t SEASONSCR_IsUserTeam(int32_t team);
