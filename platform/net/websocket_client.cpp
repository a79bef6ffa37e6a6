// The network service on the desktop and headless hosts: WebSocket connections to a relay, each
// on a thread of its own running Boost.Asio, with queues the game's thread polls; the system's
// cryptographic generator and its monotonic clock.
#include <sys/random.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr int kMaxConnections = 8;
constexpr size_t kMaxWaiting = 4096;  // messages held either way before the connection is dropped

struct Connection {
    asio::io_context io;
    websocket::stream<beast::tcp_stream> ws{io};
    tcp::resolver resolver{io};
    beast::flat_buffer buffer;
    std::string host, port, target;
    std::thread thread;

    std::mutex lock;  // guards what follows
    int state = NET_CONNECTING;
    std::string why;
    std::deque<std::string> received;
    std::deque<std::string> sending;
    bool writing = false;

    // A connection still open when the program ends is stopped with it.
    ~Connection() {
        io.stop();
        if (thread.joinable()) thread.join();
    }
};

struct NetworkRecord {
    std::mutex lock;
    std::unique_ptr<Connection> connections[kMaxConnections];
};
NetworkRecord Network;

void Closed(Connection* c, const std::string& why) {
    std::lock_guard<std::mutex> held(c->lock);
    if (c->state != NET_CLOSED) c->why = why;
    c->state = NET_CLOSED;
}

void WriteNext(Connection* c);

void Written(Connection* c, beast::error_code e) {
    if (e) return Closed(c, "send: " + e.message());
    {
        std::lock_guard<std::mutex> held(c->lock);
        c->sending.pop_front();
        c->writing = false;
    }
    WriteNext(c);
}

void WriteNext(Connection* c) {
    std::lock_guard<std::mutex> held(c->lock);
    if (c->writing || c->sending.empty() || c->state != NET_OPEN) return;
    c->writing = true;
    c->ws.text(true);
    c->ws.async_write(asio::buffer(c->sending.front()), [c](beast::error_code e, size_t) { Written(c, e); });
}

void ReadNext(Connection* c) {
    c->ws.async_read(c->buffer, [c](beast::error_code e, size_t) {
        if (e) return Closed(c, e == websocket::error::closed ? std::string(c->ws.reason().reason.c_str())
                                                               : "receive: " + e.message());
        std::string text = beast::buffers_to_string(c->buffer.data());
        c->buffer.consume(c->buffer.size());
        {
            std::lock_guard<std::mutex> held(c->lock);
            if (c->received.size() >= kMaxWaiting) {
                c->why = "too many messages waiting";
                c->state = NET_CLOSED;
                return;
            }
            c->received.push_back(std::move(text));
        }
        ReadNext(c);
    });
}

void Run(Connection* c) {
    c->resolver.async_resolve(c->host, c->port, [c](beast::error_code e, tcp::resolver::results_type found) {
        if (e) return Closed(c, "cannot find " + c->host + ": " + e.message());
        beast::get_lowest_layer(c->ws).expires_after(std::chrono::seconds(10));
        beast::get_lowest_layer(c->ws).async_connect(found, [c](beast::error_code e, tcp::endpoint) {
            if (e) return Closed(c, "cannot reach " + c->host + ":" + c->port + ": " + e.message());
            beast::get_lowest_layer(c->ws).expires_never();
            c->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
            c->ws.read_message_max(NET_MAX_MESSAGE);
            c->ws.async_handshake(c->host + ":" + c->port, c->target, [c](beast::error_code e) {
                if (e) return Closed(c, "no relay at " + c->host + ":" + c->port + c->target + ": " + e.message());
                {
                    std::lock_guard<std::mutex> held(c->lock);
                    c->state = NET_OPEN;
                }
                WriteNext(c);
                ReadNext(c);
            });
        });
    });
    c->io.run();
}

// ws://HOST[:PORT][/PATH[?QUERY]]
bool SplitUrl(const std::string& url, Connection* c, std::string* error) {
    const std::string scheme = "ws://";
    if (url.rfind(scheme, 0) != 0) {
        *error = url.rfind("wss://", 0) == 0 ? "wss:// is not supported here: reach the relay by ws://"
                                             : "not a ws:// address";
        return false;
    }
    std::string rest = url.substr(scheme.size());
    size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    c->target = slash == std::string::npos ? "/" : rest.substr(slash);
    size_t colon = authority.rfind(':');
    if (authority.empty() || authority.front() == '[') {
        *error = "no host in the address";
        return false;
    }
    c->host = authority.substr(0, colon);
    c->port = colon == std::string::npos ? "80" : authority.substr(colon + 1);
    if (c->host.empty() || c->port.empty() || c->port.find_first_not_of("0123456789") != std::string::npos) {
        *error = "a bad host or port in the address";
        return false;
    }
    return true;
}

Connection* Find(NETCONN connection) {
    if (connection < 1 || connection > kMaxConnections) return nullptr;
    return Network.connections[connection - 1].get();
}

void CopyText(const std::string& text, char* out, size_t size) {
    if (!out || size == 0) return;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

}  // namespace

NETCONN PlatformNetOpen(const char* url, char* error, size_t errorSize) {
    std::unique_ptr<Connection> c(new Connection);
    std::string why;
    if (!url || !SplitUrl(url, c.get(), &why)) {
        CopyText(why, error, errorSize);
        return 0;
    }
    std::lock_guard<std::mutex> held(Network.lock);
    for (int i = 0; i < kMaxConnections; i++) {
        if (Network.connections[i]) continue;
        Connection* raw = c.get();
        Network.connections[i] = std::move(c);
        raw->thread = std::thread(Run, raw);
        return i + 1;
    }
    CopyText("too many connections", error, errorSize);
    return 0;
}

int PlatformNetState(NETCONN connection, char* why, size_t whySize) {
    Connection* c = Find(connection);
    if (!c) {
        CopyText("no such connection", why, whySize);
        return NET_CLOSED;
    }
    std::lock_guard<std::mutex> held(c->lock);
    CopyText(c->why, why, whySize);
    return c->state;
}

int PlatformNetSend(NETCONN connection, const char* text, size_t length) {
    Connection* c = Find(connection);
    if (!c || length > NET_MAX_MESSAGE) return 0;
    {
        std::lock_guard<std::mutex> held(c->lock);
        if (c->state == NET_CLOSED || c->sending.size() >= kMaxWaiting) return 0;
        c->sending.emplace_back(text, length);
    }
    asio::post(c->io, [c] { WriteNext(c); });
    return 1;
}

int PlatformNetReceive(NETCONN connection, char* out, size_t capacity, size_t* length) {
    Connection* c = Find(connection);
    if (!c) return 0;
    std::lock_guard<std::mutex> held(c->lock);
    if (c->received.empty()) return 0;
    const std::string& text = c->received.front();
    size_t n = text.size() < capacity ? text.size() : capacity;
    std::memcpy(out, text.data(), n);
    *length = n;
    c->received.pop_front();
    return 1;
}

void PlatformNetClose(NETCONN connection) {
    std::unique_ptr<Connection> c;
    {
        std::lock_guard<std::mutex> held(Network.lock);
        if (connection < 1 || connection > kMaxConnections) return;
        c = std::move(Network.connections[connection - 1]);
    }
    if (!c) return;
    // What is queued gets a moment to leave (the last word of a match), then the closing
    // handshake a moment more; then the thread is stopped whatever the peer does.
    auto waitFor = [&](auto done, int ms) {
        for (int waited = 0; waited < ms && !done(); waited += 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    waitFor([&] {
        std::lock_guard<std::mutex> held(c->lock);
        return c->state != NET_OPEN || (c->sending.empty() && !c->writing);
    }, 1000);
    asio::post(c->io, [raw = c.get()] {
        raw->ws.async_close(websocket::close_code::normal, [raw](beast::error_code) { raw->io.stop(); });
    });
    waitFor([&] { return c->io.stopped(); }, 500);
}

int PlatformSecureRandom(void* out, size_t count) {
    uint8_t* bytes = static_cast<uint8_t*>(out);
    while (count > 0) {
        ssize_t n = getrandom(bytes, count, 0);
        if (n <= 0) return 0;
        bytes += n;
        count -= (size_t)n;
    }
    return 1;
}

int64_t PlatformRealMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
