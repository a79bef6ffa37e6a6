// Test helpers for the relay: its real program started on loopback, and WebSocket and HTTP
// clients on Beast whose every wait is bounded.
#include "relay_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstring>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Reads what the relay has written, waiting at most `ms`; false at its end of output.
bool ReadOutput(RelayProcess& relay, int ms) {
    pollfd p{relay.output, POLLIN, 0};
    // Nothing to read yet is not the end of output, so a time-out returns true and the caller's
    // own deadline decides when to give up.
    if (poll(&p, 1, ms) <= 0) return true;
    char chunk[4096];
    ssize_t got = read(relay.output, chunk, sizeof chunk);
    if (got <= 0) return false;
    relay.pending.append(chunk, static_cast<size_t>(got));
    size_t newline;
    // One read may hold several lines or part of one. With "ab\ncd" read, "ab" goes to lines and
    // "cd" waits in pending for its newline.
    while ((newline = relay.pending.find('\n')) != std::string::npos) {
        relay.lines.push_back(relay.pending.substr(0, newline));
        relay.pending.erase(0, newline + 1);
    }
    return true;
}

// Runs the client's context until `done` or the time is up; on time-out the connection is
// dropped so that the pending operation ends too.
bool RunUntil(RelayClient& client, const bool& done, std::chrono::milliseconds within) {
    // A context that ran out of work in an earlier call stays stopped, and run_one_until would
    // then return at once without running the new operation.
    client.io.restart();
    auto deadline = std::chrono::steady_clock::now() + within;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        // One handler at a time, so that done, which the caller's completion handler sets, is
        // looked at again after each.
        client.io.run_one_until(deadline);
    }
    if (done) return true;
    // The pending handler refers to the caller's local variables. Closing the socket makes it
    // complete with an error, and the run below lets it do so before those variables go out of
    // scope.
    beast::get_lowest_layer(*client.ws).close();
    client.io.restart();
    client.io.run_for(std::chrono::milliseconds(1000));
    return false;
}

}  // namespace

RelayProcess::~RelayProcess() { StopRelay(*this); }

bool StartRelay(RelayProcess& relay, const std::vector<std::string>& options, std::string& error) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<std::string> args = {GLISSARA_RELAY_BINARY, "--port", "0", "--bind", "127.0.0.1"};
    args.insert(args.end(), options.begin(), options.end());
    pid_t pid = fork();
    if (pid == 0) {
        // The relay must not outlive a test that crashes.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (relay.descriptorLimit != 0) {
            rlimit limit{relay.descriptorLimit, relay.descriptorLimit};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        dup2(pipeFds[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        error = std::strerror(errno);
        return false;
    }
    relay.pid = pid;
    relay.output = pipeFds[0];
    const std::string prefix = "glissara-relay: listening on 127.0.0.1:";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (relay.lines.empty() && std::chrono::steady_clock::now() < deadline) {
        if (!ReadOutput(relay, 100)) break;
    }
    if (relay.lines.empty() || relay.lines[0].rfind(prefix, 0) != 0) {
        error = relay.lines.empty() ? "no first line" : "first line: " + relay.lines[0];
        StopRelay(relay);
        return false;
    }
    relay.port = static_cast<uint16_t>(std::stoi(relay.lines[0].substr(prefix.size())));
    return true;
}

bool WaitForLogLine(RelayProcess& relay, const std::string& text, std::chrono::milliseconds within) {
    auto deadline = std::chrono::steady_clock::now() + within;
    // Counts the lines already searched, so each is looked at once per call. A new call starts
    // from the first line again and can be satisfied by one logged long before.
    size_t checked = 0;
    for (;;) {
        for (; checked < relay.lines.size(); ++checked) {
            if (relay.lines[checked].find(text) != std::string::npos) return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (!ReadOutput(relay, 50)) return false;
    }
}

int StopRelay(RelayProcess& relay) {
    // Covers a relay that did not start and one already stopped, so a test may stop it itself and
    // leave the destructor to call this again.
    if (relay.pid <= 0) return -1;
    kill(relay.pid, SIGTERM);
    int status = 0;
    int result = -1;
    // 500 turns of 10 ms make the 5 s the relay has to end by itself.
    for (int i = 0; i < 500; ++i) {
        pid_t done = waitpid(relay.pid, &status, WNOHANG);
        if (done == relay.pid) {
            // Death by a signal is reported as a shell does it: SIGTERM, 15, gives 143. An exit
            // status is not negative, so -1 stays free to mean that the wait ran out.
            result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        usleep(10000);
    }
    if (result < 0) {
        kill(relay.pid, SIGKILL);
        waitpid(relay.pid, &status, 0);
    }
    // The rest of its output, up to its end (bounded, as every loop here).
    for (int i = 0; i < 10000 && ReadOutput(relay, 0); ++i) {
    }
    close(relay.output);
    relay.output = -1;
    relay.pid = -1;
    return result;
}

bool ConnectClient(RelayClient& client, uint16_t port, const std::string& target, const std::string& from,
                   const std::string& forwardedFor) {
    client.ws = std::make_unique<websocket::stream<beast::tcp_stream>>(client.io);
    if (!forwardedFor.empty()) {
        client.ws->set_option(websocket::stream_base::decorator(
            [forwardedFor](websocket::request_type& request) { request.set("X-Forwarded-For", forwardedFor); }));
    }
    bool done = false;
    beast::error_code result;
    tcp::socket& socket = beast::get_lowest_layer(*client.ws).socket();
    socket.open(tcp::v4(), result);
    if (!result) socket.bind(tcp::endpoint(asio::ip::make_address(from), 0), result);
    if (result) return false;
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    beast::get_lowest_layer(*client.ws).async_connect(endpoint, [&](beast::error_code ec) {
        if (ec) {
            result = ec;
            done = true;
            return;
        }
        client.ws->async_handshake("127.0.0.1", target, [&](beast::error_code ec2) {
            result = ec2;
            done = true;
        });
    });
    return RunUntil(client, done, std::chrono::milliseconds(5000)) && !result;
}

namespace {

bool Write(RelayClient& client, const std::string& data, bool text) {
    if (!client.ws) return false;
    client.ws->text(text);
    bool done = false;
    beast::error_code result;
    // asio::buffer does not copy, so data must live until the write ends; RunUntil keeps this call
    // waiting for that. Success means the bytes were written, not that the relay has handled them.
    client.ws->async_write(asio::buffer(data), [&](beast::error_code ec, size_t) {
        result = ec;
        done = true;
    });
    return RunUntil(client, done, std::chrono::milliseconds(5000)) && !result;
}

}  // namespace

bool SendText(RelayClient& client, const std::string& text) { return Write(client, text, true); }
bool SendBinary(RelayClient& client, const std::string& bytes) { return Write(client, bytes, false); }

Received ReadMessage(RelayClient& client, std::chrono::milliseconds within) {
    Received received;
    if (!client.ws) {
        received.kind = Received::kClosed;
        return received;
    }
    beast::flat_buffer buffer;
    bool done = false;
    beast::error_code result;
    client.ws->async_read(buffer, [&](beast::error_code ec, size_t) {
        result = ec;
        done = true;
    });
    // Nothing came in time, so the kind stays kTimeout. RunUntil has closed the connection by
    // then, so a client cannot go on reading after a time-out.
    if (!RunUntil(client, done, within)) return received;
    if (result) {
        received.kind = Received::kClosed;
        received.closeCode = client.ws->reason().code;
        received.closeReason = std::string(client.ws->reason().reason.c_str());
        return received;
    }
    received.kind = Received::kText;
    received.text = beast::buffers_to_string(buffer.data());
    return received;
}

void DropClient(RelayClient& client) {
    if (!client.ws) return;
    beast::error_code ignored;
    // The other side may have closed already, which makes shutdown fail; that is of no interest
    // here. With ws reset below, later sends return false and reads give kClosed.
    beast::get_lowest_layer(*client.ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(*client.ws).close();
    client.ws.reset();
}

int HttpGet(uint16_t port, const std::string& target, std::string& body) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    http::response<http::string_body> response;
    beast::flat_buffer buffer;
    bool done = false;
    beast::error_code result;
    // Set once, so the 5 s cover connecting, writing and reading together. The context runs for 6
    // s, which leaves time for the expiry to reach a handler as an error.
    stream.expires_after(std::chrono::seconds(5));
    stream.async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), [&](beast::error_code ec) {
        if (ec) {
            result = ec;
            done = true;
            return;
        }
        http::async_write(stream, request, [&](beast::error_code ec2, size_t) {
            if (ec2) {
                result = ec2;
                done = true;
                return;
            }
            http::async_read(stream, buffer, response, [&](beast::error_code ec3, size_t) {
                result = ec3;
                done = true;
            });
        });
    });
    io.run_for(std::chrono::seconds(6));
    // On failure body keeps what the caller had in it.
    if (!done || result) return 0;
    body = response.body();
    return static_cast<int>(response.result_int());
}

bool OpenIdleSocket(IdleSockets& idle, uint16_t port, const std::string& from) {
    auto socket = std::make_unique<tcp::socket>(idle.io);
    beast::error_code ec;
    socket->open(tcp::v4(), ec);
    if (!ec) socket->bind(tcp::endpoint(asio::ip::make_address(from), 0), ec);
    if (!ec) socket->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return false;
    idle.sockets.push_back(std::move(socket));
    return true;
}
