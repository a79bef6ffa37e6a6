// The relay's WebSocket server: Beast over Asio on one thread, carrying the rooms' outcomes.
#include "server.h"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "room_store.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

struct WsSession;

// One context per thread, each connection bound to one of them, so a connection is only ever
// touched by its own thread; the threads share the rooms under one lock.
struct ServerState {
    const RelayOptions& options;
    asio::io_context& io;  // the first context: the acceptor, the timers, the signals
    std::vector<std::unique_ptr<asio::io_context>>& contexts;
    size_t nextContext = 0;
    tcp::acceptor acceptor;
    asio::steady_timer acceptRetry;
    asio::steady_timer expiryTimer;
    std::mutex lock;  // guards relay, sessions and nextConnection
    RelayState relay;
    std::unordered_map<uint64_t, std::shared_ptr<WsSession>> sessions;
    uint64_t nextConnection = 1;
    std::atomic<bool> stopping{false};
    // With --data: outcomes waiting for what the rooms wrote to reach the disk, in order.
    std::vector<RoomOutcome> held;
    bool flushing = false;
};

// One WebSocket connection: the small object Beast's asynchronous calls keep alive.
struct WsSession : std::enable_shared_from_this<WsSession> {
    WsSession(ServerState& s, beast::tcp_stream&& stream, uint64_t number)
        : server(s), ws(std::move(stream)), firstTimer(ws.get_executor()), id(number) {}
    ServerState& server;
    websocket::stream<beast::tcp_stream> ws;
    asio::steady_timer firstTimer;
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
    bool gone = false;
    double tokens = 0;
    RelayClock::time_point refilled;
};

// The HTTP exchange before an upgrade, and /health.
struct HttpSession : std::enable_shared_from_this<HttpSession> {
    HttpSession(ServerState& s, tcp::socket&& socket) : server(s), stream(std::move(socket)) {}
    ServerState& server;
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    http::response<http::string_body> response;
};

void LogLine(const std::string& line) {
    // One write per line, so that lines from two threads never interleave.
    std::string whole = line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stdout);
    std::fflush(stdout);
}

void ApplyOutcome(ServerState& server, const RoomOutcome& outcome);
void Deliver(ServerState& server, RoomOutcome outcome);
void WriteNext(const std::shared_ptr<WsSession>& session);

// Beyond this a reader is too slow to keep up, and its queue would only grow.
size_t OutboxLimit(const RelayOptions& options) { return 2 * options.rooms.historyBytes + (1 << 20); }

void StartClose(const std::shared_ptr<WsSession>& session) {
    session->ws.async_close(session->closeReason, [session](beast::error_code) {});
}

void QueueClose(const std::shared_ptr<WsSession>& session, uint16_t code, const std::string& reason) {
    if (session->gone || session->closeQueued) return;
    session->closeQueued = true;
    // A close frame's reason holds at most 123 bytes.
    session->closeReason = websocket::close_reason(static_cast<websocket::close_code>(code), reason.substr(0, 123));
    if (!session->writing) StartClose(session);
}

void Fault(const std::shared_ptr<WsSession>& session, const std::string& fault) {
    ServerState& server = session->server;
    std::lock_guard<std::mutex> guard(server.lock);
    RoomOutcome outcome;
    CloseForFault(server.relay, outcome, session->id, fault);
    Deliver(server, std::move(outcome));
}

void Queue(const std::shared_ptr<WsSession>& session, const std::string& text) {
    if (session->gone || session->closeQueued) return;
    session->outboxBytes += text.size();
    if (session->outboxBytes > OutboxLimit(session->server.options)) {
        RoomOutcome outcome;
        {
            std::lock_guard<std::mutex> guard(session->server.lock);
            CloseForFault(session->server.relay, outcome, session->id, "too slow to read");
        }
        for (const std::string& line : outcome.log) LogLine(line);
        session->closeQueued = true;
        beast::get_lowest_layer(session->ws).close();
        return;
    }
    session->outbox.push_back(text);
    if (!session->writing) WriteNext(session);
}

void WriteNext(const std::shared_ptr<WsSession>& session) {
    if (session->outbox.empty()) {
        session->writing = false;
        if (session->closeQueued && !session->gone) StartClose(session);
        return;
    }
    session->writing = true;
    session->ws.text(true);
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

// Called with the lock held: the texts are handed to each connection's strand in the order the
// rooms produced them, so two seats sending at once reach a third connection in seq order.
void ApplyOutcome(ServerState& server, const RoomOutcome& outcome) {
    for (const std::string& line : outcome.log) LogLine(line);
    for (const Outgoing& out : outcome.sends) {
        auto found = server.sessions.find(out.connection);
        if (found == server.sessions.end()) continue;
        std::shared_ptr<WsSession> session = found->second;
        asio::post(session->ws.get_executor(), [session, text = out.text] { Queue(session, text); });
    }
    for (const Closing& close : outcome.closes) {
        auto found = server.sessions.find(close.connection);
        if (found == server.sessions.end()) continue;
        std::shared_ptr<WsSession> session = found->second;
        asio::post(session->ws.get_executor(),
                   [session, code = close.code, reason = close.reason] { QueueClose(session, code, reason); });
    }
}

void FlushHeld(ServerState& server);

// Called with the lock held. With --data an outcome waits until what the rooms wrote for it is on
// the disk, and every later one waits behind it, so each connection still gets its texts in the
// order made. One flush carries all that was written meanwhile.
void Deliver(ServerState& server, RoomOutcome outcome) {
    if (!server.flushing && server.held.empty() && !RoomStoreUnflushed(server.relay.store))
        return ApplyOutcome(server, outcome);
    server.held.push_back(std::move(outcome));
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
        ready.swap(server.held);
    }
    std::string fault = FlushRoomStoreBatch(batch);
    if (!fault.empty()) {
        // What the disk may not hold must not be acknowledged: a relay started again reads the
        // rooms as the disk has them, and the devices send again what was never acknowledged.
        LogLine("glissara-relay: " + fault + ": stopping");
        std::_Exit(1);
    }
    std::lock_guard<std::mutex> guard(server.lock);
    for (const RoomOutcome& outcome : ready) ApplyOutcome(server, outcome);
    if (server.held.empty() && !RoomStoreUnflushed(server.relay.store)) {
        server.flushing = false;
    } else {
        asio::post(server.io, [&server] { FlushHeld(server); });
    }
}

void EndSession(const std::shared_ptr<WsSession>& session, beast::error_code ec) {
    if (session->gone) return;
    ServerState& server = session->server;
    std::lock_guard<std::mutex> guard(server.lock);
    if (ec == websocket::error::message_too_big && !session->closeQueued) {
        // Beast has already sent the close frame, 1009.
        RoomOutcome outcome;
        CloseForFault(server.relay, outcome, session->id, "message too big");
        for (const std::string& line : outcome.log) LogLine(line);
    }
    session->gone = true;
    session->firstTimer.cancel();
    if (!session->registered) return;
    server.sessions.erase(session->id);
    Deliver(server, ConnectionGone(server.relay, session->id, RelayClock::now()));
}

bool TakeRateToken(WsSession& session, const RelayOptions& options) {
    RelayClock::time_point now = RelayClock::now();
    std::chrono::duration<double> elapsed = now - session.refilled;
    session.refilled = now;
    session.tokens = std::min(options.burst, session.tokens + elapsed.count() * options.rate);
    if (session.tokens < 1) return false;
    session.tokens -= 1;
    return true;
}

void ReadNext(const std::shared_ptr<WsSession>& session);

void OnMessage(const std::shared_ptr<WsSession>& session) {
    const RelayOptions& options = session->server.options;
    std::string text = beast::buffers_to_string(session->buffer.data());
    session->buffer.consume(session->buffer.size());
    if (session->closeQueued) return;
    if (!session->gotFirst) {
        session->gotFirst = true;
        session->firstTimer.cancel();
    }
    if (session->ws.got_binary()) return Fault(session, "binary frame");
    if (!TakeRateToken(*session, options)) return Fault(session, "rate limit");
    ClientMessage message;
    std::string fault = ReadClientMessage(text, message);
    if (!fault.empty()) return Fault(session, "bad message (" + fault + ")");
    ServerState& server = session->server;
    std::lock_guard<std::mutex> guard(server.lock);
    Deliver(server, HandleClientMessage(server.relay, session->id, message, session->urlRoom, RelayClock::now()));
}

void ReadNext(const std::shared_ptr<WsSession>& session) {
    session->ws.async_read(session->buffer, [session](beast::error_code ec, size_t) {
        if (ec) return EndSession(session, ec);
        OnMessage(session);
        ReadNext(session);
    });
}

void StartWebSocket(ServerState& server, beast::tcp_stream&& stream, http::request<http::string_body>&& request,
                    std::string urlRoom) {
    uint64_t number;
    {
        std::lock_guard<std::mutex> guard(server.lock);
        number = server.nextConnection++;
    }
    auto session = std::make_shared<WsSession>(server, std::move(stream), number);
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
    session->tokens = options.burst;
    session->refilled = RelayClock::now();
    auto shared = std::make_shared<http::request<http::string_body>>(std::move(request));
    session->ws.async_accept(*shared, [session, shared](beast::error_code ec) {
        if (ec) return;
        ServerState& server = session->server;
        if (server.stopping) return;
        std::unique_lock<std::mutex> guard(server.lock);
        if (server.sessions.size() >= server.options.maxConnections) {
            guard.unlock();
            LogLine("connection " + std::to_string(session->id) + " closed: too many connections");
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
             http::status status, std::string body) {
    http::response<http::string_body>& response = session->response;
    response = {};
    response.version(request.version());
    response.result(status);
    response.set(http::field::server, "glissara-relay");
    response.set(http::field::content_type, status == http::status::ok ? "application/json" : "text/plain");
    response.set(http::field::cache_control, "no-store");
    response.keep_alive(request.keep_alive());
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

void OnRequest(const std::shared_ptr<HttpSession>& session) {
    http::request<http::string_body> request = session->parser->release();
    std::string_view target(request.target().data(), request.target().size());
    size_t question = target.find('?');
    std::string_view path = target.substr(0, question);
    std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    ServerState& server = session->server;
    if (websocket::is_upgrade(request) && path == "/ws") {
        return StartWebSocket(server, std::move(session->stream), std::move(request), QueryRoom(query));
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
    Respond(session, request, http::status::not_found, "not found\n");
}

void ReadRequest(const std::shared_ptr<HttpSession>& session) {
    session->parser.emplace();
    session->parser->header_limit(8192);
    session->parser->body_limit(1024);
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

void AcceptNext(ServerState& server) {
    asio::io_context& context = *server.contexts[server.nextContext++ % server.contexts.size()];
    server.acceptor.async_accept(context, [&server](beast::error_code ec, tcp::socket socket) {
        if (server.stopping || ec == asio::error::operation_aborted) return;
        if (ec) {
            // Out of descriptors, most likely: wait a little rather than spin.
            LogLine("accept failed: " + ec.message());
            server.acceptRetry.expires_after(std::chrono::milliseconds(100));
            server.acceptRetry.async_wait([&server](beast::error_code wait) {
                if (!wait) AcceptNext(server);
            });
            return;
        }
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto session = std::make_shared<HttpSession>(server, std::move(socket));
        ReadRequest(session);
        AcceptNext(server);
    });
}

void ExpireNext(ServerState& server) {
    server.expiryTimer.expires_after(std::chrono::seconds(1));
    server.expiryTimer.async_wait([&server](beast::error_code ec) {
        if (ec) return;
        {
            std::lock_guard<std::mutex> guard(server.lock);
            for (const std::string& line : ExpireRooms(server.relay, RelayClock::now())) LogLine(line);
        }
        ExpireNext(server);
    });
}

}  // namespace

int RunRelayServer(const RelayOptions& options) {
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    for (unsigned t = 0; t < options.threads; ++t) contexts.push_back(std::make_unique<asio::io_context>(1));
    asio::io_context& io = *contexts[0];
    ServerState server{options, io, contexts, 0, tcp::acceptor(io), asio::steady_timer(io), asio::steady_timer(io),
                       {}, {}, {}, 1, {false}, {}, false};
    server.relay.limits = options.rooms;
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
    LogLine("glissara-relay: listening on " + address + ":" + std::to_string(bound.port()));
    for (const std::string& line : restored) LogLine(line);

    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&server](beast::error_code ec, int) {
        if (ec) return;
        server.stopping = true;
        LogLine("glissara-relay: stopping");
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
    server.sessions.clear();
    CloseRoomStore(server.relay.store);
    return 0;
}
