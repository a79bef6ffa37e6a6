// Limits per client address: token buckets on creating rooms, joining and failed joins, a block
// for guessers of codes, and a cap on connections. Plain records with the clock passed in; the
// server holds one AddressBook under its own lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "rooms.h"

struct TokenBucket {
    double tokens = 0;
    RelayClock::time_point refilled{};
    bool started = false;
};

struct BucketLimit {
    double perMinute;
    double burst;
};

// Refills the bucket (full the first time) and takes one token; false when there is none.
bool TakeToken(TokenBucket& bucket, const BucketLimit& limit, RelayClock::time_point now);
bool HasToken(TokenBucket& bucket, const BucketLimit& limit, RelayClock::time_point now);

struct AddressLimits {
    BucketLimit creates{30, 10};
    BucketLimit joins{60, 20};        // joins and resumes
    BucketLimit failedJoins{6, 10};   // wrong room codes and wrong tokens
    std::chrono::seconds failedJoinBlock{600};
    size_t connections = 64;          // TCP connections at once, 0 for no cap
};

struct AddressRecord {
    size_t connections = 0;
    TokenBucket creates, joins, failedJoins;
    RelayClock::time_point blockedUntil{};
    RelayClock::time_point lastSeen{};
};

struct AddressBook {
    AddressLimits limits;
    std::unordered_map<std::string, AddressRecord> addresses;
};

// The key limits are counted under: an IPv4 address as written, an IPv6 address's /64 prefix
// (a host is given a whole /64), an IPv4-mapped IPv6 address as its IPv4. "" for no address.
std::string AddressKey(const std::string& address);

enum class FirstMessageKind { Create, Join };

// "" when the address may go on, else the refusal ("too many rooms created", "too many joins",
// "too many failed joins").
std::string AllowFirstMessage(AddressBook& book, const std::string& key, FirstMessageKind kind,
                              RelayClock::time_point now);
// A join or resume refused for its code or token: once the address's budget is spent, it is
// blocked for failedJoinBlock.
void NoteFailedJoin(AddressBook& book, const std::string& key, RelayClock::time_point now);

// Counts a connection in; false (nothing counted) when the address already holds its cap.
bool TakeConnection(AddressBook& book, const std::string& key, RelayClock::time_point now);
void ReleaseConnection(AddressBook& book, const std::string& key, RelayClock::time_point now);

// Forgets addresses with no connection, full buckets and no block, so the book does not grow
// with every address ever seen.
void ForgetIdleAddresses(AddressBook& book, RelayClock::time_point now);

// The address as inet_ntop writes it (brackets around IPv6 allowed), "" when it is none, so that a
// trusted proxy matches however it was spelled.
std::string CanonicalAddress(const std::string& address);

// The client's address behind a trusted proxy: the rightmost X-Forwarded-For entry that is not
// itself a trusted proxy; "" when the header holds none that parses.
std::string ForwardedClient(const std::string& forwardedFor, const std::vector<std::string>& trustedProxies);
