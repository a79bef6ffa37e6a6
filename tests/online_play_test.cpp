// Online play end to end: the real relay on loopback and two headless games, each throwing its
// team's deliveries from the same shot records and the other's from what the relay brings; both
// must end with the stones, the points and the result of those records played as one match.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "online/online_match.h"
#include "platform.h"
#include "ravlib.h"
#include "test_support.h"

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

std::string Binary(const char* name) { return std::string(GLISSARA_BINARY_DIR) + "/" + name; }

// A program started by the test with its standard output on a pipe; stopped with its process
// group however the test ends.
struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string seen;  // its standard output so far
    int status = -1;

    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid > 0) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
};

// extra: variables added to the test's environment for this program ("NAME=value").
bool Start(Child* c, const std::vector<std::string>& args, const std::string& errorFile,
           const std::vector<std::string>& extra = {}) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env(extra.size());
    for (size_t i = 0; i < extra.size(); i++) env[i] = const_cast<char*>(extra[i].c_str());
    for (char** e = environ; *e; e++) env.push_back(*e);
    env.push_back(nullptr);
    int failed = posix_spawn(&c->pid, argv[0], &actions, &attributes, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pipeFds[1]);
    c->out = pipeFds[0];
    if (failed != 0) c->pid = -1;
    return failed == 0;
}

// Reads what the child writes until text appears in it or the time is up.
bool WaitFor(Child* c, const std::string& text, std::chrono::seconds within) {
    auto deadline = Clock::now() + within;
    while (c->seen.find(text) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{c->out, POLLIN, 0};
        if (poll(&p, 1, (int)left) <= 0) continue;
        char buffer[4096];
        ssize_t n = read(c->out, buffer, sizeof buffer);
        if (n <= 0) return c->seen.find(text) != std::string::npos;
        c->seen.append(buffer, (size_t)n);
    }
    return true;
}

// Waits for the child to end, reading its output all the while; false when the time is up.
bool WaitForEnd(Child* c, std::chrono::seconds within) {
    auto deadline = Clock::now() + within;
    for (;;) {
        int status;
        if (waitpid(c->pid, &status, WNOHANG) == c->pid) {
            c->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            c->pid = -1;
            // What it wrote last, to the end of its output.
            char buffer[4096];
            for (ssize_t n; (n = read(c->out, buffer, sizeof buffer)) > 0;) c->seen.append(buffer, (size_t)n);
            return true;
        }
        if (Clock::now() >= deadline) return false;
        pollfd p{c->out, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char buffer[4096];
            ssize_t n = read(c->out, buffer, sizeof buffer);
            if (n > 0) c->seen.append(buffer, (size_t)n);
        }
    }
}

// What the child has written by now, taken without waiting for more.
void TakeOutput(Child* c) {
    char buffer[4096];
    for (pollfd p{c->out, POLLIN, 0}; poll(&p, 1, 0) > 0;) {
        ssize_t n = read(c->out, buffer, sizeof buffer);
        if (n <= 0) return;
        c->seen.append(buffer, (size_t)n);
    }
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// Reads what the child writes until text has appeared in it times times, or the time is up.
bool WaitForCount(Child* c, const std::string& text, size_t times, std::chrono::seconds within) {
    auto deadline = Clock::now() + within;
    while (Count(c->seen, text) < times) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{c->out, POLLIN, 0};
        if (poll(&p, 1, (int)left) <= 0) continue;
        char buffer[4096];
        ssize_t n = read(c->out, buffer, sizeof buffer);
        if (n <= 0) return Count(c->seen, text) >= times;
        c->seen.append(buffer, (size_t)n);
    }
    return true;
}

// A program's start, a connection's and a room's: slow on a loaded machine, never this slow.
constexpr std::chrono::seconds kStartTime{60};

struct Logged {
    std::vector<std::string> deliveries;  // end, delivery, team and digest of each
    std::string result;                   // scores, totals and winner
};

Logged ReadLog(const fs::path& path) {
    Logged log;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        json j = json::parse(line);
        if (j["type"] == "delivery") {
            log.deliveries.push_back(j["end"].dump() + "/" + j["delivery"].dump() + "/" + j["team"].dump() + " " +
                                     j["digest"].get<std::string>());
        } else if (j["type"] == "result") {
            log.result = j["scores"].dump() + " " + j["totals"].dump() + " " + j["winner"].get<std::string>() + " " +
                         j["ended"].get<std::string>();
        }
    }
    return log;
}

// A file's text, or "" when there is none.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the relay on a free loopback port; its address for the games.
std::string StartRelay(Child* relay, const fs::path& dir) {
    // Headless games, whose clock runs faster than time, may send as fast as they play.
    if (!Start(relay, {GLISSARA_RELAY_BINARY, "--port", "0", "--bind", "127.0.0.1", "--rate", "5000", "--burst", "5000"},
               (dir / "relay.err").string()) ||
        !WaitFor(relay, "listening on 127.0.0.1:", kStartTime) || !WaitFor(relay, "\n", kStartTime))
        return "";
    const size_t colon = relay->seen.rfind(':', relay->seen.find('\n'));
    return "ws://127.0.0.1:" + relay->seen.substr(colon + 1, relay->seen.find('\n') - colon - 1) + "/ws";
}

// The shot records: a three-end match of two engines that throw plain draws, as the screens could
// (mode "slider": each swept with the slider at both its ends); its log is the match as one device
// alone plays it. Empty when it could not be made.
fs::path MakeScript(const fs::path& dir, const std::string& mode = "plain") {
    const std::string engine = "engine:python3 " + std::string(GLISSARA_SOURCE_DIR) + "/tests/engines/faulty_engine.py " +
                               mode + " online-test";
    test::RunResult made =
        test::RunProgram(Binary("glissara-sim"), {"match", "--red", engine, "--blue", engine, "--ends", "3", "--seed", "5",
                                                  "--match-log", (dir / "script-{seed}.jsonl").string()});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return made.exitCode == 0 ? dir / "script-5.jsonl" : fs::path();
}

// A bot in the guest's seat, on the platform's own network service: joins, then sends raw lines.
struct Bot {
    NETCONN connection = 0;
    ~Bot() {
        if (connection) PlatformNetClose(connection);
    }
};

// The next line from the relay within the time, or "".
std::string BotRead(Bot* bot, std::chrono::seconds within) {
    auto deadline = Clock::now() + within;
    static char text[NET_MAX_MESSAGE];
    size_t length = 0;
    while (Clock::now() < deadline) {
        if (PlatformNetReceive(bot->connection, text, sizeof text, &length)) return std::string(text, length);
        if (PlatformNetState(bot->connection, nullptr, 0) == NET_CLOSED) return "";
        usleep(5000);
    }
    return "";
}

// A host on a fresh copy of the game folder throwing its stones from script; the room's code, or
// "" when it showed none.
std::string StartScriptedHost(Child* host, const fs::path& dir, const std::string& url, const fs::path& script) {
    fs::remove_all(dir / "host");
    fs::copy(GLISSARA_GAMEDIR, dir / "host", fs::copy_options::recursive);
    if (!Start(host,
               {Binary("Glissara"), "--headless", "--virtual-clock", "--gamepath", (dir / "host").string(), "--online",
                "--relay", url, "--online-shots", script.string()},
               (dir / "host.err").string()) ||
        !WaitFor(host, "Glissara --join ", kStartTime))
        return "";
    return host->seen.substr(host->seen.find("Glissara --join ") + 16, 11);
}

// The bot connected and its first line sent; false when the relay could not be reached.
bool BotConnect(Bot* bot, const std::string& url, const std::string& first) {
    char error[120];
    bot->connection = PlatformNetOpen(url.c_str(), error, sizeof error);
    if (!bot->connection) return false;
    for (auto deadline = Clock::now() + kStartTime;
         PlatformNetState(bot->connection, nullptr, 0) == NET_CONNECTING && Clock::now() < deadline;)
        usleep(5000);
    return PlatformNetSend(bot->connection, first.data(), first.size()) != 0;
}

std::string JoinLine(const std::string& code) { return "{\"type\":\"join\",\"room\":\"" + code + "\"}"; }

// The bot's lines until one holds text, or the time is up; the last line read.
std::string BotReadUntil(Bot* bot, const std::string& text, std::chrono::seconds within) {
    std::string line;
    for (auto deadline = Clock::now() + within; line.find(text) == std::string::npos && Clock::now() < deadline;)
        line = BotRead(bot, std::chrono::seconds(5));
    return line;
}

// A host and a guest on fresh copies of the game folder, both playing from script through the
// relay at url, to their end: each must exit well, its log holding the records' match. The room's
// code in code. watched: a third game joins once the match is under way and watches it, from
// where the room's history has it to the end.
void PlayTheScriptedMatch(const fs::path& dir, const std::string& url, const fs::path& script, std::string* code,
                          bool watched = false) {
    const Logged expected = ReadLog(script);
    ASSERT_EQ(expected.deliveries.size(), 48u);
    fs::copy(GLISSARA_GAMEDIR, dir / "host", fs::copy_options::recursive);
    fs::copy(GLISSARA_GAMEDIR, dir / "guest", fs::copy_options::recursive);
    Child host, guest;
    ASSERT_TRUE(Start(&host,
                      {Binary("Glissara"), "--headless", "--virtual-clock", "--gamepath", (dir / "host").string(),
                       "--online", "--relay", url, "--online-shots", script.string(), "--match-log",
                       (dir / "host.jsonl").string()},
                      (dir / "host.err").string()));
    ASSERT_TRUE(WaitFor(&host, "Glissara --join ", kStartTime)) << host.seen;
    size_t at = host.seen.find("Glissara --join ") + 16;
    *code = host.seen.substr(at, 11);
    ASSERT_TRUE(Start(&guest,
                      {Binary("Glissara"), "--headless", "--virtual-clock", "--gamepath", (dir / "guest").string(),
                       "--join", *code, "--relay", url, "--online-shots", script.string(), "--match-log",
                       (dir / "guest.jsonl").string()},
                      (dir / "guest.err").string(), {"GLISSARA_ONLINE_TRACE=1"}));
    Child spectator;
    if (watched) {
        ASSERT_TRUE(WaitFor(&host, "the other player is delivering", std::chrono::seconds(60))) << host.seen;
        fs::copy(GLISSARA_GAMEDIR, dir / "spectator", fs::copy_options::recursive);
        // Nobody touches the spectator's screen: each end's scoring prompt passes by itself.
        ASSERT_TRUE(Start(
            &spectator,
            {Binary("Glissara"), "--headless", "--virtual-clock", "--gamepath", (dir / "spectator").string(),
             "--join", *code, "--relay", url, "--match-log", (dir / "spectator.jsonl").string()},
            (dir / "spectator.err").string()));
    }
    ASSERT_TRUE(WaitForEnd(&host, std::chrono::seconds(240))) << host.seen;
    ASSERT_TRUE(WaitForEnd(&guest, std::chrono::seconds(60))) << guest.seen;
    if (watched) {
        // It watched to the end (its results board then waits for OK).
        ASSERT_TRUE(WaitFor(&spectator, "watching: the match is over", std::chrono::seconds(120)))
            << spectator.seen;
        EXPECT_NE(spectator.seen.find("watching: the end is being counted"), std::string::npos)
            << spectator.seen;
        EXPECT_NE(spectator.seen.find("watching: Red is deciding"), std::string::npos) << spectator.seen;
        EXPECT_NE(spectator.seen.find("watching: Blue is delivering"), std::string::npos) << spectator.seen;
        const Logged seen = ReadLog(dir / "spectator.jsonl");
        ASSERT_GT(seen.deliveries.size(), 0u);
        ASSERT_LT(seen.deliveries.size(), expected.deliveries.size());
        EXPECT_TRUE(std::equal(seen.deliveries.begin(), seen.deliveries.end(),
                               expected.deliveries.end() - (long)seen.deliveries.size()));
        EXPECT_EQ(seen.result, expected.result);
        // A spectator holds no seat to keep.
        EXPECT_FALSE(fs::exists(dir / "spectator" / "data" / "online.seat"));
    }
    auto errors = [&](const char* name) {
        std::ifstream in(dir / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_EQ(host.status, 0) << host.seen << errors("host.err");
    EXPECT_EQ(guest.status, 0) << guest.seen << errors("guest.err");
    EXPECT_NE(host.seen.find("the other player is deciding"), std::string::npos) << host.seen;
    // Each device says which colour it plays.
    EXPECT_NE(host.seen.find("(you play Red)"), std::string::npos) << host.seen;
    EXPECT_NE(guest.seen.find("(you play Blue)"), std::string::npos) << guest.seen;
    // While an end is counted it is nobody's turn.
    EXPECT_NE(host.seen.find("the end is being counted (you play Red)"), std::string::npos) << host.seen;
    // The delivery trace the benchmarks read, on the guest only: its own deliveries' releases, and
    // each of the host's played, set off and its waits told once, in the numbering of the match log.
    EXPECT_EQ(errors("host.err").find("online: "), std::string::npos) << errors("host.err");
    {
        std::vector<std::string> released, played, setOff, waited;
        std::istringstream lines(errors("guest.err"));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string online, moment, endWord, end, deliveryWord, delivery;
            words >> online >> moment >> endWord >> end >> deliveryWord >> delivery;
            if (online != "online:") continue;
            std::string at = end + "/" + delivery;
            (moment == "release"   ? released
             : moment == "playing" ? played
             : moment == "waited"  ? waited
                                   : setOff)
                .push_back(at);
        }
        std::vector<std::string> own, others;
        for (const std::string& d : expected.deliveries) {
            // "end/delivery/team digest": Blue, team 0, is the guest's.
            const std::string at = d.substr(0, d.find('/', d.find('/') + 1));
            (d.find("/0 ") != std::string::npos ? own : others).push_back(at);
        }
        EXPECT_EQ(released, own);
        EXPECT_EQ(played, others);
        EXPECT_EQ(setOff, others);
        EXPECT_EQ(waited, others);
    }

    for (const char* side : {"host.jsonl", "guest.jsonl"}) {
        SCOPED_TRACE(side);
        Logged played = ReadLog(dir / side);
        EXPECT_EQ(played.deliveries, expected.deliveries);
        EXPECT_EQ(played.result, expected.result);
        test::RunResult replay = test::RunProgram(Binary("glissara-sim"), {"replay", (dir / side).string()});
        EXPECT_EQ(replay.exitCode, 0) << replay.out << replay.err;
    }
}

// Every test here starts from a scratch folder and a relay of its own on loopback; most also from
// the shot records (made once asked for).
class OnlinePlay : public testing::Test {
protected:
    void SetUp() override {
        url = StartRelay(&relay, dir.path);
        ASSERT_NE(url, "") << relay.seen;
    }
    fs::path Script() {
        if (script.empty()) script = MakeScript(dir.path);
        EXPECT_FALSE(script.empty());
        return script;
    }

    test::ScratchDir dir;
    Child relay;
    std::string url;

private:
    fs::path script;
};

}  // namespace

TEST_F(OnlinePlay, TwoGamesThroughTheRelayPlayTheMatchTheirRecordsMake) {
    GLISSARA_REQUIRE_SIM(Binary("glissara-sim"));
    const fs::path script = Script();
    ASSERT_FALSE(script.empty());
    std::string code;
    ASSERT_NO_FATAL_FAILURE(PlayTheScriptedMatch(dir.path, url, script, &code, true));
    // The room's life in the relay's log.
    EXPECT_TRUE(WaitFor(&relay, "room " + code + " seat 1 joined", kStartTime)) << relay.seen;
}

#endif

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
// Every delivery swept with the slider set to its MAX and MIN ends, sent through the relay as the
// throwing device captured it: the other device takes each one, and both play the match through.
TEST_F(OnlinePlay, DeliveriesSweptAtTheSlidersEndsPlayTheMatchThrough) {
    GLISSARA_REQUIRE_SIM(Binary("glissara-sim"));
    const fs::path script = MakeScript(dir.path, "slider");
    ASSERT_FALSE(script.empty());
    std::string code;
    ASSERT_NO_FATAL_FAILURE(PlayTheScriptedMatch(dir.path, url, script, &code));
    // Each device logged the other's deliveries from what came through the relay.
    for (const char* side : {"host.jsonl", "guest.jsonl"}) {
        std::ifstream in(dir.path / side);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("\"strength\",0],[75,\"strength\",69]"), std::string::npos) << side;
    }
}
#endif

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
namespace {

// A scripted host's room joined by a bot as the guest, whose first message is body; returns once
// the host has ended.
void GuestSendsAndHostEnds(Child* host, Bot* bot, const fs::path& dir, const std::string& url,
                           const fs::path& script, const std::string& body) {
    const std::string code = StartScriptedHost(host, dir, url, script);
    ASSERT_NE(code, "") << host->seen;
    ASSERT_TRUE(BotConnect(bot, url, JoinLine(code)));
    json joined = json::parse(BotRead(bot, std::chrono::seconds(10)));
    ASSERT_EQ(joined["seat"], 1) << joined;
    const std::string send = "{\"type\":\"send\",\"id\":1,\"body\":" + body + "}";
    ASSERT_TRUE(PlatformNetSend(bot->connection, send.data(), send.size()));
    ASSERT_TRUE(WaitForEnd(host, std::chrono::seconds(30))) << host->seen;
}

}  // namespace

// A peer that sends what no screen could: the host's game stops the match with a message naming
// the fault, tells the peer, and ends; the relay carries on.
TEST_F(OnlinePlay, AnImpossibleShotFromThePeerStopsTheMatchNamingTheFault) {
    GLISSARA_REQUIRE_SIM(Binary("glissara-sim"));
    // The host throws its own deliveries from records, so that the peer's turn comes by itself.
    const fs::path script = Script();
    ASSERT_FALSE(script.empty());
    struct Case {
        const char* what;
        std::string body;
        const char* named;
    };
    const std::string plain = R"("shot":{"spin":14,"aimX":119,"aimY":1742,"power":9.5,"controls":[]})";
    const Case cases[] = {
        {"a power past the dial", R"({"kind":"release","version":2,"end":1,"delivery":1,"team":0,"shot":{"spin":14,"aimX":119,)"
                                  R"("aimY":1742,"power":99,"controls":[]},"through":0})",
         "shot.power is out of range"},
        {"a tap of no button", R"({"kind":"sweep","ticks":"3~"})", "neither a count nor a control"},
        {"a stone out of turn", R"({"kind":"release","version":2,"end":2,"delivery":9,"team":0,)" + plain + R"(,"through":0})",
         "out of turn"},
        {"sweeping for no delivery", R"({"kind":"rest","end":1,"delivery":1,"team":0,"ticks":"",)"
                                     R"("digest":"0000000000000000"})",
         "no delivery under way"},
        {"a message of no kind", R"({"kind":"teleport"})", "kind is not one this version knows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Child host;
        Bot bot;
        ASSERT_NO_FATAL_FAILURE(GuestSendsAndHostEnds(&host, &bot, dir.path, url, script, c.body));
        EXPECT_EQ(host.status, 1) << host.seen;
        EXPECT_NE(host.seen.find("The match stops: the other device sent"), std::string::npos) << host.seen;
        EXPECT_NE(host.seen.find(c.named), std::string::npos) << host.seen;
        // The peer is told why, as a code: the words are its own to say.
        const std::string told = BotReadUntil(&bot, "\"kind\":\"stop\"", std::chrono::seconds(20));
        EXPECT_NE(told.find("\"reason\":\"impossible\""), std::string::npos) << told;
    }
    EXPECT_EQ(relay.pid > 0 && kill(relay.pid, 0) == 0, true) << "the relay went down";
}
#endif

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
// A device of the first version, as a peer: its release (which had no version), or its refusal of
// this host's set-up, ends the match with both versions named, and it is told so.
TEST_F(OnlinePlay, ADeviceOfTheFirstVersionIsRefusedNamingBothVersions) {
    GLISSARA_REQUIRE_SIM(Binary("glissara-sim"));
    const fs::path script = Script();
    ASSERT_FALSE(script.empty());
    struct Case {
        const char* what;
        std::string body;
        const char* said;
    };
    const Case cases[] = {
        {"its release",
         R"({"kind":"release","end":1,"delivery":1,"team":0,"shot":{"spin":14,"aimX":119,"aimY":1742,)"
         R"("power":9.5,"controls":[]},"through":0})",
         "The match stops: the other device speaks version 1 of online play; this game needs version 2"},
        {"its refusal of the set-up",
         R"x({"kind":"stop","reason":"the other device sent a message no screen could (version is out of range)"})x",
         "The match cannot be played: the other device speaks version 1 of online play; this game needs version 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Child host;
        Bot bot;
        ASSERT_NO_FATAL_FAILURE(GuestSendsAndHostEnds(&host, &bot, dir.path, url, script, c.body));
        EXPECT_EQ(host.status, 1) << host.seen;
        EXPECT_NE(host.seen.find(c.said), std::string::npos) << host.seen;
        if (std::string(c.what) == "its release") {
            const std::string told = BotReadUntil(&bot, "\"kind\":\"stop\"", std::chrono::seconds(20));
            EXPECT_NE(told.find("speaks version 1 of online play; this game needs version 2"), std::string::npos)
                << told;
        }
    }
}
#endif

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
// The guest leaves and does not come back in time (a second here): its side loses, the host says
// so and ends; the guest, back later with its token, finds the same word in the room.
TEST_F(OnlinePlay, APlayerWhoDoesNotComeBackLosesAndBothDevicesSaySo) {
    GLISSARA_REQUIRE_SIM(Binary("glissara-sim"));
    const fs::path script = Script();
    ASSERT_FALSE(script.empty());
    setenv("GLISSARA_ONLINE_AWAY_MS", "1000", 1);
    Child host;
    const std::string code = StartScriptedHost(&host, dir.path, url, script);
    unsetenv("GLISSARA_ONLINE_AWAY_MS");
    ASSERT_NE(code, "") << host.seen;
    std::string token;
    {
        Bot bot;
        ASSERT_TRUE(BotConnect(&bot, url, JoinLine(code)));
        json joined = json::parse(BotRead(&bot, std::chrono::seconds(10)));
        ASSERT_EQ(joined["seat"], 1) << joined;
        token = joined["token"];
        ASSERT_TRUE(WaitFor(&host, "the other player is deciding", std::chrono::seconds(30)) ||
                    host.seen.find("your turn") != std::string::npos)
            << host.seen;
    }  // the guest's connection closes here
    ASSERT_TRUE(WaitForEnd(&host, std::chrono::seconds(60))) << host.seen;
    EXPECT_EQ(host.status, 1);
    EXPECT_NE(host.seen.find("waiting for the other player"), std::string::npos) << host.seen;
    EXPECT_NE(host.seen.find("the Blue player did not come back in time: Red wins the match"), std::string::npos)
        << host.seen;

    Bot back;
    ASSERT_TRUE(BotConnect(&back, url, "{\"type\":\"resume\",\"room\":\"" + code + "\",\"token\":\"" + token + "\"}"));
    const std::string told = BotReadUntil(&back, "\"kind\":\"stop\"", std::chrono::seconds(20));
    EXPECT_NE(told.find("\"reason\":\"away\""), std::string::npos) << told;
    EXPECT_NE(told.find("\"team\":0"), std::string::npos) << told;
}
#endif

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
// Another program holding the host's kept seat takes it up: the relay closes the host's connection
// as replaced, and the host says so and ends rather than taking the seat back and forth.
TEST_F(OnlinePlay, ASeatTakenUpElsewhereEndsTheOlderProgram) {
    GLISSARA_REQUIRE_SIM(Binary("glissara-sim"));
    const fs::path script = Script();
    ASSERT_FALSE(script.empty());
    Child host;
    const std::string code = StartScriptedHost(&host, dir.path, url, script);
    ASSERT_NE(code, "") << host.seen;
    std::ifstream kept(dir.path / "host" / "data" / "online.seat");
    std::string line, token;
    while (std::getline(kept, line))
        if (line.rfind("token ", 0) == 0) token = line.substr(6);
    ASSERT_EQ(token.size(), 32u);
    Bot other;
    ASSERT_TRUE(BotConnect(&other, url, "{\"type\":\"resume\",\"room\":\"" + code + "\",\"token\":\"" + token + "\"}"));
    EXPECT_NE(BotReadUntil(&other, "\"joined\"", std::chrono::seconds(10)).find("\"seat\":0"), std::string::npos);
    ASSERT_TRUE(WaitForEnd(&host, std::chrono::seconds(30))) << host.seen;
    EXPECT_EQ(host.status, 1);
    EXPECT_NE(host.seen.find("this seat was taken up again in another window or on another device"), std::string::npos)
        << host.seen;
    EXPECT_EQ(host.seen.find("connection lost: trying again"), std::string::npos) << host.seen;
}
#endif

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
// After the host's first stone (Red delivers first in the records' match), a peer whose stones
// differ: by the digest it sends back for that stone, or by the digest of its own next stone. The
// host stops the match, saying where the stones parted.
TEST_F(OnlinePlay, StonesThatDifferStopTheMatch) {
    GLISSARA_REQUIRE_SIM(Binary("glissara-sim"));
    const fs::path script = Script();
    ASSERT_FALSE(script.empty());
    const std::string wrong = "\"digest\":\"0000000000000001\"";
    struct Case {
        const char* what;
        std::vector<std::string> bodies;
        const char* said;
    };
    const Case cases[] = {
        {"its digest of the host's stone",
         {R"({"kind":"digest","end":1,"delivery":1,"team":1,)" + wrong + "}"},
         "the stones differ after end 1, delivery 1"},
        {"the digest of its own stone",
         {R"({"kind":"release","version":2,"end":1,"delivery":2,"team":0,"shot":{"spin":14,"aimX":119,"aimY":1742,)"
          R"("power":9.5,"controls":[]},"through":0})",
          R"({"kind":"rest","end":1,"delivery":2,"team":0,"ticks":"",)" + wrong + "}"},
         "the stones differ after end 1, delivery 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Child host;
        const std::string code = StartScriptedHost(&host, dir.path, url, script);
        ASSERT_NE(code, "") << host.seen;
        Bot bot;
        ASSERT_TRUE(BotConnect(&bot, url, JoinLine(code)));
        // The host's first stone, whole.
        const std::string line = BotReadUntil(&bot, "\"kind\":\"rest\"", std::chrono::seconds(30));
        ASSERT_NE(line.find("\"delivery\":1"), std::string::npos) << line;
        int id = 1;
        for (const std::string& body : c.bodies) {
            const std::string send = "{\"type\":\"send\",\"id\":" + std::to_string(id++) + ",\"body\":" + body + "}";
            ASSERT_TRUE(PlatformNetSend(bot.connection, send.data(), send.size()));
        }
        ASSERT_TRUE(WaitForEnd(&host, std::chrono::seconds(60))) << host.seen;
        EXPECT_EQ(host.status, 1);
        EXPECT_NE(host.seen.find(std::string("The match stops: ") + c.said), std::string::npos) << host.seen;
    }
}
#endif

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The accepting half of a test's link to the relay: a listener on a free loopback port, each
// connection it takes joined to a new one to the relay and handed to join (with lock held), or
// closed at once while turnAway says so. False when it cannot listen.
bool AcceptToward(int* listener, uint16_t* port, uint16_t relayPort, const std::atomic<bool>& stopping,
                  std::mutex* lock, std::vector<std::thread>* threads, std::function<bool()> turnAway,
                  std::function<void(int client, int upstream)> join) {
    *listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(*listener, (sockaddr*)&a, sizeof a) != 0 || listen(*listener, 16) != 0) return false;
    socklen_t size = sizeof a;
    getsockname(*listener, (sockaddr*)&a, &size);
    *port = ntohs(a.sin_port);
    const int listening = *listener;
    threads->emplace_back([listening, relayPort, &stopping, lock, turnAway, join] {
        for (;;) {
            int client = accept(listening, nullptr, nullptr);
            if (client < 0 || stopping) {
                if (client >= 0) close(client);
                return;
            }
            if (turnAway && turnAway()) {
                close(client);
                continue;
            }
            int upstream = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in r{};
            r.sin_family = AF_INET;
            r.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            r.sin_port = htons(relayPort);
            if (connect(upstream, (sockaddr*)&r, sizeof r) != 0) {
                close(client), close(upstream);
                continue;
            }
            std::lock_guard<std::mutex> held(*lock);
            join(client, upstream);
        }
    });
    return true;
}

// A bad network between one game and the relay, on loopback: every piece of bytes is held 300 ms
// give or take 100, one in twenty 200 ms more (a lost packet sent again), order kept; and the
// link can be cut, every connection through it closed and new ones refused, for a while.
struct FaultyLink {
    int listener = -1;
    uint16_t port = 0;
    uint16_t relayPort = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int64_t> cutUntil{0};
    std::mutex lock;
    std::vector<int> sockets;
    std::vector<std::thread> threads;
    std::mt19937 random{12345};

    ~FaultyLink() {
        stopping = true;
        CloseAll();
        if (listener >= 0) shutdown(listener, SHUT_RDWR), close(listener);
        for (std::thread& t : threads) t.join();
    }

    void CloseAll() {
        std::lock_guard<std::mutex> held(lock);
        for (int fd : sockets) shutdown(fd, SHUT_RDWR);
    }

    void Cut(int ms) {
        cutUntil = NowMs() + ms;
        CloseAll();
    }

    int HoldMs() {
        std::lock_guard<std::mutex> held(lock);
        int ms = 200 + (int)(random() % 201);
        if (random() % 20 == 0) ms += 200;
        return ms;
    }
};

struct Piece {
    int64_t due;
    std::string bytes;
};

// One direction of one connection: what from sends reaches to when it is due. When from closes,
// what it sent before still arrives, then to is closed for writing, as over a real network; a cut
// drops what is under way.
void Carry(FaultyLink* link, int from, int to) {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<Piece> queue;
    bool ended = false;
    std::thread writer([&] {
        for (;;) {
            Piece p;
            {
                std::unique_lock<std::mutex> held(lock);
                ready.wait(held, [&] { return ended || !queue.empty(); });
                if (queue.empty()) break;
                p = std::move(queue.front());
                queue.pop_front();
            }
            while (NowMs() < p.due && !link->stopping) usleep(2000);
            if (send(to, p.bytes.data(), p.bytes.size(), MSG_NOSIGNAL) != (ssize_t)p.bytes.size()) break;
        }
        shutdown(to, SHUT_WR);
    });
    int64_t last = 0;
    char buffer[16384];
    for (;;) {
        ssize_t n = recv(from, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        int64_t due = NowMs() + link->HoldMs();
        if (due < last) due = last;
        last = due;
        std::lock_guard<std::mutex> held(lock);
        queue.push_back(Piece{due, std::string(buffer, (size_t)n)});
        ready.notify_one();
    }
    {
        std::lock_guard<std::mutex> held(lock);
        ended = true;
        ready.notify_one();
    }
    writer.join();
}

bool StartLink(FaultyLink* link, uint16_t relayPort) {
    link->relayPort = relayPort;
    return AcceptToward(&link->listener, &link->port, relayPort, link->stopping, &link->lock, &link->threads,
                        [link] { return NowMs() < link->cutUntil; },
                        [link](int client, int upstream) {
                            link->sockets.push_back(client);
                            link->sockets.push_back(upstream);
                            link->threads.emplace_back(Carry, link, client, upstream);
                            link->threads.emplace_back(Carry, link, upstream, client);
                        });
}

}  // namespace

// Both games reach the relay through a bad network, and the host is cut off for 20 s in the middle
// of one of its deliveries: the match still ends as its records make it, nothing lost or twice.
TEST_F(OnlinePlay, ABadNetworkAndACutOfTwentySecondsChangeNothing) {
    GLISSARA_REQUIRE_SIM(Binary("glissara-sim"));
    const fs::path script = Script();
    ASSERT_FALSE(script.empty());
    const Logged expected = ReadLog(script);
    const uint16_t relayPort = (uint16_t)std::stoi(url.substr(url.rfind(':') + 1));
    FaultyLink hostLink, guestLink;
    ASSERT_TRUE(StartLink(&hostLink, relayPort));
    ASSERT_TRUE(StartLink(&guestLink, relayPort));
    auto through = [](const FaultyLink& link) { return "ws://127.0.0.1:" + std::to_string(link.port) + "/ws"; };

    fs::copy(GLISSARA_GAMEDIR, dir.path / "host", fs::copy_options::recursive);
    fs::copy(GLISSARA_GAMEDIR, dir.path / "guest", fs::copy_options::recursive);
    Child host, guest;
    ASSERT_TRUE(Start(&host,
                      {Binary("Glissara"), "--headless", "--virtual-clock", "--gamepath", (dir.path / "host").string(),
                       "--online", "--relay", through(hostLink), "--online-shots", script.string(), "--match-log",
                       (dir.path / "host.jsonl").string()},
                      (dir.path / "host.err").string()));
    ASSERT_TRUE(WaitFor(&host, "Glissara --join ", kStartTime)) << host.seen;
    const std::string code = host.seen.substr(host.seen.find("Glissara --join ") + 16, 11);
    ASSERT_TRUE(Start(&guest,
                      {Binary("Glissara"), "--headless", "--virtual-clock", "--gamepath", (dir.path / "guest").string(),
                       "--join", code, "--relay", through(guestLink), "--online-shots", script.string(), "--match-log",
                       (dir.path / "guest.jsonl").string()},
                      (dir.path / "guest.err").string()));
    // The host's third delivery under way on the guest's screen: the host goes.
    ASSERT_TRUE(WaitForCount(&guest, "the other player is delivering", 3, std::chrono::seconds(120))) << guest.seen;
    hostLink.Cut(20000);
    ASSERT_TRUE(WaitForEnd(&host, std::chrono::seconds(300))) << host.seen;
    ASSERT_TRUE(WaitForEnd(&guest, std::chrono::seconds(60))) << guest.seen << "\nthe host, ended with " << host.status
                                                              << ":\n" << host.seen << ReadText(dir.path / "host.err");
    EXPECT_EQ(host.status, 0) << host.seen;
    EXPECT_EQ(guest.status, 0) << guest.seen;
    EXPECT_NE(host.seen.find("connection lost: trying again"), std::string::npos) << host.seen;
    TakeOutput(&relay);
    EXPECT_NE(guest.seen.find("waiting for the other player"), std::string::npos) << guest.seen << relay.seen;
    for (const char* side : {"host.jsonl", "guest.jsonl"}) {
        SCOPED_TRACE(side);
        Logged played = ReadLog(dir.path / side);
        EXPECT_EQ(played.deliveries, expected.deliveries);
        EXPECT_EQ(played.result, expected.result);
    }
}
#endif

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
// One device's program is killed mid-match and started again with the room's code: it takes its
// kept seat back, rebuilds the match from the room's history and plays on; both end as the
// records make the match, and the seat is forgotten once it is over.
TEST_F(OnlinePlay, AProgramStartedAgainTakesItsSeatBackAndTheMatchGoesOn) {
    GLISSARA_REQUIRE_SIM(Binary("glissara-sim"));
    const fs::path script = Script();
    ASSERT_FALSE(script.empty());
    const Logged expected = ReadLog(script);

    for (const char* stopped : {"guest", "host"}) {
        SCOPED_TRACE(stopped);
        const bool hostStops = std::string(stopped) == "host";
        for (const char* side : {"host", "guest"}) {
            fs::remove_all(dir.path / side);
            fs::copy(GLISSARA_GAMEDIR, dir.path / side, fs::copy_options::recursive);
        }
        auto game = [&](Child* c, const char* side, const std::vector<std::string>& seat, const std::string& log) {
            std::vector<std::string> args = {Binary("Glissara"), "--headless", "--virtual-clock", "--gamepath",
                                              (dir.path / side).string()};
            args.insert(args.end(), seat.begin(), seat.end());
            for (const std::string& a : {std::string("--online-shots"), script.string(), std::string("--match-log"),
                                         (dir.path / log).string()})
                args.push_back(a);
            return Start(c, args, (dir.path / (log + ".err")).string());
        };
        Child host, guest, again;
        ASSERT_TRUE(game(&host, "host", {"--online", "--relay", url}, "host.jsonl"));
        ASSERT_TRUE(WaitFor(&host, "Glissara --join ", kStartTime)) << host.seen;
        const std::string code = host.seen.substr(host.seen.find("Glissara --join ") + 16, 11);
        ASSERT_TRUE(game(&guest, "guest", {"--join", code, "--relay", url}, "guest.jsonl"));

        // The one that stops has thrown a few stones: killed while the other watches its fourth.
        Child& goes = hostStops ? host : guest;
        Child& stays = hostStops ? guest : host;
        ASSERT_TRUE(WaitForCount(&stays, "the other player is delivering", 4, std::chrono::seconds(120))) << stays.seen;
        const fs::path seatFile = dir.path / stopped / "data" / "online.seat";
        EXPECT_EQ(fs::status(seatFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        kill(-goes.pid, SIGKILL);
        ASSERT_TRUE(WaitForEnd(&goes, std::chrono::seconds(10)));
        ASSERT_TRUE(WaitFor(&stays, "waiting for the other player", std::chrono::seconds(40))) << stays.seen;

        // Started again with the code alone: the relay's address comes with the kept seat.
        ASSERT_TRUE(game(&again, stopped, {"--join", code}, std::string(stopped) + "-again.jsonl"));
        ASSERT_TRUE(WaitForEnd(&stays, std::chrono::seconds(240))) << stays.seen;
        ASSERT_TRUE(WaitForEnd(&again, std::chrono::seconds(60))) << again.seen;
        EXPECT_EQ(stays.status, 0) << stays.seen;
        EXPECT_EQ(again.status, 0) << again.seen;
        EXPECT_EQ(again.seen.find("Glissara --join"), std::string::npos) << again.seen;

        const Logged whole = ReadLog(dir.path / (hostStops ? "guest.jsonl" : "host.jsonl"));
        EXPECT_EQ(whole.deliveries, expected.deliveries);
        EXPECT_EQ(whole.result, expected.result);
        // The restarted device's log starts where the history left the match and runs to its end.
        const fs::path againLog = dir.path / (std::string(stopped) + "-again.jsonl");
        const Logged rest = ReadLog(againLog);
        const size_t before = ReadLog(dir.path / (std::string(stopped) + ".jsonl")).deliveries.size();
        ASSERT_GT(rest.deliveries.size(), 0u);
        ASSERT_LE(rest.deliveries.size() + before, expected.deliveries.size());
        EXPECT_TRUE(std::equal(rest.deliveries.begin(), rest.deliveries.end(),
                               expected.deliveries.end() - (long)rest.deliveries.size()));
        EXPECT_EQ(rest.result, expected.result);
        test::RunResult replay = test::RunProgram(Binary("glissara-sim"), {"replay", againLog.string()});
        EXPECT_EQ(replay.exitCode, 0) << replay.out << replay.err;
        EXPECT_EQ(fs::file_size(seatFile), 0u);
    }
}
#endif

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
// The match ends on a device with messages still in its outbox, more than the send rate lets go at
// once: the connection goes only once the relay has taken every one, and the other seat gets them
// all, in order.
TEST_F(OnlinePlay, WhatADeviceStillOwesReachesTheRelayBeforeItsConnectionGoes) {
    test::StartHeadless("");
    ASSERT_NE(TimerControl(), 0);  // the game's waits run on its clock
    ResetOnline();
    Online.connection = PlatformNetOpen(url.c_str(), nullptr, 0);
    ASSERT_NE(Online.connection, 0);
    for (auto deadline = Clock::now() + kStartTime;
         PlatformNetState(Online.connection, nullptr, 0) == NET_CONNECTING && Clock::now() < deadline;)
        usleep(5000);
    const std::string create = "{\"type\":\"create\"}";
    ASSERT_TRUE(PlatformNetSend(Online.connection, create.data(), create.size()));
    std::string line;
    size_t length = 0;
    for (auto deadline = Clock::now() + kStartTime; line.empty() && Clock::now() < deadline; usleep(5000))
        if (PlatformNetReceive(Online.connection, Online.text, sizeof Online.text, &length)) line.assign(Online.text, length);
    ASSERT_NE(line.find("\"joined\""), std::string::npos) << line;
    Bot guest;
    ASSERT_TRUE(BotConnect(&guest, url, JoinLine(json::parse(line)["room"].get<std::string>())));
    ASSERT_NE(BotReadUntil(&guest, "\"joined\"", kStartTime).find("\"seat\":1"), std::string::npos);

    // Twice the burst, none sent yet, the send rate spent.
    Online.stage = OnlinePlaying;
    Online.joinedOnce = 1;
    Online.seated = 1;
    Online.seat = 0;
    const int64_t owed = 2 * kOnlineSendBurst;
    for (int64_t id = 1; id <= owed; id++) {
        const std::string body = "{\"kind\":\"digest\",\"end\":1,\"delivery\":" + std::to_string(id % 16 + 1) +
                                 ",\"team\":1,\"digest\":\"" + std::to_string(1000000000000000 + id) + "\"}";
        const uint32_t size = (uint32_t)body.size();
        OnlineOutbox& o = Online.outbox;
        std::memcpy(o.bytes + o.used, &id, 8);
        std::memcpy(o.bytes + o.used + 8, &size, 4);
        std::memcpy(o.bytes + o.used + 12, body.data(), size);
        o.used += 12 + size;
    }
    Online.nextId = owed + 1;
    Online.outbox.tokens = 0;
    Online.outbox.refilledAt = PlatformRealMilliseconds();
    ResetOnline();
    EXPECT_EQ(Online.connection, 0);

    std::vector<int64_t> got;
    for (auto deadline = Clock::now() + kStartTime; (int64_t)got.size() < owed && Clock::now() < deadline;) {
        const std::string message = BotRead(&guest, std::chrono::seconds(5));
        if (message.find("\"type\":\"message\"") == std::string::npos) continue;
        got.push_back(std::stoll(json::parse(message)["body"]["digest"].get<std::string>()) - 1000000000000000);
    }
    std::vector<int64_t> sent(owed);
    for (int64_t id = 1; id <= owed; id++) sent[id - 1] = id;
    EXPECT_EQ(got, sent);
}
#endif

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
// The connection dropped with messages handed to it that the relay never took, and more were made
// while it was down: on the new connection they all go again from the first the relay has not
// acknowledged, once it has given the seat back, and the other seat gets each once, in order.
TEST_F(OnlinePlay, AfterADroppedConnectionTheMessagesGoAgainFromTheFirstTheRelayLacks) {
    test::StartHeadless("");
    ASSERT_NE(TimerControl(), 0);  // the game's waits run on its clock
    ResetOnline();
    Bot host, guest;
    ASSERT_TRUE(BotConnect(&host, url, "{\"type\":\"create\"}"));
    const json joined = json::parse(BotReadUntil(&host, "\"joined\"", kStartTime));
    const std::string room = joined["room"], token = joined["token"];
    ASSERT_TRUE(BotConnect(&guest, url, JoinLine(room)));
    ASSERT_NE(BotReadUntil(&guest, "\"joined\"", kStartTime).find("\"seat\":1"), std::string::npos);
    PlatformNetClose(host.connection);  // the host's seat is this device's from here
    host.connection = 0;

    // Messages 1 to 3 were handed to the connection that dropped, 4 and 5 made since.
    Online.stage = OnlinePlaying;
    Online.hosting = 1;
    Online.haveSetUp = Online.setUpSent = 1;
    Online.joinedOnce = Online.seated = 1;
    Online.seat = 0;
    std::snprintf(Online.relayUrl, sizeof Online.relayUrl, "%s", url.c_str());
    std::snprintf(Online.room, sizeof Online.room, "%s", room.c_str());
    std::snprintf(Online.token, sizeof Online.token, "%s", token.c_str());
    const int64_t owed = 5;
    for (int64_t id = 1; id <= owed; id++) {
        const std::string body = "{\"kind\":\"digest\",\"end\":1,\"delivery\":" + std::to_string(id) +
                                 ",\"team\":1,\"digest\":\"000000000000000" + std::to_string(id) + "\"}";
        const uint32_t size = (uint32_t)body.size();
        OnlineOutbox& o = Online.outbox;
        std::memcpy(o.bytes + o.used, &id, 8);
        std::memcpy(o.bytes + o.used + 8, &size, 4);
        std::memcpy(o.bytes + o.used + 12, body.data(), size);
        o.used += 12 + size;
    }
    Online.nextId = owed + 1;
    Online.outbox.sentId = 3;
    Online.connection = PlatformNetOpen("ws://127.0.0.1:1/ws", nullptr, 0);  // nothing listens there
    ASSERT_NE(Online.connection, 0);

    std::vector<std::string> got;
    char text[NET_MAX_MESSAGE];
    for (auto deadline = Clock::now() + kStartTime;
         (int64_t)got.size() < owed && Online.stage == OnlinePlaying && Clock::now() < deadline;) {
        OnlinePump();
        size_t length = 0;
        if (!PlatformNetReceive(guest.connection, text, sizeof text, &length)) {
            usleep(5000);
            continue;
        }
        const json line = json::parse(std::string(text, length));
        if (line["type"] == "message") got.push_back(line["body"]["digest"]);
    }
    EXPECT_EQ(Online.stage, OnlinePlaying) << Online.status;
    EXPECT_EQ(got, (std::vector<std::string>{"0000000000000001", "0000000000000002", "0000000000000003",
                                             "0000000000000004", "0000000000000005"}));
    ResetOnline();
}
#endif

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
// While the other team's shot is awaited the panel, which only its thrower can use, is shut and the
// ice says what the other player is doing: deciding, then, once its connection has gone, away.
TEST_F(OnlinePlay, TheScreenSaysWhileTheOtherPlayerDecidesOrIsAway) {
    // A host that sets the match up (Red delivers first after the draw of seed 3) and throws nothing.
    auto host = std::make_unique<Bot>();
    ASSERT_TRUE(BotConnect(host.get(), url, "{\"type\":\"create\"}"));
    json joined = json::parse(BotRead(host.get(), std::chrono::seconds(10)));
    const std::string code = joined["room"];
    const std::string setUp = "{\"type\":\"send\",\"id\":1,\"body\":{\"kind\":\"setUp\",\"version\":2,\"ends\":3,\"drawSeed\":3}}";
    ASSERT_TRUE(PlatformNetSend(host->connection, setUp.data(), setUp.size()));

    fs::copy(GLISSARA_GAMEDIR, dir.path / "guest", fs::copy_options::recursive);
    Child guest;
    const fs::path deciding = dir.path / "deciding.png", waiting = dir.path / "waiting.png";
    ASSERT_TRUE(Start(&guest,
                      {Binary("Glissara"), "--headless", "--gamepath", (dir.path / "guest").string(), "--join", code,
                       "--relay", url, "--screenshot", "9000:" + deciding.string(), "--screenshot",
                       "13000:" + waiting.string(), "--exit-after", "13500"},
                      (dir.path / "guest.err").string()));
    ASSERT_TRUE(WaitFor(&guest, "the other player is deciding", kStartTime)) << guest.seen;
    for (auto until = Clock::now() + kStartTime; !fs::exists(deciding) && Clock::now() < until;)
        WaitFor(&guest, "\x01", std::chrono::seconds(1));
    ASSERT_TRUE(fs::exists(deciding)) << guest.seen;
    host.reset();  // the host's connection closes
    ASSERT_TRUE(WaitForEnd(&guest, std::chrono::seconds(30))) << guest.seen;
    EXPECT_EQ(guest.status, 0) << guest.seen;
    EXPECT_NE(guest.seen.find("waiting for the other player"), std::string::npos) << guest.seen;

    const fs::path expected = fs::path(GLISSARA_SOURCE_DIR) / "tests" / "regress" / "online";
    for (const fs::path& shot : {deciding, waiting}) {
        SCOPED_TRACE(shot.filename().string());
        ASSERT_TRUE(fs::exists(shot));
        if (test::UpdateExpectedRequested()) {
            fs::create_directories(expected);
            fs::copy_file(shot, expected / shot.filename(), fs::copy_options::overwrite_existing);
            continue;
        }
        EXPECT_EQ(test::ComparePngFiles(shot.string(), (expected / shot.filename()).string()), "");
    }
}
#endif

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
namespace {

struct PixelBox {
    int left, top, right, bottom;  // inclusive
};

// The screenshot against the expected image everywhere but in box, where the room's code (a new
// one each time) stands: there it must hold letters, not the bare panel. "" when it matches.
std::string CompareAllBut(const fs::path& shot, const fs::path& expected, PixelBox box) {
    auto read = [](const fs::path& path) {
        std::ifstream f(path, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)),
                                          std::istreambuf_iterator<char>());
    };
    int w, h, ew, eh;
    std::vector<unsigned char> a, e;
    if (!test::DecodePng(read(shot), &w, &h, &a)) return "the screenshot is not a readable PNG";
    if (!test::DecodePng(read(expected), &ew, &eh, &e)) return "no readable expected image";
    if (w != ew || h != eh) return "the sizes differ";
    int outside = 0, inkInside = 0;
    PixelBox seen{w, h, -1, -1};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const size_t i = ((size_t)y * w + x) * 3;
            const bool inside = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
            if (!inside) {
                if (std::memcmp(&a[i], &e[i], 3) == 0) continue;
                outside++;
                seen = {std::min(seen.left, x), std::min(seen.top, y), std::max(seen.right, x),
                        std::max(seen.bottom, y)};
            } else {
                const size_t corner = ((size_t)box.top * w + box.left) * 3;
                inkInside += std::memcmp(&a[i], &a[corner], 3) != 0;
            }
        }
    if (outside)
        return std::to_string(outside) + " pixels differ outside the code, within (" +
               std::to_string(seen.left) + ", " + std::to_string(seen.top) + ")-(" +
               std::to_string(seen.right) + ", " + std::to_string(seen.bottom) + ")";
    if (inkInside < 20) return "no code is written";
    return "";
}

}  // namespace

// The host waits on a panel over the title with the room's code, its colour and "Waiting for your
// friend" until the friend comes; then the match opens, its status still naming the colour.
TEST_F(OnlinePlay, TheHostWaitsOnAPanelShowingTheCodeUntilTheFriendComes) {
    fs::copy(GLISSARA_GAMEDIR, dir.path / "host", fs::copy_options::recursive);
    const fs::path shot = dir.path / "host_waiting.png";
    Child host;
    ASSERT_TRUE(Start(&host,
                      {Binary("Glissara"), "--headless", "--gamepath", (dir.path / "host").string(),
                       "--online", "--relay", url, "--screenshot", "12000:" + shot.string()},
                      (dir.path / "host.err").string()));
    ASSERT_TRUE(WaitFor(&host, "Glissara --join ", std::chrono::seconds(30))) << host.seen;
    const std::string code = host.seen.substr(host.seen.find("Glissara --join ") + 16, 11);
    EXPECT_NE(host.seen.find("Glissara --join " + code + "). You play Red."), std::string::npos) << host.seen;
    ASSERT_TRUE(WaitFor(&host, "Room " + code + ": waiting for your friend to join (you play Red)",
                        std::chrono::seconds(30)))
        << host.seen;
    for (auto until = Clock::now() + std::chrono::seconds(40); !fs::exists(shot) && Clock::now() < until;)
        WaitFor(&host, "\x01", std::chrono::seconds(1));
    ASSERT_TRUE(fs::exists(shot)) << host.seen;
    const fs::path expected =
        fs::path(GLISSARA_SOURCE_DIR) / "tests" / "regress" / "online" / "host_waiting.png";
    if (test::UpdateExpectedRequested()) {
        fs::copy_file(shot, expected, fs::copy_options::overwrite_existing);
    } else {
        // "Room XXXXX-XXXXX" centred on the panel's first line, eight pixels a letter (a glyph may
        // reach into the space before it).
        EXPECT_EQ(CompareAllBut(shot, expected, {88, 86, 191, 105}), "");
    }

    Bot guest;
    ASSERT_TRUE(BotConnect(&guest, url, JoinLine(code)));
    bool turns = false;
    for (auto until = Clock::now() + std::chrono::seconds(30); !turns && Clock::now() < until;) {
        WaitFor(&host, "\x01", std::chrono::seconds(1));
        turns = host.seen.find("your turn (you play Red)") != std::string::npos ||
                host.seen.find("the other player is deciding (you play Red)") != std::string::npos;
    }
    EXPECT_TRUE(turns) << host.seen;
}
#endif

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
// The relay's refusal is said in a player's words; and while the relay cannot be reached, the ice
// says so instead of blaming the other player.
TEST_F(OnlinePlay, RelayFaultsAreSaidInPlayersWords) {
    fs::copy(GLISSARA_GAMEDIR, dir.path / "lost", fs::copy_options::recursive);
    Child lost;
    ASSERT_TRUE(Start(&lost,
                      {Binary("Glissara"), "--headless", "--virtual-clock", "--gamepath",
                       (dir.path / "lost").string(), "--join", "AAAAA-AAAAA", "--relay", url},
                      (dir.path / "lost.err").string()));
    ASSERT_TRUE(WaitForEnd(&lost, std::chrono::seconds(60))) << lost.seen;
    EXPECT_EQ(lost.status, 1);
    EXPECT_NE(
        lost.seen.find("Online play: there is no match with that code on the relay (check the code, or the "
                       "match is over)."),
        std::string::npos)
        << lost.seen;

    // A host that sets the match up (Red delivers first after the draw of seed 3) and throws nothing.
    Bot host;
    ASSERT_TRUE(BotConnect(&host, url, "{\"type\":\"create\"}"));
    json joined = json::parse(BotRead(&host, std::chrono::seconds(10)));
    const std::string code = joined["room"];
    const std::string setUp =
        "{\"type\":\"send\",\"id\":1,\"body\":{\"kind\":\"setUp\",\"version\":2,\"ends\":3,\"drawSeed\":3}}";
    ASSERT_TRUE(PlatformNetSend(host.connection, setUp.data(), setUp.size()));
    fs::copy(GLISSARA_GAMEDIR, dir.path / "guest", fs::copy_options::recursive);
    const fs::path shot = dir.path / "relay_unreachable.png";
    Child guest;
    ASSERT_TRUE(
        Start(&guest,
              {Binary("Glissara"), "--headless", "--gamepath", (dir.path / "guest").string(), "--join", code,
               "--relay", url, "--screenshot", "15000:" + shot.string(), "--exit-after", "15500"},
              (dir.path / "guest.err").string()));
    ASSERT_TRUE(WaitFor(&guest, "the other player is deciding (you play Blue)", std::chrono::seconds(20)))
        << guest.seen;
    ASSERT_FALSE(fs::exists(shot)) << "too late to take the relay away before the screenshot";
    test::EndProgram(relay.pid, SIGKILL);
    relay.pid = -1;
    ASSERT_TRUE(WaitFor(&guest, "connection lost: trying again (you play Blue)", std::chrono::seconds(20)))
        << guest.seen;
    ASSERT_TRUE(WaitForEnd(&guest, std::chrono::seconds(40))) << guest.seen;
    ASSERT_TRUE(fs::exists(shot)) << guest.seen;
    const fs::path expected =
        fs::path(GLISSARA_SOURCE_DIR) / "tests" / "regress" / "online" / shot.filename();
    if (test::UpdateExpectedRequested()) {
        fs::copy_file(shot, expected, fs::copy_options::overwrite_existing);
    } else {
        EXPECT_EQ(test::ComparePngFiles(shot.string(), expected.string()), "");
    }
}
#endif

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY) && defined(GLISSARA_TLS_FORWARD)
namespace {

// The TLS front (tests/tls/tls_forward.cpp) before the relay at relayUrl, as a published relay's
// proxy is, with a certificate for name from a CA of its own whose certificate it writes to ca;
// the port it listens on, or "".
std::string StartTls(Child* front, const fs::path& dir, const std::string& relayUrl, const std::string& name,
                     const fs::path& ca) {
    const size_t colon = relayUrl.rfind(':'), slash = relayUrl.rfind('/');
    if (!Start(front,
               {GLISSARA_TLS_FORWARD, "--to", relayUrl.substr(colon + 1, slash - colon - 1), "--name", name, "--ca-out",
                ca.string()},
               (dir / "tls.err").string()) ||
        !WaitFor(front, "listening on 127.0.0.1:", kStartTime) || !WaitFor(front, "\n", kStartTime))
        return "";
    const size_t at = front->seen.find("127.0.0.1:") + 10;
    return front->seen.substr(at, front->seen.find('\n') - at);
}

// SSL_CERT_FILE, the trust store of the programs started while it lives: file, or the system's
// own when file is empty; then what it was.
struct TrustedCertificates {
    bool had = false;
    std::string before;
    explicit TrustedCertificates(const fs::path& file) {
        if (const char* v = getenv("SSL_CERT_FILE")) had = true, before = v;
        if (file.empty()) {
            unsetenv("SSL_CERT_FILE");
        } else {
            setenv("SSL_CERT_FILE", file.c_str(), 1);
        }
    }
    ~TrustedCertificates() {
        if (had) {
            setenv("SSL_CERT_FILE", before.c_str(), 1);
        } else {
            unsetenv("SSL_CERT_FILE");
        }
    }
};

}  // namespace

// The match through a TLS front, as a published relay is reached: wss:// to the front, its CA
// trusted through SSL_CERT_FILE, the host named to it in the handshake (SNI).
TEST_F(OnlinePlay, TwoGamesThroughTlsPlayTheSameMatch) {
    GLISSARA_REQUIRE_SIM(Binary("glissara-sim"));
    const fs::path script = Script();
    ASSERT_FALSE(script.empty());
    Child front;
    const std::string& relayUrl = url;
    const std::string port = StartTls(&front, dir.path, relayUrl, "localhost", dir.path / "ca.pem");
    ASSERT_NE(port, "") << front.seen;

    TrustedCertificates trusted(dir.path / "ca.pem");
    std::string code;
    ASSERT_NO_FATAL_FAILURE(PlayTheScriptedMatch(dir.path, "wss://localhost:" + port + "/ws", script, &code));
    EXPECT_TRUE(WaitFor(&relay, "room " + code + " seat 1 joined", kStartTime)) << relay.seen;
    EXPECT_TRUE(WaitForCount(&front, "handshake: sni localhost\n", 2, kStartTime)) << front.seen;
    EXPECT_EQ(front.seen.find("handshake failed"), std::string::npos) << front.seen;
}

// wss:// never falls back: a certificate that fails verification, or no TLS at all, closes the
// connection before a byte reaches the relay, and the game says what is wrong and ends with its
// error status.
TEST_F(OnlinePlay, ACertificateThatFailsVerificationIsRefusedNamingTheFault) {
    const std::string& relayUrl = url;
    const std::string relayPort = relayUrl.substr(relayUrl.rfind(':') + 1, relayUrl.rfind('/') - relayUrl.rfind(':') - 1);
    struct Case {
        const char* what;
        const char* certified;  // the name in the front's certificate; none: the relay itself, no TLS
        const char* host;       // the URL's
        bool trusted;           // the front's CA in SSL_CERT_FILE
        const char* said;       // after "HOST:PORT: "
    };
    const Case cases[] = {
        {"a CA the system does not trust", "localhost", "localhost", false, "unable to get local issuer certificate"},
        {"another host's name", "otherhost", "localhost", true, "hostname mismatch"},
        {"another host's name for an address", "otherhost", "127.0.0.1", true, "IP address mismatch"},
        {"a relay without TLS", nullptr, "127.0.0.1", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Child front;
        const std::string port =
            c.certified ? StartTls(&front, dir.path, relayUrl, c.certified, dir.path / "ca.pem") : relayPort;
        ASSERT_NE(port, "") << front.seen;
        const std::string at = std::string(c.host) + ":" + port;
        const std::string expected =
            c.certified ? "certificate verify failed for " + at + ": " + c.said : "no TLS at " + at + ": ";

        TrustedCertificates trusted(c.trusted ? dir.path / "ca.pem" : fs::path());
        Child host;
        fs::remove_all(dir.path / "host");
        fs::copy(GLISSARA_GAMEDIR, dir.path / "host", fs::copy_options::recursive);
        ASSERT_TRUE(Start(&host,
                          {Binary("Glissara"), "--headless", "--virtual-clock", "--gamepath", (dir.path / "host").string(),
                           "--online", "--relay", "wss://" + at + "/ws"},
                          (dir.path / "host.err").string()));
        ASSERT_TRUE(WaitForEnd(&host, std::chrono::seconds(30))) << host.seen;
        EXPECT_EQ(host.status, 2) << host.seen;
        EXPECT_NE(host.seen.find("Online play: no relay at wss://" + at + "/ws (" + expected), std::string::npos)
            << host.seen;
        EXPECT_EQ(host.seen.find("Glissara --join"), std::string::npos) << host.seen;
        if (c.certified) {
            EXPECT_TRUE(WaitFor(&front, "handshake failed", std::chrono::seconds(5))) << front.seen;
            EXPECT_EQ(front.seen.find("handshake: sni"), std::string::npos) << front.seen;
        }
    }
    // Not one room: nothing of the game's reached the relay.
    TakeOutput(&relay);
    EXPECT_EQ(relay.seen.find("created"), std::string::npos) << relay.seen;
}
#endif

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
namespace {

// A host throwing its stones from script, with its match log and variables of its own; the room's
// code, or "" when it showed none.
std::string StartLoggedHost(Child* host, const fs::path& dir, const std::string& url, const fs::path& script,
                            const std::vector<std::string>& extra = {}) {
    fs::remove_all(dir / "host");
    fs::copy(GLISSARA_GAMEDIR, dir / "host", fs::copy_options::recursive);
    if (!Start(host,
               {Binary("Glissara"), "--headless", "--virtual-clock", "--gamepath", (dir / "host").string(), "--online",
                "--relay", url, "--online-shots", script.string(), "--match-log", (dir / "host.jsonl").string()},
               (dir / "host.err").string(), extra) ||
        !WaitFor(host, "Glissara --join ", std::chrono::seconds(30)))
        return "";
    return host->seen.substr(host->seen.find("Glissara --join ") + 16, 11);
}

// The result line of a match log, or "".
std::string ResultLine(const fs::path& log) {
    std::ifstream in(log);
    std::string result;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"type\":\"result\"") != std::string::npos) result = line;
    return result;
}

// The guest's seat taken by a bot that lets the host's first stone come to rest, then releases
// Blue's stone with its sweeping known through `through` and sends nothing more, staying
// connected. False when the room did not get that far.
bool ReleaseAndFallSilent(Bot* bot, const std::string& url, const std::string& code, int through) {
    if (!BotConnect(bot, url, JoinLine(code))) return false;
    if (BotReadUntil(bot, "\"kind\":\"rest\"", std::chrono::seconds(60)).find("\"delivery\":1") == std::string::npos)
        return false;
    const std::string release =
        R"({"type":"send","id":1,"body":{"kind":"release","version":2,"end":1,"delivery":2,"team":0,"shot":{"spin":14,)"
        R"("aimX":119,"aimY":1742,"power":9.5,"controls":[]},"through":)" +
        std::to_string(through) + "}}";
    return PlatformNetSend(bot->connection, release.data(), release.size()) != 0;
}

}  // namespace

// The other device releases a stone and then sends nothing, its connection still open: once its
// delivery has gone unheard for long enough the host counts that player away since its last word,
// as if gone, says whose device is silent and for how long, and wins on time (the limit made short
// here); its log says it won, the peer is told why.
TEST_F(OnlinePlay, ADeliveryThatGoesSilentCountsItsPlayerAwayAndTheMatchIsWonOnTime) {
    GLISSARA_REQUIRE_SIM(Binary("glissara-sim"));
    const fs::path script = Script();
    ASSERT_FALSE(script.empty());
    Child host;
    const std::string code = StartLoggedHost(&host, dir.path, url, script, {"GLISSARA_ONLINE_AWAY_MS=20000"});
    ASSERT_NE(code, "") << host.seen;
    Bot bot;
    ASSERT_TRUE(ReleaseAndFallSilent(&bot, url, code, 0));
    ASSERT_TRUE(WaitForEnd(&host, std::chrono::seconds(90))) << host.seen;
    EXPECT_EQ(host.status, 1) << host.seen;
    // Silent since its release: away from then, said from the bound on, lost 20 s after it.
    EXPECT_NE(host.seen.find("no word from the Blue device for 0:1"), std::string::npos) << host.seen;
    EXPECT_EQ(host.seen.find("no word from the Blue device for 0:0"), std::string::npos) << host.seen;
    EXPECT_NE(host.seen.find("The match stops: the Blue player did not come back in time: Red wins the match."),
              std::string::npos)
        << host.seen;
    // The log's end and winner are the box's, whatever the points.
    const std::string result = ResultLine(dir.path / "host.jsonl");
    EXPECT_NE(result.find("\"ended\":\"away\""), std::string::npos) << result;
    EXPECT_NE(result.find("\"winner\":\"red\""), std::string::npos) << result;
    test::RunResult replay = test::RunProgram(Binary("glissara-sim"), {"replay", (dir.path / "host.jsonl").string()});
    EXPECT_EQ(replay.exitCode, 0) << replay.out << replay.err;
    EXPECT_NE(replay.out.find("won by Red, Blue away"), std::string::npos) << replay.out;
    const std::string told = BotReadUntil(&bot, "\"kind\":\"stop\"", std::chrono::seconds(20));
    EXPECT_NE(told.find("\"reason\":\"away\""), std::string::npos) << told;
}

// A game waiting on the other device's delivery, with its stone held mid-way or at rest before
// the delivery's last word, ends at once on SIGTERM, as if its window were closed: status 0 and
// the match log closed as a match left.
TEST_F(OnlinePlay, AGameWaitingOnTheOtherDeviceEndsAtOnceOnSigterm) {
    GLISSARA_REQUIRE_SIM(Binary("glissara-sim"));
    const fs::path script = Script();
    ASSERT_FALSE(script.empty());
    const struct {
        const char* what;
        int through;  // the released stone's sweeping known through this tick
    } cases[] = {{"a stone held mid-way", 0}, {"a stone at rest before the delivery's rest", 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Child host;
        const std::string code = StartLoggedHost(&host, dir.path, url, script);
        ASSERT_NE(code, "") << host.seen;
        Bot bot;
        ASSERT_TRUE(ReleaseAndFallSilent(&bot, url, code, c.through));
        ASSERT_TRUE(WaitFor(&host, "the other player is delivering", std::chrono::seconds(30))) << host.seen;
        // The stone run as far as its sweeping is known: the delivery's line is in the log once it
        // is at rest.
        auto logged = [&] {
            std::ifstream in(dir.path / "host.jsonl");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return text.find("\"delivery\":2") != std::string::npos;
        };
        if (c.through > 0) {
            for (auto until = Clock::now() + std::chrono::seconds(60); !logged() && Clock::now() < until;)
                WaitFor(&host, "\x01", std::chrono::seconds(1));
            ASSERT_TRUE(logged()) << host.seen;
        }
        const auto signalled = Clock::now();
        kill(host.pid, SIGTERM);
        ASSERT_TRUE(WaitForEnd(&host, std::chrono::seconds(30))) << host.seen;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled).count();
        EXPECT_LT(took, 5000) << host.seen;
        EXPECT_EQ(host.status, 0) << host.seen;
        const std::string result = ResultLine(dir.path / "host.jsonl");
        EXPECT_NE(result.find("\"ended\":\"left\""), std::string::npos) << result;
    }
}

namespace {

// A link between one game and the relay that passes bytes as they come, until it is told to go
// silent: from then on what its connections carry is dropped both ways, their sockets left open,
// as a cut somewhere on the way does; connections made later pass again.
struct SilentLink {
    int listener = -1;
    uint16_t port = 0, relayPort = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> silentBelow{0};  // connections numbered below this carry nothing
    std::mutex lock;
    std::vector<int> sockets;
    std::vector<std::thread> threads;
    int made = 0;

    ~SilentLink() {
        stopping = true;
        {
            std::lock_guard<std::mutex> held(lock);
            for (int fd : sockets) shutdown(fd, SHUT_RDWR);
        }
        if (listener >= 0) shutdown(listener, SHUT_RDWR), close(listener);
        for (std::thread& t : threads) t.join();
        for (int fd : sockets) close(fd);
    }

    void GoSilent() {
        std::lock_guard<std::mutex> held(lock);
        silentBelow = made;
    }

    static void Pass(SilentLink* link, int number, int from, int to) {
        char buffer[16384];
        for (ssize_t n; (n = recv(from, buffer, sizeof buffer, 0)) > 0;) {
            if (number < link->silentBelow) continue;
            if (send(to, buffer, (size_t)n, MSG_NOSIGNAL) != n) break;
        }
        if (number >= link->silentBelow || link->stopping) shutdown(to, SHUT_RDWR);
    }

    bool Start(uint16_t toPort) {
        relayPort = toPort;
        return AcceptToward(&listener, &port, relayPort, stopping, &lock, &threads, nullptr,
                            [this](int client, int upstream) {
                                const int number = made++;
                                sockets.push_back(client);
                                sockets.push_back(upstream);
                                threads.emplace_back(Pass, this, number, client, upstream);
                                threads.emplace_back(Pass, this, number, upstream, client);
                            });
    }
};

}  // namespace

// The host's link goes silent in the middle of the match without closing: its game finds the
// connection dead within 30 s, takes its seat up again as after a closed one, and both games end
// with the records' match.
TEST_F(OnlinePlay, AConnectionCutSilentlyIsFoundAndTakenUpAgain) {
    GLISSARA_REQUIRE_SIM(Binary("glissara-sim"));
    const fs::path script = Script();
    ASSERT_FALSE(script.empty());
    const Logged expected = ReadLog(script);
    SilentLink link;
    ASSERT_TRUE(link.Start((uint16_t)std::stoi(url.substr(url.rfind(':') + 1))));
    const std::string through = "ws://127.0.0.1:" + std::to_string(link.port) + "/ws";
    Child host, guest;
    const std::string code = StartLoggedHost(&host, dir.path, through, script);
    ASSERT_NE(code, "") << host.seen;
    fs::copy(GLISSARA_GAMEDIR, dir.path / "guest", fs::copy_options::recursive);
    ASSERT_TRUE(Start(&guest,
                      {Binary("Glissara"), "--headless", "--virtual-clock", "--gamepath", (dir.path / "guest").string(),
                       "--join", code, "--relay", url, "--online-shots", script.string(), "--match-log",
                       (dir.path / "guest.jsonl").string()},
                      (dir.path / "guest.err").string()));
    auto deadline = Clock::now() + std::chrono::seconds(120);
    while (Count(guest.seen, "the other player is delivering") < 3 && Clock::now() < deadline)
        WaitFor(&guest, "\x01", std::chrono::seconds(1));
    ASSERT_GE(Count(guest.seen, "the other player is delivering"), 3u) << guest.seen;
    const size_t before = host.seen.size();
    const auto cut = Clock::now();
    link.GoSilent();
    ASSERT_TRUE(WaitFor(&host, "connection lost: trying again", std::chrono::seconds(60))) << host.seen;
    const auto found = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - cut).count();
    EXPECT_EQ(host.seen.substr(0, before).find("connection lost"), std::string::npos) << host.seen;
    EXPECT_LT(found, 30000);
    ASSERT_TRUE(WaitForEnd(&host, std::chrono::seconds(300))) << host.seen;
    ASSERT_TRUE(WaitForEnd(&guest, std::chrono::seconds(60))) << guest.seen;
    EXPECT_EQ(host.status, 0) << host.seen;
    EXPECT_EQ(guest.status, 0) << guest.seen;
    for (const char* side : {"host.jsonl", "guest.jsonl"}) {
        SCOPED_TRACE(side);
        const Logged played = ReadLog(dir.path / side);
        EXPECT_EQ(played.deliveries, expected.deliveries);
        EXPECT_EQ(played.result, expected.result);
    }
}
#endif

// The network service reaches ws:// and wss:// addresses; anything else is refused at once,
// saying why.
TEST(OnlineAddresses, AddressesOtherThanWsOrWssAreRefusedSayingWhy) {
    const struct {
        const char* url;
        const char* said;
    } cases[] = {
        {"http://relay.example.org/ws", "not a ws:// or wss:// address"},
        {"wss:relay.example.org/ws", "not a ws:// or wss:// address"},
        {"", "not a ws:// or wss:// address"},
        {"wss:///ws", "no host in the address"},
        {"ws://[::1]:8787/ws", "no host in the address"},
        {"wss://relay.example.org:65536/ws", "a bad host or port in the address"},
        {"ws://relay.example.org:/ws", "a bad host or port in the address"},
        {"wss://:443/ws", "a bad host or port in the address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        char error[120] = "";
        EXPECT_EQ(PlatformNetOpen(c.url, error, sizeof error), 0);
        EXPECT_STREQ(error, c.said);
    }
}

#if __has_include(<nlohmann/json.hpp>) && defined(GLISSARA_RELAY_BINARY)
// A relay that keeps its rooms in a folder is killed while the host's delivery streams to the
// guest, and started again on the same port and folder: both devices take their seats back and
// the match ends as its records make it, each of the host's deliveries played once on the guest.
TEST_F(OnlinePlay, AMatchGoesOnThroughARelayKilledAndStartedAgainOnItsFolder) {
    GLISSARA_REQUIRE_SIM(Binary("glissara-sim"));
    const fs::path script = Script();
    ASSERT_FALSE(script.empty());
    const Logged expected = ReadLog(script);
    const std::string rooms = (dir.path / "rooms").string();
    auto startKeeping = [&](Child* c, const std::string& port, const char* err) {
        return Start(c,
                     {GLISSARA_RELAY_BINARY, "--port", port, "--bind", "127.0.0.1", "--rate", "5000", "--burst", "5000",
                      "--data", rooms},
                     (dir.path / err).string()) &&
               WaitFor(c, "listening on 127.0.0.1:", std::chrono::seconds(10)) && WaitFor(c, "\n", std::chrono::seconds(5));
    };
    Child first, second;
    ASSERT_TRUE(startKeeping(&first, "0", "first.err")) << first.seen;
    const size_t colon = first.seen.rfind(':', first.seen.find('\n'));
    const std::string port = first.seen.substr(colon + 1, first.seen.find('\n') - colon - 1);
    const std::string at = "ws://127.0.0.1:" + port + "/ws";

    fs::copy(GLISSARA_GAMEDIR, dir.path / "host", fs::copy_options::recursive);
    fs::copy(GLISSARA_GAMEDIR, dir.path / "guest", fs::copy_options::recursive);
    Child host, guest;
    ASSERT_TRUE(Start(&host,
                      {Binary("Glissara"), "--headless", "--virtual-clock", "--gamepath", (dir.path / "host").string(),
                       "--online", "--relay", at, "--online-shots", script.string(), "--match-log",
                       (dir.path / "host.jsonl").string()},
                      (dir.path / "host.err").string(), {"GLISSARA_ONLINE_TRACE=1"}));
    ASSERT_TRUE(WaitFor(&host, "Glissara --join ", std::chrono::seconds(30))) << host.seen;
    const std::string code = host.seen.substr(host.seen.find("Glissara --join ") + 16, 11);
    ASSERT_TRUE(Start(&guest,
                      {Binary("Glissara"), "--headless", "--virtual-clock", "--gamepath", (dir.path / "guest").string(),
                       "--join", code, "--relay", at, "--online-shots", script.string(), "--match-log",
                       (dir.path / "guest.jsonl").string()},
                      (dir.path / "guest.err").string(), {"GLISSARA_ONLINE_TRACE=1"}));
    // The guest's output read as it comes, so that the relay goes the moment the host's third
    // delivery starts to play there.
    auto deadline = Clock::now() + std::chrono::seconds(120);
    while (Count(guest.seen, "the other player is delivering") < 3 && Clock::now() < deadline) {
        pollfd p{guest.out, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        ssize_t n = read(guest.out, buffer, sizeof buffer);
        if (n <= 0) break;
        guest.seen.append(buffer, (size_t)n);
    }
    ASSERT_GE(Count(guest.seen, "the other player is delivering"), 3u) << guest.seen;
    kill(-first.pid, SIGKILL);
    const int64_t killedAt = NowMs();
    ASSERT_TRUE(WaitForEnd(&first, std::chrono::seconds(10)));
    ASSERT_TRUE(WaitFor(&host, "connection lost: trying again", std::chrono::seconds(60))) << host.seen;
    ASSERT_TRUE(WaitFor(&guest, "connection lost: trying again", std::chrono::seconds(60))) << guest.seen;

    ASSERT_TRUE(startKeeping(&second, port, "second.err")) << second.seen;
    EXPECT_TRUE(WaitFor(&second, "room " + code + " restored (", std::chrono::seconds(5))) << second.seen;
    ASSERT_TRUE(WaitForEnd(&host, std::chrono::seconds(300))) << host.seen;
    ASSERT_TRUE(WaitForEnd(&guest, std::chrono::seconds(60))) << guest.seen;
    EXPECT_EQ(host.status, 0) << host.seen;
    EXPECT_EQ(guest.status, 0) << guest.seen;
    EXPECT_TRUE(WaitFor(&second, "room " + code + " seat 0 back", std::chrono::seconds(5))) << second.seen;
    EXPECT_TRUE(WaitFor(&second, "room " + code + " seat 1 back", std::chrono::seconds(5))) << second.seen;
    for (const char* side : {"host.jsonl", "guest.jsonl"}) {
        SCOPED_TRACE(side);
        Logged played = ReadLog(dir.path / side);
        EXPECT_EQ(played.deliveries, expected.deliveries);
        EXPECT_EQ(played.result, expected.result);
    }
    // Nothing came twice: the guest played and set off each of the host's deliveries once. And the
    // relay went down in one of the host's deliveries: the last release before it was the host's.
    std::vector<std::string> played, setOff, others;
    int64_t lastRelease[2] = {0, 0};  // the guest's, the host's
    for (const char* side : {"guest.err", "host.err"}) {
        std::ifstream trace(dir.path / side);
        const bool host = std::string(side) == "host.err";
        for (std::string line; std::getline(trace, line);) {
            std::istringstream words(line);
            std::string online, moment, endWord, end, deliveryWord, delivery, atWord;
            int64_t at = 0;
            words >> online >> moment >> endWord >> end >> deliveryWord >> delivery >> atWord >> at;
            if (online != "online:") continue;
            if (moment == "release" && at <= killedAt) lastRelease[host] = std::max(lastRelease[host], at);
            if (host) continue;
            if (moment == "playing") played.push_back(end + "/" + delivery);
            if (moment == "stone") setOff.push_back(end + "/" + delivery);
        }
    }
    EXPECT_GT(lastRelease[1], lastRelease[0]) << "killed at " << killedAt;
    for (const std::string& d : expected.deliveries) {
        if (d.find("/1 ") != std::string::npos) others.push_back(d.substr(0, d.find('/', d.find('/') + 1)));
    }
    EXPECT_EQ(played, others);
    EXPECT_EQ(setOff, others);
}
#endif
