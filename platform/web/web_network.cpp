// The network service in a browser page: the page's own WebSocket objects, their messages queued
// in JavaScript until the game polls; the page's cryptographic generator and its clock.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "platform.h"

namespace {

// clang-format off
EM_JS(int, JsNetOpen, (const char* url), {
    const net = Module.glissaraNet || (Module.glissaraNet = {next: 1, sockets: {}});
    let socket;
    try {
        // The constructor throws on a URL it cannot accept. A relay that cannot be reached does
        // not throw: it shows up later through onerror and onclose.
        socket = new WebSocket(UTF8ToString(url));
    } catch (e) {
        // Ids count up from 1, so 0 is free to mean failure.
        return 0;
    }
    const id = net.next++;
    const entry = {socket: socket, state: 0, why: "", received: []};
    net.sockets[id] = entry;
    socket.onopen = () => { entry.state = 1; };
    socket.onmessage = (event) => {
        if (typeof event.data === "string") entry.received.push(event.data);
    };
    socket.onclose = (event) => { entry.state = 2; entry.why = entry.why || event.reason || "the connection closed"; };
    socket.onerror = () => { entry.why = entry.why || "no relay at " + socket.url; };
    return id;
});

// An id that is unknown or already closed reads as 2, the same as a connection that ended, so a
// caller needs no separate case for it.
EM_JS(int, JsNetState, (int id, char* why, int size), {
    const entry = Module.glissaraNet && Module.glissaraNet.sockets[id];
    if (!entry) return 2;
    if (size > 0) stringToUTF8(entry.why, why, size);
    return entry.state;
});

// Returns 1 once the text is handed to the browser, which says nothing about its arrival. Before
// onopen and after onclose it returns 0.
EM_JS(int, JsNetSend, (int id, const char* text, int length), {
    const entry = Module.glissaraNet && Module.glissaraNet.sockets[id];
    if (!entry || entry.state !== 1) return 0;
    entry.socket.send(UTF8ToString(text, length));
    return 1;
});

// The next message's length in UTF-8 bytes (-1: none), copied into out up to capacity.
EM_JS(int, JsNetReceive, (int id, char* out, int capacity), {
    const entry = Module.glissaraNet && Module.glissaraNet.sockets[id];
    if (!entry || entry.received.length === 0) return -1;
    const text = entry.received.shift();
    const bytes = lengthBytesUTF8(text);
    stringToUTF8(text, out, capacity);
    return bytes < capacity ? bytes : capacity - 1;
});

// Deleting the entry also drops messages not yet polled, and from then on the id reads as closed.
EM_JS(void, JsNetClose, (int id), {
    const entry = Module.glissaraNet && Module.glissaraNet.sockets[id];
    if (!entry) return;
    try { entry.socket.close(1000); } catch (e) {}
    delete Module.glissaraNet.sockets[id];
});

// The subarray is a view of the program's own memory, so the random bytes land in out without a
// copy.
EM_JS(int, JsSecureRandom, (uint8_t* out, int count), {
    if (!globalThis.crypto || !crypto.getRandomValues) return 0;
    crypto.getRandomValues(HEAPU8.subarray(out, out + count));
    return 1;
});

// Milliseconds since the page's time origin, not a calendar time.
EM_JS(double, JsRealMilliseconds, (), { return performance.now(); });
// clang-format on

}  // namespace

// Returns before the connection is made: the state stays 0 until the browser reports it open, so
// the caller must poll PlatformNetState before sending.
NETCONN PlatformNetOpen(const char* url, char* error, size_t errorSize) {
    int id = url ? JsNetOpen(url) : 0;
    if (id == 0 && error && errorSize > 0) std::snprintf(error, errorSize, "the page cannot open %s", url ? url : "");
    return id;
}

int PlatformNetState(NETCONN connection, char* why, size_t whySize) {
    // A null why is passed with size 0, which keeps the script from writing through it.
    return JsNetState(connection, why, (int)(why ? whySize : 0));
}

int PlatformNetSend(NETCONN connection, const char* text, size_t length) {
    // Checked before the cast, so the length is known to be within the message limit when it
    // becomes an int.
    if (length > NET_MAX_MESSAGE) return 0;
    return JsNetSend(connection, text, (int)length);
}

int PlatformNetReceive(NETCONN connection, char* out, size_t capacity, size_t* length) {
    // The smallest useful buffer holds one byte and the terminating zero.
    if (capacity < 2) return 0;
    int n = JsNetReceive(connection, out, (int)(capacity > NET_MAX_MESSAGE ? NET_MAX_MESSAGE : capacity));
    // Only a negative count means an empty queue. An empty message gives 0 here and is still
    // delivered, with *length set to 0.
    if (n < 0) return 0;
    *length = (size_t)n;
    return 1;
}

void PlatformNetClose(NETCONN connection) { JsNetClose(connection); }

int PlatformSecureRandom(void* out, size_t count) { return JsSecureRandom(static_cast<uint8_t*>(out), (int)count); }

int64_t PlatformRealMilliseconds() { return (int64_t)JsRealMilliseconds(); }
