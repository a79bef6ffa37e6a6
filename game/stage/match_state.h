// The match on screen: the one live match record the screens play, and the record of what goes
// with it while it is played (the scenes and events of its ticks, the delivery under way, the art's
// rules data and the clock it reads).
#pragma once

#include <cstdint>

#include "ravlib.h"
#include "rules/match_record.h"
#include "rules/rule_events.h"
#include "rules/rules_data.h"
#include "rules/shot_record.h"
#include "rules/tick_scenes.h"

// The one match record, all zero at start-up.
extern MatchStateRecord MatchState;

// The delivery under way on screen, as a shot record from the match the release found.
struct DeliveryCaptureRecord {
    uint8_t active;           // between the release and the close of the delivery
    uint8_t done;             // the delivery has come to rest and its guards are back
    uint8_t exact;            // every control fitted and the record's aim gives the line thrown on
    uint8_t refused;          // a value out of a record's ranges was handed to it: a fault of the game
    int32_t tick;             // the number of the next release or running tick
    MatchStateRecord before;  // the match as the release found it
    MatchStateRecord after;   // the match at rest, before the turn changes
    ShotRecord shot;
    RuleEvents events;  // every event of the delivery, in order
};

// Where the ticks of a delivery take their controls from while a logged match is watched.
struct RecordedControlsRecord {
    const ShotRecord* shot;
    int32_t tick;    // the next release or running tick
    int32_t cursor;  // the next control of the record
};

struct LiveMatchRecord {
    // What the current frame shows, filled by the tick's rules.
    ReleaseSceneRecord ReleaseScene;
    RunningSceneRecord RunningScene;
    SweepPanelSceneRecord SweepScene;
    RuleEvents TickEvents;  // the events of the tick in progress
    DeliveryCaptureRecord DeliveryCapture;
    RecordedControlsRecord RecordedControls;  // no shot: the stylus sweeps
    // The built-in values until FillRulesDataFromArt has read the art.
    RulesData MatchRulesData = BuiltInRulesData();
    // The source of MatchClock(): the library clock unless a tool points it at one of its own.
    int64_t (*Clock)(void) = GetZulTime;
};
extern LiveMatchRecord LiveMatch;

// MatchState and LiveMatch as at program start.
void ResetLiveMatch();

// Setters and getters the menus use.
void SetEndCount(uint8_t ends);
uint8_t GetEndCount();
void SetHumanTeam(uint8_t team);
uint8_t GetHumanTeam();
void SetFirstTeam(uint8_t team);
uint8_t GetFirstTeam();
void SetGameMode(uint8_t mode);
uint8_t GetGameMode();
