// The relay's wire messages: clients' JSON objects read strictly, the relay's own written out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class ClientMessageType { Create, Join, Resume, Send };

// One client message; each has* flag says whether the field was present.
struct ClientMessage {
    ClientMessageType type = ClientMessageType::Create;
    bool hasRoom = false;
    std::string room;  // as typed, not yet canonical
    bool hasToken = false;
    std::string token;
    uint64_t after = 0;
    uint64_t id = 0;
    std::string body;  // the JSON object's bytes exactly as sent
};

// Reads one text frame. Returns "" when it is a message, else the fault ("not JSON", "not an
// object", "unknown type", "field id missing", "field body of the wrong kind", ...). Fields the
// relay does not know are ignored; a known field given twice is a fault.
std::string ReadClientMessage(std::string_view text, ClientMessage& message);

// Objects nested deeper than this are refused, so no message can exhaust the stack.
constexpr int kMaxJsonDepth = 32;

std::string JoinedText(const std::string& room, int seat, const std::string& token, uint64_t seq);
std::string MessageText(uint64_t seq, int seat, const std::string& body);
std::string AckText(uint64_t id, uint64_t seq);
std::string PresenceText(bool seat0, bool seat1);
std::string ErrorText(const std::string& error);
