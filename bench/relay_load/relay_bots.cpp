// Load for bench/relay: rooms of two bots on loopback; prints the forward latency, the relay's CPU
// and its resident memory. With --match FILE (a room's messages as bench/match_traffic wrote them,
// "MS SEAT BODY" a line) each room plays that match's messages at their pace, from a point of the
// match drawn for it, so that the rooms together send what rooms of people send; with --fill too,
// each room sends the whole match at once (its history kept whole, for the memory a room takes).
// Without --match each bot sends a shot-sized message every --interval-ms.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

struct LoadOptions {
    uint16_t port = 0;
    int relayPid = 0;
    int rooms = 1000;
    double seconds = 20;
    int intervalMs = 200;
    int threads = 4;
    std::string match;
    bool fill = false;
};

// One message of the recorded match.
struct MatchLine {
    int64_t ms;
    int seat;
    std::string body;
};

// One thread's share: its context, and what its bots measured.
struct LoadShard {
    // One thread runs each context (the hint of 1 tells asio so), so the handlers of a shard's
    // bots never overlap and need no locks for the outboxes or counters. Main reads the results
    // only after joining the threads.
    asio::io_context io{1};
    std::vector<double> latencyUs;
    uint64_t sent = 0, received = 0, acks = 0, errors = 0;
};

// Main fills this in after the bots are built but before any thread starts; the bots hold a
// reference, so they all see the final times.
struct LoadClock {
    Clock::time_point measureFrom, sendUntil;
};

struct Bot {
    Bot(LoadShard& s, const LoadClock& c) : shard(s), clock(c), ws(s.io), timer(s.io) {}
    LoadShard& shard;
    const LoadClock& clock;
    websocket::stream<beast::tcp_stream> ws;
    asio::steady_timer timer;
    beast::flat_buffer buffer;
    std::deque<std::string> outbox;
    bool writing = false;
    uint64_t nextId = 1;
    Clock::time_point nextSend;
    // Replaying a match: this seat's messages still to send, when each went, and the other bot.
    std::vector<const MatchLine*> plan;
    size_t planned = 0;
    Clock::time_point playFrom;  // the moment the match's ms 0 stands for
    std::vector<int64_t> sentAtNs;
    Bot* peer = nullptr;
    size_t fromPeer = 0;
};

// Both ends of a message run in this process and read the same steady clock, so subtracting two of
// these stamps gives a true one-way time.
int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// A websocket stream allows one outstanding write at a time, so the completion of each write
// starts the next until the outbox is empty. Call it only while no write is pending.
void WriteNext(const std::shared_ptr<Bot>& bot) {
    if (bot->outbox.empty()) {
        bot->writing = false;
        return;
    }
    bot->writing = true;
    bot->ws.async_write(asio::buffer(bot->outbox.front()), [bot](beast::error_code ec, size_t) {
        bot->outbox.pop_front();
        if (ec) {
            ++bot->shard.errors;
            // A failed write drops its message and ends the chain; the next SendNext finds writing
            // false and starts it again with what is queued.
            bot->writing = false;
            return;
        }
        WriteNext(bot);
    });
}

// Keeps options by reference across the waits, so they must outlive the running contexts.
void SendNext(const std::shared_ptr<Bot>& bot, const LoadOptions& options) {
    bot->timer.expires_at(bot->nextSend);
    bot->timer.async_wait([bot, &options](beast::error_code ec) {
        // Returning without setting the timer again is what ends a bot's sending.
        if (ec || Clock::now() >= bot->clock.sendUntil) return;
        // About the size of a shot record with its sweeping: spin, aim, power and the brooms by tick.
        std::string body = "{\"t\":" + std::to_string(NowNs()) +
                           ",\"spin\":14,\"aimX\":119,\"aimY\":1742,\"power\":9.6,\"sweep\":[[12,2,36],[40,1,20],"
                           "[66,0,0]],\"digest\":\"5f3a9c0e\"}";
        bot->outbox.push_back("{\"type\":\"send\",\"id\":" + std::to_string(bot->nextId++) + ",\"body\":" + body + "}");
        ++bot->shard.sent;
        if (!bot->writing) WriteNext(bot);
        // Steps from the planned time, not from now, so a late handler doesn't slow the pace: due
        // at 1000 ms but run at 1030, with an interval of 200, the next send is still due at 1200.
        bot->nextSend += std::chrono::milliseconds(options.intervalMs);
        SendNext(bot, options);
    });
}

void Queue(const std::shared_ptr<Bot>& bot, const std::string& body) {
    bot->outbox.push_back("{\"type\":\"send\",\"id\":" + std::to_string(bot->nextId++) + ",\"body\":" + body + "}");
    bot->sentAtNs.push_back(NowNs());
    ++bot->shard.sent;
    if (!bot->writing) WriteNext(bot);
}

// The recorded match's next messages of this seat, each at its moment.
void PlayNext(const std::shared_ptr<Bot>& bot) {
    if (bot->planned >= bot->plan.size()) return;
    bot->timer.expires_at(bot->playFrom + std::chrono::milliseconds(bot->plan[bot->planned]->ms));
    bot->timer.async_wait([bot](beast::error_code ec) {
        if (ec || Clock::now() >= bot->clock.sendUntil) return;
        while (bot->planned < bot->plan.size() &&
               bot->playFrom + std::chrono::milliseconds(bot->plan[bot->planned]->ms) <= Clock::now())
            Queue(bot, bot->plan[bot->planned++]->body);
        PlayNext(bot);
    });
}

void ReadNext(const std::shared_ptr<Bot>& bot) {
    bot->ws.async_read(bot->buffer, [bot](beast::error_code ec, size_t) {
        if (ec) return;
        std::string text = beast::buffers_to_string(bot->buffer.data());
        bot->buffer.consume(bot->buffer.size());
        if (text.rfind("{\"type\":\"message\"", 0) == 0 && bot->peer) {
            // The peer's messages come in the order it sent them.
            size_t i = bot->fromPeer++;
            ++bot->shard.received;
            if (i < bot->peer->sentAtNs.size() && Clock::now() >= bot->clock.measureFrom)
                bot->shard.latencyUs.push_back((NowNs() - bot->peer->sentAtNs[i]) / 1000.0);
        } else if (text.rfind("{\"type\":\"message\"", 0) == 0) {
            size_t at = text.find("\"t\":");
            if (at != std::string::npos) {
                int64_t sentAt = std::strtoll(text.c_str() + at + 4, nullptr, 10);
                int64_t now = NowNs();
                ++bot->shard.received;
                if (Clock::now() >= bot->clock.measureFrom) bot->shard.latencyUs.push_back((now - sentAt) / 1000.0);
            }
        } else if (text.rfind("{\"type\":\"ack\"", 0) == 0) {
            ++bot->shard.acks;
        } else if (text.rfind("{\"type\":\"error\"", 0) == 0) {
            ++bot->shard.errors;
        }
        ReadNext(bot);
    });
}

// Connects from `from` (a loopback address of the room's own, as players each have theirs, so the
// relay's limits per address see a crowd and not one flooder) and sends the first message,
// blocking; returns the joined reply.
std::string Enter(Bot& bot, uint16_t port, const asio::ip::address& from, const std::string& first) {
    tcp::socket& socket = beast::get_lowest_layer(bot.ws).socket();
    socket.open(tcp::v4());
    socket.bind(tcp::endpoint(from, 0));
    beast::get_lowest_layer(bot.ws).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    beast::get_lowest_layer(bot.ws).socket().set_option(tcp::no_delay(true));
    bot.ws.handshake("127.0.0.1", "/ws");
    bot.ws.text(true);
    bot.ws.write(asio::buffer(first));
    bot.ws.read(bot.buffer);
    std::string joined = beast::buffers_to_string(bot.buffer.data());
    bot.buffer.consume(bot.buffer.size());
    return joined;
}

// The relay's user and system CPU in seconds, and its resident memory in KiB, from /proc.
double ProcessCpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field, the program's name in parentheses, may itself hold spaces or parentheses,
    // so counting starts after the last one. Skipping two characters lands on field 3.
    size_t paren = all.rfind(')');
    if (paren == std::string::npos) return 0;
    std::istringstream fields(all.substr(paren + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stoull(f);
        if (i == 15) stime = std::stoull(f);
    }
    // The kernel counts in clock ticks: at 100 a second, 250 user and 150 system ticks make 4.0
    // seconds.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long ResidentKiB(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// Takes the nearest rank of an ascending list: with 5 samples, p 0.5 gives 0.5 * 4 + 0.5 = 2.5,
// cut to index 2, the middle one. An empty list gives 0.
double Percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    size_t i = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    LoadOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string arg = argv[i];
        const char* value = argv[i + 1];
        if (arg == "--port") options.port = static_cast<uint16_t>(std::atoi(value));
        else if (arg == "--pid") options.relayPid = std::atoi(value);
        else if (arg == "--rooms") options.rooms = std::atoi(value);
        else if (arg == "--seconds") options.seconds = std::atof(value);
        else if (arg == "--interval-ms") options.intervalMs = std::atoi(value);
        else if (arg == "--threads") options.threads = std::atoi(value);
        else if (arg == "--match") options.match = value;
        else if (arg == "--fill") options.fill = std::string(value) == "1";
        else {
            std::fprintf(stderr, "relay_bots: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (options.port == 0 || options.relayPid <= 0 || options.rooms < 1 || options.threads < 1) {
        std::fprintf(stderr, "usage: relay_bots --port P --pid RELAY [--rooms N] [--seconds S] [--interval-ms MS] "
                             "[--threads T] [--match FILE [--fill 1]]\n");
        return 2;
    }
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }

    std::vector<MatchLine> match;
    int64_t matchMs = 0;
    if (!options.match.empty()) {
        std::ifstream in(options.match);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            MatchLine m;
            if (!(fields >> m.ms >> m.seat) || (m.seat != 0 && m.seat != 1)) continue;
            std::getline(fields >> std::ws, m.body);
            if (m.body.empty()) continue;
            matchMs = std::max(matchMs, m.ms);
            match.push_back(std::move(m));
        }
        if (match.empty()) {
            std::fprintf(stderr, "relay_bots: no messages in %s\n", options.match.c_str());
            return 2;
        }
    }

    long rssEmpty = ResidentKiB(options.relayPid);
    std::vector<std::unique_ptr<LoadShard>> shards;
    for (int t = 0; t < options.threads; ++t) shards.push_back(std::make_unique<LoadShard>());
    LoadClock clock;
    std::vector<std::shared_ptr<Bot>> bots;
    try {
        for (int r = 0; r < options.rooms; ++r) {
            LoadShard& shard = *shards[r % options.threads];
            auto host = std::make_shared<Bot>(shard, clock);
            auto guest = std::make_shared<Bot>(shard, clock);
            // 127.1.0.0 onwards: one address a room, never the relay's own.
            asio::ip::address from = asio::ip::address_v4(0x7f010000u + static_cast<uint32_t>(r));
            std::string joined = Enter(*host, options.port, from, "{\"type\":\"create\"}");
            size_t at = joined.find("\"room\":\"");
            if (at == std::string::npos) throw std::runtime_error("no room in " + joined);
            std::string code = joined.substr(at + 8, 11);
            Enter(*guest, options.port, from, "{\"type\":\"join\",\"room\":\"" + code + "\"}");
            if (!match.empty()) {
                host->peer = guest.get();
                guest->peer = host.get();
            }
            bots.push_back(host);
            bots.push_back(guest);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "relay_bots: setting up the rooms: %s\n", e.what());
        return 1;
    }
    // Let the relay settle its buffers before its memory is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    long rssRooms = ResidentKiB(options.relayPid);

    Clock::time_point start = Clock::now();
    clock.measureFrom = start + std::chrono::seconds(1);
    clock.sendUntil = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> phase(0, options.intervalMs - 1);
    const int64_t window = static_cast<int64_t>(options.seconds * 1000);
    std::uniform_int_distribution<int64_t> point(0, std::max<int64_t>(0, matchMs - window));
    for (size_t b = 0; b < bots.size(); b += 2) {
        // Each room from its own point of the match; the messages before it are not sent.
        const int64_t from = options.fill ? 0 : point(random);
        for (size_t side = 0; side < 2 && !match.empty(); side++) {
            Bot& bot = *bots[b + side];
            bot.playFrom = start - std::chrono::milliseconds(from);
            for (const MatchLine& m : match)
                if (m.seat == (int)side && (options.fill || m.ms >= from)) bot.plan.push_back(&m);
        }
    }
    for (const std::shared_ptr<Bot>& bot : bots) {
        ReadNext(bot);
        if (match.empty()) {
            bot->nextSend = start + std::chrono::milliseconds(phase(random));
            SendNext(bot, options);
        } else if (options.fill) {
            for (const MatchLine* m : bot->plan) Queue(bot, m->body);
        } else {
            PlayNext(bot);
        }
    }
    std::vector<std::thread> threads;
    // A second after the last send each context stops, the last messages read.
    std::vector<std::unique_ptr<asio::steady_timer>> stoppers;
    for (auto& shard : shards) {
        stoppers.push_back(std::make_unique<asio::steady_timer>(shard->io, clock.sendUntil + std::chrono::seconds(1)));
        LoadShard* owner = shard.get();
        stoppers.back()->async_wait([owner](beast::error_code) { owner->io.stop(); });
        threads.emplace_back([owner] { owner->io.run(); });
    }
    double cpuFrom = 0;
    std::this_thread::sleep_until(clock.measureFrom);
    cpuFrom = ProcessCpuSeconds(options.relayPid);
    Clock::time_point cpuStart = Clock::now();
    std::this_thread::sleep_until(clock.sendUntil);
    double cpuTo = ProcessCpuSeconds(options.relayPid);
    double cpuWall = std::chrono::duration<double>(Clock::now() - cpuStart).count();
    long rssEnd = ResidentKiB(options.relayPid);
    for (std::thread& t : threads) t.join();

    std::vector<double> all;
    uint64_t sent = 0, received = 0, acks = 0, errors = 0;
    for (auto& shard : shards) {
        all.insert(all.end(), shard->latencyUs.begin(), shard->latencyUs.end());
        sent += shard->sent;
        received += shard->received;
        acks += shard->acks;
        errors += shard->errors;
    }
    std::sort(all.begin(), all.end());
    std::printf("rooms %d\n", options.rooms);
    std::printf("messages sent %llu received %llu acks %llu errors %llu\n", static_cast<unsigned long long>(sent),
                static_cast<unsigned long long>(received), static_cast<unsigned long long>(acks),
                static_cast<unsigned long long>(errors));
    std::printf("rate %.0f messages per second\n", static_cast<double>(sent) / options.seconds);
    std::printf("latency p50 %.3f ms p99 %.3f ms max %.3f ms (%zu samples)\n", Percentile(all, 0.5) / 1000,
                Percentile(all, 0.99) / 1000, all.empty() ? 0.0 : all.back() / 1000, all.size());
    std::printf("relay cpu %.1f %% of one core\n", cpuWall > 0 ? 100 * (cpuTo - cpuFrom) / cpuWall : 0.0);
    std::printf("relay rss empty %ld KiB rooms %ld KiB end %ld KiB\n", rssEmpty, rssRooms, rssEnd);
    std::printf("per room connected %.1f KiB after the run %.1f KiB\n",
                static_cast<double>(rssRooms - rssEmpty) / options.rooms,
                static_cast<double>(rssEnd - rssEmpty) / options.rooms);
    // Leave without closing 2000 connections one by one: the relay sees them all go at once.
    std::fflush(stdout);
    _exit(received == 0 ? 1 : 0);
}
