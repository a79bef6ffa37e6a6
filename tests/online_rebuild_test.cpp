// A restarted device's match rebuilt from the room's history: both seats' messages in the relay's
// order bring the match to where it stands, this device's delivery cut short is played out with
// the sweeping the other device was sent, and a history that could not have been played is
// refused with what is wrong.
#include "online/online_rebuild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codec/match_log.h"
#include "rules/match_progress.h"
#include "rules/play_shot.h"
#include "stage/first_team_draw.h"

namespace {

struct Sent {
    int8_t seat;
    OnlineMessage message;
};

OnlineMessage Blank(uint8_t kind) {
    OnlineMessage m;
    std::memset(&m, 0, sizeof m);
    m.kind = kind;
    return m;
}

constexpr uint32_t kSeed = 12345;
constexpr int kRunning = 1000000;

// A room's history: the host's set-up, then deliveries streamed in three pieces by the seat whose
// team throws, each answered by the other seat's digest. The stones are played alongside, so the
// history's digests are the true ones; `match` holds the match after them.
struct History {
    std::vector<Sent> sent;
    std::unique_ptr<MatchStateRecord> match{new MatchStateRecord};
    RulesData data = BuiltInRulesData();

    History() {
        OnlineMessage s = Blank(OnlineSetUp);
        s.ends = 3;
        s.drawSeed = kSeed;
        sent.push_back({0, s});
        MatchLogSetUp setUp{};
        setUp.mode = LogTwoPlayer;
        setUp.ends = 3;
        setUp.firstTeam = DrawnFirstTeam(kSeed, 0);
        setUp.startDelivery = 1;
        LayOutLoggedStart(*match, setUp);
    }

    static int8_t SeatOf(uint8_t team) { return team == 1 ? 0 : 1; }

    // The next delivery's shot: a different draw each time, swept at a few ticks.
    ShotRecord Shot(int n) const {
        ShotRecord shot = PlainShot(10.0f + (float)(n % 9), 100.0f + 4.0f * (float)(n % 7), 1745.0f,
                                    9.0f + 0.1f * (float)n);
        AddShotControl(&shot, 2, SweepControl{ControlTap, 2});
        AddShotControl(&shot, 40, SweepControl{ControlTap, 1});
        AddShotControl(&shot, 150, SweepControl{ControlTap, 2});
        AddShotControl(&shot, 160, SweepControl{ControlStrength, 12});
        return shot;
    }

    // Release (controls through tick 30), a sweep (through 80), and when whole the rest and the
    // other seat's digest.
    void Deliver(int n, bool whole) {
        const uint8_t team = match->TeamToDeliver;
        const int8_t seat = SeatOf(team);
        const ShotRecord shot = Shot(n);
        OnlineMessage release = Blank(OnlineRelease), sweep = Blank(OnlineSweep), rest = Blank(OnlineRest);
        for (OnlineMessage* m : {&release, &sweep, &rest}) {
            m->end = match->CurrentEnd;
            m->delivery = match->DeliveryNumber;
            m->team = team;
        }
        release.shot = shot;
        release.shot.controlCount = 0;
        AddShotControl(&release.shot, 2, SweepControl{ControlTap, 2});
        release.through = 30;
        AddShotControl(&sweep.shot, 40, SweepControl{ControlTap, 1});
        sweep.from = 31;
        sweep.through = 80;
        rest.from = 81;
        AddShotControl(&rest.shot, 150, SweepControl{ControlTap, 2});
        AddShotControl(&rest.shot, 160, SweepControl{ControlStrength, 12});
        sent.push_back({seat, release});
        sent.push_back({seat, sweep});
        if (!whole) return;
        HeadlessDeliveryResult result;
        PlayShot(*match, data, shot, kRunning, &result, nullptr);
        rest.digest = StonesDigest(*match);
        sent.push_back({seat, rest});
        OnlineMessage digest = rest;
        digest.kind = OnlineDigest;
        digest.shot.controlCount = 0;
        sent.push_back({(int8_t)(1 - seat), digest});
        AdvanceMatch(*match);
    }

    int64_t CountOf(int8_t seat) const {
        int64_t n = 0;
        for (const Sent& s : sent) n += s.seat == seat;
        return n;
    }
};

// The history played into a fresh rebuild for seat; the fault of the first message refused, or "".
std::string Play(const History& h, int8_t seat, OnlineRebuildRecord* r) {
    BeginOnlineRebuild(r, seat);
    for (const Sent& s : h.sent) {
        char fault[160] = "";
        if (!RebuildFromMessage(r, s.message, s.seat, h.data, fault, sizeof fault)) return fault;
    }
    return "";
}

}  // namespace

TEST(OnlineRebuild, TheHistoryBringsTheMatchToWhereItStandsForEitherSeat) {
    History h;
    for (int n = 0; n < 19; n++) h.Deliver(n, true);  // into the second end
    ASSERT_EQ(h.match->CurrentEnd, 1);
    h.Deliver(19, false);  // the next one cut short after its second piece
    const int8_t thrower = History::SeatOf(h.match->TeamToDeliver);

    for (int8_t seat : {0, 1}) {
        SCOPED_TRACE(seat);
        auto r = std::make_unique<OnlineRebuildRecord>();
        ASSERT_EQ(Play(h, seat, r.get()), "");
        EXPECT_EQ(r->ends, 3);
        EXPECT_EQ(r->ownMessages, h.CountOf(seat));
        EXPECT_EQ(StonesDigest(r->state), StonesDigest(*h.match));
        EXPECT_EQ(r->state.CurrentEnd, h.match->CurrentEnd);
        EXPECT_EQ(r->state.DeliveryNumber, h.match->DeliveryNumber);
        EXPECT_EQ(std::memcmp(r->state.EndScores, h.match->EndScores, sizeof r->state.EndScores), 0);
        EXPECT_EQ(r->pendingSeat, thrower);
        EXPECT_TRUE(r->lastDigestAnswered);
        EXPECT_FALSE(r->over);

        OnlineMessage rest;
        if (seat != thrower) {
            // The other's delivery is still theirs to finish.
            EXPECT_EQ(FinishOwnDelivery(r.get(), h.data, &rest), 0);
            continue;
        }
        // This device's delivery goes on as the other device has it: swept at ticks 2 and 40 only.
        auto expected = std::make_unique<MatchStateRecord>(*h.match);
        ShotRecord known = h.Shot(19);
        known.controlCount = 2;
        HeadlessDeliveryResult result;
        PlayShot(*expected, h.data, known, kRunning, &result, nullptr);
        ASSERT_EQ(FinishOwnDelivery(r.get(), h.data, &rest), 1);
        EXPECT_EQ(rest.kind, OnlineRest);
        EXPECT_EQ(rest.shot.controlCount, 0);
        EXPECT_EQ(rest.digest, StonesDigest(*expected));
        EXPECT_EQ(r->lastSeat, seat);
        EXPECT_EQ(r->lastDigest, rest.digest);
        EXPECT_FALSE(r->lastDigestAnswered);
        EXPECT_EQ(r->pendingSeat, -1);
        EXPECT_EQ(r->state.DeliveryNumber, h.match->DeliveryNumber + 1);
        // And the whole sweeping would have ended elsewhere: the cut is not papered over.
        auto swept = std::make_unique<MatchStateRecord>(*h.match);
        PlayShot(*swept, h.data, h.Shot(19), kRunning, &result, nullptr);
        EXPECT_NE(StonesDigest(*swept), rest.digest);
    }
}

TEST(OnlineRebuild, AHistoryThatCouldNotHaveBeenPlayedIsRefused) {
    struct Case {
        const char* name;
        void (*spoil)(History*);
        const char* fault;
    };
    const Case cases[] = {
        {"a rest whose digest is not its stones'",
         [](History* h) {
             for (Sent& s : h->sent)
                 if (s.message.kind == OnlineRest) s.message.digest ^= 1;
         },
         "the stones differ after end 1, delivery 1"},
        {"the other seat's digest differs",
         [](History* h) {
             for (Sent& s : h->sent)
                 if (s.message.kind == OnlineDigest && s.message.delivery == 2) s.message.digest ^= 1;
         },
         "the stones differ after end 1, delivery 2"},
        {"a set-up from the guest", [](History* h) { h->sent[0].seat = 1; }, "a set-up from the guest"},
        {"a delivery before the set-up", [](History* h) { h->sent.erase(h->sent.begin()); },
         "a delivery before the set-up"},
        {"a delivery thrown by the wrong seat",
         [](History* h) { h->sent[1].seat = (int8_t)(1 - h->sent[1].seat); },
         "a delivery of the other team's stone"},
        {"sweeping from the seat that is not throwing",
         [](History* h) { h->sent[2].seat = (int8_t)(1 - h->sent[2].seat); },
         "sweeping for no delivery under way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        History h;
        for (int n = 0; n < 3; n++) h.Deliver(n, true);
        c.spoil(&h);
        auto r = std::make_unique<OnlineRebuildRecord>();
        EXPECT_EQ(Play(h, 1, r.get()), c.fault);
    }

    // A stop in the history: the match is not to go on, for the reason sent, by the seat that sent it.
    History h;
    h.Deliver(0, true);
    OnlineMessage stop = Blank(OnlineStop);
    stop.stop = OnlineStopAway;
    stop.team = 1;
    stop.end = 0;
    stop.delivery = 2;
    h.sent.push_back({0, stop});
    h.Deliver(1, true);
    auto r = std::make_unique<OnlineRebuildRecord>();
    EXPECT_EQ(Play(h, 1, r.get()), "");
    EXPECT_TRUE(r->stopped);
    EXPECT_EQ(r->stopReason, OnlineStopAway);
    EXPECT_EQ(r->stopSeat, 0);
    EXPECT_EQ(r->stopTeam, 1);
    EXPECT_EQ(r->ownMessages, h.CountOf(1));
}
