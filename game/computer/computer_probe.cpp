// The computer's choice for a laid-out position on a record and a pool of the call's own.
#include "computer/computer_probe.h"

#include "computer/computer_level.h"
#include "computer/hard_search.h"
#include "computer/search_pool.h"
#include "computer/shot_selection.h"
#include "rules/match_progress.h"

// Builds a match record from plain numbers, lets ChooseLevelShot pick a shot on it and flattens
// the shot and its sweeping into ten floats; stones must hold 64 floats and out ten, and out stays
// untouched when 0 is returned.
extern "C" int ComputerChoiceProbe(int level, double clock, int deliveryIndex, int humanTeam, const float* stones,
                                   float* out) {
    if (level < 0 || level >= kLevelCount || deliveryIndex < 0 || deliveryIndex >= kStoneCount || humanTeam < 0 ||
        humanTeam > 1 || !stones || !out)
        return 0;
    MatchStateRecord m{};
    m.DeliveryIndex = (uint8_t)deliveryIndex;
    m.DeliveryNumber = (uint8_t)(deliveryIndex + 1);
    m.HumanTeam = (uint8_t)humanTeam;
    m.SweepStrength = 36;
    for (int i = 0; i < kStoneCount; i++) {
        Stone& s = m.Stones[i];
        // Slot i starts at stones[4 * i], so slot 3 reads 12 to 15; any nonzero flag means in
        // play, and any nonzero team becomes 1.
        s.inPlay = stones[4 * i] != 0.0f;
        s.team = stones[4 * i + 1] != 0.0f ? 1 : 0;
        s.x = stones[4 * i + 2];
        s.y = stones[4 * i + 3];
    }
    const RulesData data = BuiltInRulesData();
    SearchPool pool;
    DrawTable table{};
    // Only the hard chooser is handed search, so the other levels skip the 72 trial deliveries (36
    // powers, two spins each) and pass along a table that isn't ready.
    if (level == LevelHard) BuildDrawTable(data, &pool, &table);
    const HardSearch search{&data, &table, &pool};
    ComputerChoice choice;
    ChooseLevelShot((uint8_t)level, m, (int64_t)clock, search, &choice);
    const float values[10] = {choice.shot.aimX,
                              choice.shot.aimY,
                              choice.shot.spin,
                              choice.shot.power,
                              (float)choice.sweep.mode,
                              (float)choice.sweep.sweeperOne,
                              (float)choice.sweep.sweeperTwo,
                              (float)choice.sweep.strength,
                              choice.sweep.boost,
                              choice.sweep.drift};
    for (int i = 0; i < 10; i++) out[i] = values[i];
    return 1;
}
