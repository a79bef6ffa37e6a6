// The one match record, the record of what goes with it, and their reset.
#include "stage/match_state.h"

MatchStateRecord MatchState;
LiveMatchRecord LiveMatch;

void ResetLiveMatch() {
    MatchState = MatchStateRecord{};
    LiveMatch = LiveMatchRecord{};
}

void SetEndCount(uint8_t ends) { MatchState.EndCount = ends; }
uint8_t GetEndCount() { return MatchState.EndCount; }
void SetHumanTeam(uint8_t team) { MatchState.HumanTeam = team; }
uint8_t GetHumanTeam() { return MatchState.HumanTeam; }
void SetFirstTeam(uint8_t team) { MatchState.FirstTeam = team; }
uint8_t GetFirstTeam() { return MatchState.FirstTeam; }
void SetGameMode(uint8_t mode) { MatchState.GameMode = mode; }
uint8_t GetGameMode() { return MatchState.GameMode; }
