// The network service on the desktop and headless hosts: WebSocket connections to a relay, plain
// (ws://) or over TLS (wss://, OpenSSL, the server's certificate checked against the system's
// trust store and the host's name), each on a thread of its own running Boost.Asio, with queues
// the game's thread polls; the system's cryptographic generator and its monotonic clock.
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/random.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include "platform.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr int kMaxConnections = 8;
constexpr size_t kMaxWaiting = 4096;  // messages held either way before the connection is dropped
constexpr auto kConnectTime = std::chrono::seconds(10);  // for the TCP connection, then again for TLS
// A connection that has brought nothing for half this long is pinged; one that still brings nothing
// by the end of it is closed as dead, so a cut that leaves the socket open is found all the same.
constexpr auto kSilentTime = std::chrono::seconds(20);

using PlainSocket = websocket::stream<beast::tcp_stream>;
using TlsSocket = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// A relay's address, as the URL gives it.
struct RelayAddress {
    bool secure = false;  // wss://
    std::string host, port, target;
};

struct Connection {
    asio::io_context io;
    RelayAddress at;
    tcp::resolver resolver{io};
    // wss:// only: the TLS settings, which outlive the socket over them.
    std::unique_ptr<ssl::context> tls;
    // One of the two.
    std::unique_ptr<PlainSocket> plain;
    std::unique_ptr<TlsSocket> secure;
    beast::flat_buffer buffer;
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

// Calls f with the connection's WebSocket, whichever kind it is.
template <class F>
void OnSocket(Connection* c, F&& f) {
    if (c->secure) {
        f(*c->secure);
    } else {
        f(*c->plain);
    }
}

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

std::string Where(const Connection* c) { return c->at.host + ":" + c->at.port; }

bool IsAddress(const std::string& host) {
    boost::system::error_code e;
    asio::ip::make_address(host, e);
    return !e;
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
    OnSocket(c, [c](auto& ws) {
        ws.text(true);
        ws.async_write(asio::buffer(c->sending.front()), [c](beast::error_code e, size_t) { Written(c, e); });
    });
}

template <class Socket>
void ReadNext(Connection* c, Socket& ws) {
    ws.async_read(c->buffer, [c, &ws](beast::error_code e, size_t) {
        if (e == beast::error::timeout) return Closed(c, "nothing heard from the relay");
        if (e) return Closed(c, e == websocket::error::closed ? std::string(ws.reason().reason.c_str())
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
        ReadNext(c, ws);
    });
}

// The WebSocket handshake on a connected (and, for wss://, secured) stream.
template <class Socket>
void Upgrade(Connection* c, Socket& ws) {
    beast::get_lowest_layer(ws).expires_never();
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
    timeouts.idle_timeout = kSilentTime;
    timeouts.keep_alive_pings = true;
    ws.set_option(timeouts);
    ws.read_message_max(NET_MAX_MESSAGE);
    ws.async_handshake(Where(c), c->at.target, [c, &ws](beast::error_code e) {
        if (e) return Closed(c, "no relay at " + Where(c) + c->at.target + ": " + e.message());
        {
            std::lock_guard<std::mutex> held(c->lock);
            c->state = NET_OPEN;
        }
        WriteNext(c);
        ReadNext(c, ws);
    });
}

// Why the TLS handshake failed: the certificate's fault as OpenSSL's verification names it, or
// the handshake's error.
std::string TlsFailure(Connection* c, TlsSocket& ws, beast::error_code e) {
    long verified = SSL_get_verify_result(ws.next_layer().native_handle());
    if (verified != X509_V_OK)
        return "certificate verify failed for " + Where(c) + ": " + X509_verify_cert_error_string(verified);
    return "no TLS at " + Where(c) + ": " + e.message();
}

// The TLS handshake, naming the host (SNI) unless it is an address, then the WebSocket's.
void Secure(Connection* c, TlsSocket& ws) {
    SSL* native = ws.next_layer().native_handle();
    if (!IsAddress(c->at.host) && SSL_set_tlsext_host_name(native, c->at.host.c_str()) != 1)
        return Closed(c, "TLS cannot name " + c->at.host);
    beast::get_lowest_layer(ws).expires_after(kConnectTime);
    ws.next_layer().async_handshake(ssl::stream_base::client, [c, &ws](beast::error_code e) {
        if (e) return Closed(c, TlsFailure(c, ws, e));
        Upgrade(c, ws);
    });
}

template <class Socket>
void Reach(Connection* c, Socket& ws, const tcp::resolver::results_type& found) {
    beast::get_lowest_layer(ws).expires_after(kConnectTime);
    beast::get_lowest_layer(ws).async_connect(found, [c, &ws](beast::error_code e, tcp::endpoint) {
        if (e) return Closed(c, "cannot reach " + Where(c) + ": " + e.message());
        if constexpr (std::is_same_v<Socket, TlsSocket>) {
            Secure(c, ws);
        } else {
            Upgrade(c, ws);
        }
    });
}

void Run(Connection* c) {
    c->resolver.async_resolve(c->at.host, c->at.port, [c](beast::error_code e, tcp::resolver::results_type found) {
        if (e) return Closed(c, "cannot find " + c->at.host + ": " + e.message());
        OnSocket(c, [c, &found](auto& ws) { Reach(c, ws, found); });
    });
    c->io.run();
}

// The TLS settings of a wss:// connection: TLS 1.2 or later, the peer's chain checked against the
// system's trust store (OpenSSL's default paths, which SSL_CERT_FILE and SSL_CERT_DIR change),
// and the certificate's names against the host. The check of the names refuses a certificate for
// another host without saying so; the callback then records OpenSSL's error for it, so that the
// reason reads "hostname mismatch" (or "IP address mismatch").
bool MakeTls(Connection* c, std::string* error) {
    try {
        c->tls = std::make_unique<ssl::context>(ssl::context::tls_client);
    } catch (const boost::system::system_error& e) {
        *error = std::string("TLS cannot be set up: ") + e.what();
        return false;
    }
    boost::system::error_code e;
    c->tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                            ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1,
                        e);
    if (!e) c->tls->set_default_verify_paths(e);
    if (!e) c->tls->set_verify_mode(ssl::verify_peer, e);
    const bool address = IsAddress(c->at.host);
    if (!e)
        c->tls->set_verify_callback(
            [names = ssl::host_name_verification(c->at.host), address](bool preverified, ssl::verify_context& context) {
                if (names(preverified, context)) return true;
                if (preverified)
                    X509_STORE_CTX_set_error(context.native_handle(),
                                             address ? X509_V_ERR_IP_ADDRESS_MISMATCH : X509_V_ERR_HOSTNAME_MISMATCH);
                return false;
            },
            e);
    if (e) {
        *error = "TLS cannot be set up: " + e.message();
        return false;
    }
    return true;
}

// ws://HOST[:PORT][/PATH][?QUERY] (port 80) or wss://... (port 443, over TLS).
bool SplitUrl(const std::string& url, RelayAddress* at, std::string* error) {
    std::string rest;
    if (url.rfind("ws://", 0) == 0) {
        at->secure = false;
        rest = url.substr(5);
    } else if (url.rfind("wss://", 0) == 0) {
        at->secure = true;
        rest = url.substr(6);
    } else {
        *error = "not a ws:// or wss:// address";
        return false;
    }
    size_t end = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, end);
    at->target = end == std::string::npos ? "/" : rest[end] == '/' ? rest.substr(end) : "/" + rest.substr(end);
    if (at->target.find('#') != std::string::npos) at->target.erase(at->target.find('#'));
    size_t colon = authority.rfind(':');
    if (authority.empty() || authority.front() == '[') {
        *error = "no host in the address";
        return false;
    }
    at->host = authority.substr(0, colon);
    at->port = colon == std::string::npos ? (at->secure ? "443" : "80") : authority.substr(colon + 1);
    if (at->host.empty() || at->host.find_first_of("@ ") != std::string::npos || at->port.empty() ||
        at->port.size() > 5 || at->port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(at->port) < 1 || std::stoi(at->port) > 65535) {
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
    std::string why = "no address";
    if (!url || !SplitUrl(url, &c->at, &why) || (c->at.secure && !MakeTls(c.get(), &why))) {
        CopyText(why, error, errorSize);
        return 0;
    }
    if (c->at.secure) {
        c->secure = std::make_unique<TlsSocket>(c->io, *c->tls);
    } else {
        c->plain = std::make_unique<PlainSocket>(c->io);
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
        OnSocket(raw, [raw](auto& ws) {
            ws.async_close(websocket::close_code::normal, [raw](beast::error_code) { raw->io.stop(); });
        });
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
