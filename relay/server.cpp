// The relay's WebSocket server: Beast over Asio, carrying the rooms' outcomes.
#include "server.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "room_store.h"
#include "log_limit.h"
#include "metrics.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Carries the rooms' traffic over one or more io_contexts, each run by one thread. AcceptNext
// deals sockets out to the contexts, and an HttpSession answers plain requests until an upgrade on
// /ws moves its stream into a WsSession. OnMessage passes each accepted message to the rooms under
// the shared lock, and ApplyOutcome posts the resulting texts and closes to their sessions, where
// Queue, WriteNext and QueueClose send them. A failed read ends a session and tells the rooms.
// Queue may take the lock itself, so it must not be called with the lock held.
struct WsSession;

// Descriptors kept back from connections: the listener, the log, the spare, the threads' own.
constexpr size_t kDescriptorMargin = 64;
// Rooms' memory is handed back to the system at most this often, after rooms have expired.
constexpr std::chrono::seconds kTrimInterval{10};

// The connections held, by address; shared with the connections' leases, which may outlive the
// server by a moment while the contexts' last handlers go.
struct AddressState {
    std::mutex lock;  // guards addresses and unproven
    AddressBook addresses;
    // Connections that have not yet shown they are a client (no request, or no first message),
    // oldest first: the ones closed to make room when descriptors run short.
    std::map<uint64_t, std::function<void()>> unproven;
    std::atomic<size_t> open{0};  // TCP connections held
};

// One context per thread, each connection bound to one of them, so a connection is only ever
// touched by its own thread; the threads share the rooms under one lock.
struct ServerState {
    ServerState(const RelayOptions& o, std::vector<std::unique_ptr<asio::io_context>>& c)
        : options(o), io(*c[0]), contexts(c), acceptor(io), acceptRetry(io), expiryTimer(io) {}
    const RelayOptions& options;
    asio::io_context& io;  // the first context: the acceptor, the timers, the signals
    std::vector<std::unique_ptr<asio::io_context>>& contexts;
    size_t nextContext = 0;
    tcp::acceptor acceptor;
    asio::steady_timer acceptRetry;
    asio::steady_timer expiryTimer;
    std::mutex lock;  // guards relay and sessions
    RelayState relay;
    std::unordered_map<uint64_t, std::shared_ptr<WsSession>> sessions;
    std::atomic<uint64_t> nextConnection{1};
    std::atomic<bool> stopping{false};

    std::shared_ptr<AddressState> held = std::make_shared<AddressState>();
    size_t maxOpen = 0;           // beyond this, an unproven connection is closed for each new one
    size_t maxSessions = 0;
    size_t descriptorLimit = 0;
    int spare = -1;  // closed to accept and close a connection when the descriptors are all in use

    std::mutex logLock;
    LogLimiter log;
    RelayCounters counters;
    bool roomsExpired = false;
    RelayClock::time_point lastTrim{};
    // With --data: outcomes waiting for what the rooms wrote to reach the disk, in order.
    std::vector<RoomOutcome> waiting;
    bool flushing = false;
};

// A TCP connection's place in the per-address count and the descriptor reserve, released with the
// last object holding it.
struct ConnectionLease {
    ConnectionLease(std::shared_ptr<AddressState> h, uint64_t n) : held(std::move(h)), id(n) { ++held->open; }
    ~ConnectionLease() {
        std::lock_guard<std::mutex> guard(held->lock);
        if (counted) ReleaseConnection(held->addresses, key, RelayClock::now());
        held->unproven.erase(id);
        --held->open;
    }
    std::shared_ptr<AddressState> held;
    uint64_t id;
    std::string key;         // the address the limits count it under
    bool counted = false;    // holds a place in key's connection cap
    bool viaProxy = false;   // from a trusted proxy, its client not yet known
};

// One WebSocket connection: the small object Beast's asynchronous calls keep alive.
struct WsSession : std::enable_shared_from_this<WsSession> {
    WsSession(ServerState& s, beast::tcp_stream&& stream, std::shared_ptr<ConnectionLease> l)
        : server(s), ws(std::move(stream)), firstTimer(ws.get_executor()), lease(std::move(l)), id(lease->id) {}
    ServerState& server;
    websocket::stream<beast::tcp_stream> ws;
    asio::steady_timer firstTimer;
    std::shared_ptr<ConnectionLease> lease;
    uint64_t id;
    bool registered = false;
    std::string urlRoom;
    beast::flat_buffer buffer;
    std::deque<std::string> outbox;
    size_t outboxBytes = 0;
    bool writing = false;
    bool closeQueued = false;
    websocket::close_reason closeReason;
    bool gotFirst = false;
    bool admitted = false;  // its address's limits have let a create, join or resume through
    bool gone = false;
    double tokens = 0;
    RelayClock::time_point refilled;
    // Texts and closes the rooms made for it, in the rooms' order, until its own thread takes them:
    // a handler posted from another thread can run before those this thread posted itself while
    // its handler ran, so the order is kept here, not in the context's queue.
    std::mutex handedLock;
    std::deque<Closing> handed;  // a code of 0: a text to send (in reason)
    bool takePosted = false;
};

// The HTTP exchange before an upgrade, /health and /metrics.
struct HttpSession : std::enable_shared_from_this<HttpSession> {
    HttpSession(ServerState& s, tcp::socket&& socket, std::shared_ptr<ConnectionLease> l)
        : server(s), stream(std::move(socket)), lease(std::move(l)) {}
    ServerState& server;
    beast::tcp_stream stream;
    std::shared_ptr<ConnectionLease> lease;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    http::response<http::string_body> response;
};

void WriteLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    // One write for all, so that lines from two threads never interleave.
    std::string whole;
    for (const std::string& line : lines) whole += line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stdout);
    std::fflush(stdout);
}

void LogLine(ServerState& server, const std::string& line) {
    std::lock_guard<std::mutex> guard(server.logLock);
    WriteLines(LimitLogLine(server.log, line, RelayClock::now()));
}

void LogLines(ServerState& server, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::lock_guard<std::mutex> guard(server.logLock);
    RelayClock::time_point now = RelayClock::now();
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        for (std::string& kept : LimitLogLine(server.log, line, now)) out.push_back(std::move(kept));
    }
    WriteLines(out);
}

void MarkProven(ServerState& server, uint64_t id) {
    std::lock_guard<std::mutex> guard(server.held->lock);
    server.held->unproven.erase(id);
}

void SetCloser(ServerState& server, uint64_t id, std::function<void()> closer) {
    std::lock_guard<std::mutex> guard(server.held->lock);
    auto found = server.held->unproven.find(id);
    if (found != server.held->unproven.end()) found->second = std::move(closer);
}

void ApplyOutcome(ServerState& server, const RoomOutcome& outcome);
void Deliver(ServerState& server, RoomOutcome outcome);
void WriteNext(const std::shared_ptr<WsSession>& session);

// Beyond this a reader is too slow to keep up, and its queue would only grow.
size_t OutboxLimit(const RelayOptions& options) { return 2 * options.rooms.historyBytes + (1 << 20); }

// The handler does nothing but keep the session alive until the close finishes; cleanup is left to
// the read side.
void StartClose(const std::shared_ptr<WsSession>& session) {
    session->ws.async_close(session->closeReason, [session](beast::error_code) {});
}

// The first close wins. While a write is running the close waits until WriteNext finds the outbox
// empty, so an error text queued earlier still goes out first.
void QueueClose(const std::shared_ptr<WsSession>& session, uint16_t code, const std::string& reason) {
    if (session->gone || session->closeQueued) return;
    session->closeQueued = true;
    // A close frame's reason holds at most 123 bytes.
    session->closeReason = websocket::close_reason(static_cast<websocket::close_code>(code), reason.substr(0, 123));
    if (!session->writing) StartClose(session);
}

void Fault(const std::shared_ptr<WsSession>& session, const std::string& fault) {
    ServerState& server = session->server;
    RoomOutcome outcome;
    std::lock_guard<std::mutex> guard(server.lock);
    CloseForFault(server.relay, outcome, session->id, fault);
    Deliver(server, std::move(outcome));
}

void Queue(const std::shared_ptr<WsSession>& session, std::string&& text) {
    if (session->gone || session->closeQueued) return;
    session->outboxBytes += text.size();
    if (session->outboxBytes > OutboxLimit(session->server.options)) {
        RoomOutcome outcome;
        {
            std::lock_guard<std::mutex> guard(session->server.lock);
            CloseForFault(session->server.relay, outcome, session->id, "too slow to read");
            LogLines(session->server, outcome.log);
        }
        CountRefusal(session->server.counters, "too slow to read");
        session->closeQueued = true;
        beast::get_lowest_layer(session->ws).close();
        return;
    }
    session->outbox.push_back(std::move(text));
    if (!session->writing) WriteNext(session);
}

// Beast allows one async_write at a time per stream, so the handler of each write starts the next.
// Once the outbox is empty, a close that arrived meanwhile is started.
void WriteNext(const std::shared_ptr<WsSession>& session) {
    if (session->outbox.empty()) {
        session->writing = false;
        if (session->closeQueued && !session->gone) StartClose(session);
        return;
    }
    session->writing = true;
    session->ws.text(true);
    // The buffer points into the front string, which must stay in the deque until the handler
    // runs. Adding at the back of a deque does not move existing elements.
    session->ws.async_write(asio::buffer(session->outbox.front()), [session](beast::error_code ec, size_t) {
        session->outboxBytes -= session->outbox.front().size();
        session->outbox.pop_front();
        if (ec) {
            // The read side sees the same failure and ends the session.
            session->writing = false;
            session->outbox.clear();
            session->outboxBytes = 0;
            return;
        }
        WriteNext(session);
    });
}

// On the connection's own thread: what the rooms handed it, in their order.
void TakeHanded(const std::shared_ptr<WsSession>& session) {
    std::deque<Closing> taken;
    {
        std::lock_guard<std::mutex> guard(session->handedLock);
        taken.swap(session->handed);
        session->takePosted = false;
    }
    for (Closing& item : taken) {
        if (item.code == 0) {
            Queue(session, std::move(item.reason));
        } else {
            QueueClose(session, item.code, item.reason);
        }
    }
}

void Hand(const std::shared_ptr<WsSession>& session, Closing item) {
    bool post;
    {
        std::lock_guard<std::mutex> guard(session->handedLock);
        session->handed.push_back(std::move(item));
        post = !session->takePosted;
        session->takePosted = true;
    }
    if (post) asio::post(session->ws.get_executor(), [session] { TakeHanded(session); });
}

// Called with the rooms' lock held: the texts are handed to each connection in the order the
// rooms produced them, so two seats sending at once reach a third connection in seq order.
void ApplyOutcome(ServerState& server, const RoomOutcome& outcome) {
    RelayCounters& counters = server.counters;
    for (const Outgoing& out : outcome.sends) {
        counters.messagesForwarded.fetch_add(1, std::memory_order_relaxed);
        counters.bytesOut.fetch_add(out.text.size(), std::memory_order_relaxed);
        auto found = server.sessions.find(out.connection);
        if (found == server.sessions.end()) continue;
        Hand(found->second, Closing{out.connection, 0, out.text});
    }
    for (const Closing& close : outcome.closes) {
        if (close.code == kClosePolicy) CountRefusal(counters, close.reason);
        auto found = server.sessions.find(close.connection);
        if (found == server.sessions.end()) continue;
        Hand(found->second, close);
    }
}

void FlushHeld(ServerState& server);

// Called with the lock held. With --data an outcome waits until what the rooms wrote for it is on
// the disk, and every later one waits behind it, so each connection still gets its texts in the
// order made. One flush carries all that was written meanwhile.
void Deliver(ServerState& server, RoomOutcome outcome) {
    LogLines(server, outcome.log);
    outcome.log.clear();
    if (!server.flushing && server.waiting.empty() && !RoomStoreUnflushed(server.relay.store))
        return ApplyOutcome(server, outcome);
    server.waiting.push_back(std::move(outcome));
    if (server.flushing) return;
    server.flushing = true;
    asio::post(server.io, [&server] { FlushHeld(server); });
}

// The disk is flushed without the lock, so the rooms go on taking messages for the next flush.
void FlushHeld(ServerState& server) {
    RoomStoreBatch batch;
    std::vector<RoomOutcome> ready;
    {
        std::lock_guard<std::mutex> guard(server.lock);
        batch = TakeUnflushed(server.relay.store);
        ready.swap(server.waiting);
    }
    std::string fault = FlushRoomStoreBatch(batch);
    if (!fault.empty()) {
        // What the disk may not hold must not be acknowledged: a relay started again reads the
        // rooms as the disk has them, and the devices send again what was never acknowledged.
        LogLine(server, "glissara-relay: " + fault + ": stopping");
        std::_Exit(1);
    }
    std::lock_guard<std::mutex> guard(server.lock);
    for (const RoomOutcome& outcome : ready) ApplyOutcome(server, outcome);
    if (server.waiting.empty() && !RoomStoreUnflushed(server.relay.store)) {
        server.flushing = false;
    } else {
        asio::post(server.io, [&server] { FlushHeld(server); });
    }
}

void EndSession(const std::shared_ptr<WsSession>& session, beast::error_code ec) {
    if (session->gone) return;
    ServerState& server = session->server;
    RoomOutcome outcome;
    if (ec == beast::error::timeout && session->gotFirst) {
        // Beast pinged it at half the idle time and heard nothing back since.
        server.counters.silentClosed.fetch_add(1, std::memory_order_relaxed);
        CountRefusal(server.counters, "silent");
    }
    {
        std::lock_guard<std::mutex> guard(server.lock);
        if (ec == websocket::error::message_too_big && !session->closeQueued) {
            // Beast has already sent the close frame, 1009.
            CloseForFault(server.relay, outcome, session->id, "message too big");
            CountRefusal(server.counters, "message too big");
            outcome.sends.clear();
            outcome.closes.clear();
        } else if (ec == beast::error::timeout && session->gotFirst && !session->closeQueued) {
            CloseForFault(server.relay, outcome, session->id, "silent");
            outcome.sends.clear();
            outcome.closes.clear();
        }
        session->gone = true;
        session->firstTimer.cancel();
        if (session->registered) {
            server.sessions.erase(session->id);
            RoomOutcome left = ConnectionGone(server.relay, session->id, RelayClock::now());
            outcome.log.insert(outcome.log.end(), left.log.begin(), left.log.end());
            left.log.clear();
            Deliver(server, std::move(left));
        }
        LogLines(server, outcome.log);
    }
}

// A token bucket: each message costs one token, and silence saves up no more than burst. With rate
// 2, burst 5 and 0.4 tokens left, half a second later there are 1.4; one message passes, leaving
// 0.4, and another sent at once is refused.
bool TakeRateToken(WsSession& session, const RelayOptions& options) {
    RelayClock::time_point now = RelayClock::now();
    std::chrono::duration<double> elapsed = now - session.refilled;
    session.refilled = now;
    session.tokens = std::min(options.burst, session.tokens + elapsed.count() * options.rate);
    if (session.tokens < 1) return false;
    session.tokens -= 1;
    return true;
}

// A join or resume refused for what it named: what a guesser of codes or tokens is refused for.
bool FailedJoin(const RoomOutcome& outcome, uint64_t connection) {
    for (const Closing& close : outcome.closes) {
        if (close.connection != connection) continue;
        return close.reason == "no such room" || close.reason == "bad token" || close.reason == "bad room code" ||
               close.reason == "room mismatch";
    }
    return false;
}

void ReadNext(const std::shared_ptr<WsSession>& session);

void OnMessage(const std::shared_ptr<WsSession>& session) {
    auto started = std::chrono::steady_clock::now();
    ServerState& server = session->server;
    const RelayOptions& options = server.options;
    std::string text = beast::buffers_to_string(session->buffer.data());
    session->buffer.consume(session->buffer.size());
    server.counters.messagesIn.fetch_add(1, std::memory_order_relaxed);
    server.counters.bytesIn.fetch_add(text.size(), std::memory_order_relaxed);
    if (session->closeQueued) return;
    if (!session->gotFirst) {
        session->gotFirst = true;
        session->firstTimer.cancel();
        MarkProven(server, session->id);
    }
    if (session->ws.got_binary()) return Fault(session, "binary frame");
    if (!TakeRateToken(*session, options)) return Fault(session, "rate limit");
    ClientMessage message;
    std::string fault = ReadClientMessage(text, message);
    if (!fault.empty()) return Fault(session, "bad message (" + fault + ")");
    // A trusted proxy's own requests (no X-Forwarded-For) have no address to count under.
    const std::string& key = session->lease->key;
    bool entering = !session->admitted && message.type != ClientMessageType::Send && !key.empty();
    if (entering) {
        std::string refused;
        {
            std::lock_guard<std::mutex> guard(server.held->lock);
            refused = AllowFirstMessage(server.held->addresses, key,
                                        message.type == ClientMessageType::Create ? FirstMessageKind::Create
                                                                                  : FirstMessageKind::Join,
                                        RelayClock::now());
        }
        if (!refused.empty()) return Fault(session, refused);
        session->admitted = true;
    }
    RoomOutcome outcome;
    {
        std::lock_guard<std::mutex> guard(server.lock);
        outcome = HandleClientMessage(server.relay, session->id, message, session->urlRoom, RelayClock::now());
        // Under the rooms' lock, so that the log tells the rooms' events in their order.
        Deliver(server, outcome);
    }
    if (entering && message.type != ClientMessageType::Create && FailedJoin(outcome, session->id)) {
        std::lock_guard<std::mutex> guard(server.held->lock);
        NoteFailedJoin(server.held->addresses, key, RelayClock::now());
    }
    CountForward(server.counters, static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                            std::chrono::steady_clock::now() - started)
                                                            .count()));
}

// The next read starts even after a fault, because a failing read is what leads to EndSession.
// Starting it after OnMessage returns keeps one connection's messages in order.
void ReadNext(const std::shared_ptr<WsSession>& session) {
    session->ws.async_read(session->buffer, [session](beast::error_code ec, size_t) {
        if (ec) return EndSession(session, ec);
        OnMessage(session);
        ReadNext(session);
    });
}

void StartWebSocket(ServerState& server, beast::tcp_stream&& stream, std::shared_ptr<ConnectionLease> lease,
                    http::request<http::string_body>&& request, std::string urlRoom) {
    auto session = std::make_shared<WsSession>(server, std::move(stream), std::move(lease));
    std::weak_ptr<WsSession> weak = session;
    SetCloser(server, session->id, [weak] {
        if (auto s = weak.lock()) {
            asio::post(s->ws.get_executor(), [s] { beast::get_lowest_layer(s->ws).close(); });
        }
    });
    session->urlRoom = std::move(urlRoom);
    const RelayOptions& options = server.options;
    beast::get_lowest_layer(session->ws).expires_never();
    websocket::stream_base::timeout timeout;
    timeout.handshake_timeout = options.firstMessage;
    timeout.idle_timeout = options.idleConnection;
    timeout.keep_alive_pings = true;
    session->ws.set_option(timeout);
    session->ws.read_message_max(options.maxMessage);
    session->ws.auto_fragment(false);
    session->ws.control_callback([&server](websocket::frame_type kind, beast::string_view) {
        if (kind == websocket::frame_type::pong) server.counters.pongs.fetch_add(1, std::memory_order_relaxed);
    });
    session->tokens = options.burst;
    session->refilled = RelayClock::now();
    auto shared = std::make_shared<http::request<http::string_body>>(std::move(request));
    session->ws.async_accept(*shared, [session, shared](beast::error_code ec) {
        if (ec) return;
        ServerState& server = session->server;
        if (server.stopping) return;
        std::unique_lock<std::mutex> guard(server.lock);
        if (server.sessions.size() >= server.maxSessions) {
            guard.unlock();
            CountRefusal(server.counters, "too many connections");
            LogLine(server, "connection " + std::to_string(session->id) + " closed: too many connections");
            session->outbox.push_back(ErrorText("too many connections"));
            session->closeQueued = true;
            session->closeReason = websocket::close_reason(websocket::close_code::policy_error, "too many connections");
            WriteNext(session);
            ReadNext(session);
            return;
        }
        session->registered = true;
        server.sessions[session->id] = session;
        guard.unlock();
        session->firstTimer.expires_after(server.options.firstMessage);
        session->firstTimer.async_wait([session](beast::error_code ec) {
            if (!ec && !session->gotFirst && !session->gone) Fault(session, "no first message");
        });
        ReadNext(session);
    });
}

// The value of room= in a query string, "" when there is none.
std::string QueryRoom(std::string_view query) {
    // For "a=1&room=AB" the first pair is "a=1"; four characters are dropped, and "room=AB" gives
    // "AB". The first room= wins, and its value is returned without percent-decoding.
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        if (pair.substr(0, 5) == "room=") return std::string(pair.substr(5));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return "";
}

void ReadRequest(const std::shared_ptr<HttpSession>& session);

void Respond(const std::shared_ptr<HttpSession>& session, const http::request<http::string_body>& request,
             http::status status, std::string body, const char* type = nullptr) {
    http::response<http::string_body>& response = session->response;
    response = {};
    response.version(request.version());
    response.result(status);
    response.set(http::field::server, "glissara-relay");
    response.set(http::field::content_type,
                 type ? type : status == http::status::ok ? "application/json" : "text/plain");
    response.set(http::field::cache_control, "no-store");
    response.keep_alive(request.keep_alive() && status != http::status::too_many_requests);
    response.body() = std::move(body);
    response.prepare_payload();
    http::async_write(session->stream, response, [session](beast::error_code ec, size_t) {
        if (ec || !session->response.keep_alive()) {
            beast::error_code ignored;
            session->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
            return;
        }
        ReadRequest(session);
    });
}

size_t OpenDescriptors() {
    size_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') ++count;
        }
        closedir(dir);
        if (count > 0) --count;  // the directory's own
    }
    return count;
}

std::string Metrics(ServerState& server) {
    RelayGauges gauges;
    {
        std::lock_guard<std::mutex> guard(server.lock);
        gauges.rooms = server.relay.rooms.size();
        for (const auto& [connection, place] : server.relay.placed) {
            (place.seat >= 0 ? gauges.seats : gauges.spectators) += 1;
        }
        size_t sessions = server.sessions.size();
        gauges.unplaced = sessions - std::min(sessions, gauges.seats + gauges.spectators);
        gauges.http = server.held->open.load() - std::min(server.held->open.load(), sessions);
    }
    gauges.descriptors = OpenDescriptors();
    gauges.descriptorLimit = server.descriptorLimit;
    return MetricsText(server.counters, gauges);
}

// Behind a trusted proxy, the client is known only from the first request's X-Forwarded-For:
// its connection is counted there. False when that address is over its cap.
bool PlaceProxiedClient(ServerState& server, ConnectionLease& lease, const http::request<http::string_body>& request) {
    if (!lease.viaProxy) return true;
    lease.viaProxy = false;
    std::string client = ForwardedClient(std::string(request["X-Forwarded-For"]), server.options.trustedProxies);
    if (client.empty()) return true;  // the proxy's own request: it is trusted
    std::lock_guard<std::mutex> guard(server.held->lock);
    lease.key = AddressKey(client);
    lease.counted = TakeConnection(server.held->addresses, lease.key, RelayClock::now());
    return lease.counted;
}

void OnRequest(const std::shared_ptr<HttpSession>& session) {
    http::request<http::string_body> request = session->parser->release();
    std::string_view target(request.target().data(), request.target().size());
    size_t question = target.find('?');
    std::string_view path = target.substr(0, question);
    std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    ServerState& server = session->server;
    if (!PlaceProxiedClient(server, *session->lease, request)) {
        CountRefusal(server.counters, "too many connections from one address");
        LogLine(server, "connection " + std::to_string(session->lease->id) + " from " + session->lease->key +
                            " refused: too many connections from one address");
        return Respond(session, request, http::status::too_many_requests, "too many connections\n", "text/plain");
    }
    if (websocket::is_upgrade(request) && path == "/ws") {
        return StartWebSocket(server, std::move(session->stream), std::move(session->lease), std::move(request),
                              QueryRoom(query));
    }
    if (request.method() == http::verb::get && path == "/health") {
        size_t rooms, connections;
        {
            std::lock_guard<std::mutex> guard(server.lock);
            rooms = server.relay.rooms.size();
            connections = server.sessions.size();
        }
        return Respond(session, request, http::status::ok,
                       "{\"status\":\"ok\",\"rooms\":" + std::to_string(rooms) +
                           ",\"connections\":" + std::to_string(connections) + "}");
    }
    if (request.method() == http::verb::get && path == "/metrics") {
        return Respond(session, request, http::status::ok, Metrics(server), "text/plain; version=0.0.4");
    }
    Respond(session, request, http::status::not_found, "not found\n");
}

void ReadRequest(const std::shared_ptr<HttpSession>& session) {
    session->parser.emplace();
    session->parser->header_limit(8192);
    session->parser->body_limit(1024);
    // Renewed for each request, so a kept-alive connection that sends nothing more is dropped as
    // well.
    session->stream.expires_after(session->server.options.firstMessage);
    http::async_read(session->stream, session->buffer, *session->parser, [session](beast::error_code ec, size_t) {
        if (ec) {
            beast::error_code ignored;
            session->stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
            return;
        }
        OnRequest(session);
    });
}

// Out of descriptors: the spare one is let go for as long as it takes to accept the waiting
// connection and close it, so that it is not left in the backlog to be retried at once.
void ShedOneConnection(ServerState& server) {
    if (server.spare < 0) return;
    ::close(server.spare);
    int fd = ::accept4(server.acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) ::close(fd);
    server.spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// Makes room for a new connection when there are as many as the descriptors allow: the oldest
// connection that has not yet sent its request or first message goes. False when every one held
// has proved itself (or the closes already asked for leave no room yet).
bool MakeRoom(ServerState& server) {
    std::function<void()> closer;
    {
        std::lock_guard<std::mutex> guard(server.held->lock);
        size_t open = server.held->open.load();
        if (open < server.maxOpen) return true;
        // The closes asked for take a moment: the margin's first half absorbs them.
        if (server.held->unproven.empty() || open >= server.maxOpen + kDescriptorMargin / 2) return false;
        auto oldest = server.held->unproven.begin();
        closer = std::move(oldest->second);
        server.held->unproven.erase(oldest);
    }
    CountRefusal(server.counters, "descriptors short");
    if (closer) closer();
    return true;
}

void AcceptNext(ServerState& server);

void OnAccepted(ServerState& server, tcp::socket socket) {
    server.counters.accepted.fetch_add(1, std::memory_order_relaxed);
    beast::error_code ec;
    tcp::endpoint peer = socket.remote_endpoint(ec);
    if (ec) return;
    std::string address = peer.address().is_v6() && peer.address().to_v6().is_v4_mapped()
                              ? asio::ip::make_address_v4(asio::ip::v4_mapped, peer.address().to_v6()).to_string()
                              : peer.address().to_string();
    if (!MakeRoom(server)) {
        CountRefusal(server.counters, "too many connections");
        LogLine(server, "connection from " + address + " refused: every descriptor is held");
        return;
    }
    auto lease = std::make_shared<ConnectionLease>(server.held, server.nextConnection++);
    const std::vector<std::string>& proxies = server.options.trustedProxies;
    bool fromProxy = std::find(proxies.begin(), proxies.end(), CanonicalAddress(address)) != proxies.end();
    bool refused = false;
    {
        std::lock_guard<std::mutex> guard(server.held->lock);
        if (fromProxy) {
            lease->viaProxy = true;
        } else {
            lease->key = AddressKey(address);
            lease->counted = TakeConnection(server.held->addresses, lease->key, RelayClock::now());
            refused = !lease->counted;
        }
        if (!refused) server.held->unproven[lease->id] = nullptr;
    }
    if (refused) {
        CountRefusal(server.counters, "too many connections from one address");
        LogLine(server, "connection " + std::to_string(lease->id) + " from " + lease->key +
                            " refused: too many connections from one address");
        return;  // the socket closes as it goes out of scope
    }
    socket.set_option(tcp::no_delay(true), ec);
    auto session = std::make_shared<HttpSession>(server, std::move(socket), lease);
    std::weak_ptr<HttpSession> weak = session;
    SetCloser(server, lease->id, [weak] {
        if (auto s = weak.lock()) {
            asio::post(s->stream.get_executor(), [s] {
                beast::error_code ignored;
                s->stream.socket().close(ignored);
            });
        }
    });
    ReadRequest(session);
}

void AcceptNext(ServerState& server) {
    asio::io_context& context = *server.contexts[server.nextContext++ % server.contexts.size()];
    server.acceptor.async_accept(context, [&server](beast::error_code ec, tcp::socket socket) {
        if (server.stopping || ec == asio::error::operation_aborted) return;
        if (ec) {
            if (ec == asio::error::no_descriptors || ec.value() == ENFILE) {
                // A burst of connections outran the closes that make room: the waiting one is let
                // go, as a refusal, and the relay goes on.
                ShedOneConnection(server);
                CountRefusal(server.counters, "descriptors out");
                LogLine(server, "connection refused: every descriptor is in use");
            } else {
                LogLine(server, "accept failed: " + ec.message());
            }
            // Wait a little rather than spin on a failure that lasts.
            server.acceptRetry.expires_after(std::chrono::milliseconds(10));
            server.acceptRetry.async_wait([&server](beast::error_code wait) {
                if (!wait) AcceptNext(server);
            });
            return;
        }
        OnAccepted(server, std::move(socket));
        AcceptNext(server);
    });
}

void ExpireNext(ServerState& server) {
    server.expiryTimer.expires_after(std::chrono::seconds(1));
    server.expiryTimer.async_wait([&server](beast::error_code ec) {
        if (ec) return;
        RelayClock::time_point now = RelayClock::now();
        std::vector<std::string> expired;
        {
            std::lock_guard<std::mutex> guard(server.lock);
            expired = ExpireRooms(server.relay, now);
            LogLines(server, expired);
            if (!expired.empty()) server.roomsExpired = true;
            if (server.roomsExpired && now - server.lastTrim >= kTrimInterval) {
                // The tables keep their buckets after a crowd has gone: let them shrink with it.
                server.relay.rooms.rehash(0);
                server.relay.placed.rehash(0);
                server.sessions.rehash(0);
            }
        }
        {
            std::lock_guard<std::mutex> guard(server.held->lock);
            ForgetIdleAddresses(server.held->addresses, now);
        }
        {
            std::lock_guard<std::mutex> guard(server.logLock);
            WriteLines(FlushSuppressed(server.log, now));
        }
        if (server.roomsExpired && now - server.lastTrim >= kTrimInterval) {
            // Freed rooms stay with the allocator's arenas until handed back.
            server.roomsExpired = false;
            server.lastTrim = now;
            malloc_trim(0);
        }
        ExpireNext(server);
    });
}

size_t DescriptorLimit() {
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1 << 20;
    return static_cast<size_t>(limit.rlim_cur);
}

}  // namespace

int RunRelayServer(const RelayOptions& options) {
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    for (unsigned t = 0; t < options.threads; ++t) contexts.push_back(std::make_unique<asio::io_context>(1));
    asio::io_context& io = *contexts[0];
    ServerState server(options, contexts);
    server.relay.limits = options.rooms;
    server.held->addresses.limits = options.addresses;
    server.log.perSecond = options.logLinesPerSecond;
    server.descriptorLimit = DescriptorLimit();
    server.maxOpen = server.descriptorLimit > 2 * kDescriptorMargin ? server.descriptorLimit - kDescriptorMargin
                                                                      : server.descriptorLimit / 2;
    server.maxSessions = std::min(options.maxConnections, server.maxOpen);
    server.spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::vector<std::string> restored;
    if (!options.dataDir.empty()) {
        std::string fault = OpenRoomStore(options.dataDir, server.relay, RelayClock::now(), restored);
        if (!fault.empty()) {
            std::fprintf(stderr, "glissara-relay: --data: %s\n", fault.c_str());
            return 1;
        }
    }
    beast::error_code ec;
    tcp::endpoint endpoint(asio::ip::make_address(options.bind, ec), options.port);
    if (ec) {
        std::fprintf(stderr, "glissara-relay: --bind %s is not an address\n", options.bind.c_str());
        return 2;
    }
    server.acceptor.open(endpoint.protocol(), ec);
    if (!ec) server.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) server.acceptor.bind(endpoint, ec);
    if (!ec) server.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        std::fprintf(stderr, "glissara-relay: cannot listen on %s:%u: %s\n", options.bind.c_str(), options.port,
                     ec.message().c_str());
        return 1;
    }
    tcp::endpoint bound = server.acceptor.local_endpoint();
    std::string address = bound.address().to_string();
    if (bound.address().is_v6()) address = "[" + address + "]";
    LogLine(server, "glissara-relay: listening on " + address + ":" + std::to_string(bound.port()));
    if (server.maxSessions < options.maxConnections) {
        LogLine(server, "glissara-relay: at most " + std::to_string(server.maxSessions) + " connections, for " +
                            std::to_string(server.descriptorLimit) + " file descriptors");
    }
    for (const std::string& line : restored) LogLine(server, line);

    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&server](beast::error_code ec, int) {
        if (ec) return;
        server.stopping = true;
        LogLine(server, "glissara-relay: stopping");
        for (auto& context : server.contexts) context->stop();
    });
    AcceptNext(server);
    ExpireNext(server);
    // The other contexts may have nothing to do for a while: they wait for connections until stopped.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> idle;
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < options.threads; ++t) {
        idle.push_back(asio::make_work_guard(*contexts[t]));
        threads.emplace_back([&contexts, t] { contexts[t]->run(); });
    }
    io.run();
    for (std::thread& t : threads) t.join();
    // The sessions hold each other's handlers only through the context: drop them before it goes.
    {
        std::lock_guard<std::mutex> guard(server.held->lock);
        server.held->unproven.clear();
    }
    server.sessions.clear();
    CloseRoomStore(server.relay.store);
    if (server.spare >= 0) ::close(server.spare);
    return 0;
}
