// Limits per client address, as plain records with the clock passed in.
#include "address_limits.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace {

void Refill(TokenBucket& bucket, const BucketLimit& limit, RelayClock::time_point now) {
    if (!bucket.started) {
        bucket.started = true;
        bucket.tokens = limit.burst;
    } else if (now > bucket.refilled) {
        std::chrono::duration<double> elapsed = now - bucket.refilled;
        bucket.tokens = std::min(limit.burst, bucket.tokens + elapsed.count() * limit.perMinute / 60.0);
    }
    bucket.refilled = std::max(bucket.refilled, now);
}

bool Full(const TokenBucket& bucket, const BucketLimit& limit, RelayClock::time_point now) {
    if (!bucket.started) return true;
    std::chrono::duration<double> elapsed = now - bucket.refilled;
    return bucket.tokens + elapsed.count() * limit.perMinute / 60.0 >= limit.burst;
}

std::string Trim(const std::string& text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

}  // namespace

std::string CanonicalAddress(const std::string& address) {
    unsigned char bytes[16];
    char text[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, address.c_str(), bytes) == 1) return inet_ntop(AF_INET, bytes, text, sizeof text);
    std::string bare = address;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    if (inet_pton(AF_INET6, bare.c_str(), bytes) == 1) return inet_ntop(AF_INET6, bytes, text, sizeof text);
    return "";
}

bool TakeToken(TokenBucket& bucket, const BucketLimit& limit, RelayClock::time_point now) {
    Refill(bucket, limit, now);
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

bool HasToken(TokenBucket& bucket, const BucketLimit& limit, RelayClock::time_point now) {
    Refill(bucket, limit, now);
    return bucket.tokens >= 1;
}

std::string AddressKey(const std::string& address) {
    unsigned char bytes[16];
    char text[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, address.c_str(), bytes) == 1) return inet_ntop(AF_INET, bytes, text, sizeof text);
    std::string bare = address;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    if (inet_pton(AF_INET6, bare.c_str(), bytes) != 1) return "";
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(bytes, kMapped, 12) == 0) return inet_ntop(AF_INET, bytes + 12, text, sizeof text);
    std::memset(bytes + 8, 0, 8);
    return std::string(inet_ntop(AF_INET6, bytes, text, sizeof text)) + "/64";
}

std::string AllowFirstMessage(AddressBook& book, const std::string& key, FirstMessageKind kind,
                              RelayClock::time_point now) {
    AddressRecord& record = book.addresses[key];
    record.lastSeen = now;
    if (now < record.blockedUntil) return "too many failed joins";
    if (kind == FirstMessageKind::Create) {
        return TakeToken(record.creates, book.limits.creates, now) ? "" : "too many rooms created";
    }
    // A guesser who has spent its failures and keeps on is shut out for a while, not just slowed.
    if (!HasToken(record.failedJoins, book.limits.failedJoins, now)) {
        record.blockedUntil = now + book.limits.failedJoinBlock;
        return "too many failed joins";
    }
    return TakeToken(record.joins, book.limits.joins, now) ? "" : "too many joins";
}

void NoteFailedJoin(AddressBook& book, const std::string& key, RelayClock::time_point now) {
    AddressRecord& record = book.addresses[key];
    record.lastSeen = now;
    TakeToken(record.failedJoins, book.limits.failedJoins, now);
}

bool TakeConnection(AddressBook& book, const std::string& key, RelayClock::time_point now) {
    AddressRecord& record = book.addresses[key];
    record.lastSeen = now;
    if (book.limits.connections != 0 && record.connections >= book.limits.connections) return false;
    ++record.connections;
    return true;
}

void ReleaseConnection(AddressBook& book, const std::string& key, RelayClock::time_point now) {
    auto found = book.addresses.find(key);
    if (found == book.addresses.end() || found->second.connections == 0) return;
    --found->second.connections;
    found->second.lastSeen = now;
}

void ForgetIdleAddresses(AddressBook& book, RelayClock::time_point now) {
    const AddressLimits& limits = book.limits;
    for (auto it = book.addresses.begin(); it != book.addresses.end();) {
        const AddressRecord& r = it->second;
        bool idle = r.connections == 0 && now >= r.blockedUntil && Full(r.creates, limits.creates, now) &&
                    Full(r.joins, limits.joins, now) && Full(r.failedJoins, limits.failedJoins, now);
        it = idle ? book.addresses.erase(it) : std::next(it);
    }
}

std::string ForwardedClient(const std::string& forwardedFor, const std::vector<std::string>& trustedProxies) {
    std::vector<std::string> trusted;
    for (const std::string& proxy : trustedProxies) trusted.push_back(CanonicalAddress(proxy));
    // Entries are appended by each proxy in turn: the rightmost untrusted one is the first that a
    // trusted proxy saw, and everything left of it could have been written by the client.
    size_t end = forwardedFor.size();
    while (true) {
        size_t comma = end == 0 ? std::string::npos : forwardedFor.rfind(',', end - 1);
        size_t start = comma == std::string::npos ? 0 : comma + 1;
        std::string entry = CanonicalAddress(Trim(forwardedFor.substr(start, end - start)));
        if (entry.empty()) return "";
        if (std::find(trusted.begin(), trusted.end(), entry) == trusted.end()) return entry;
        if (comma == std::string::npos) return "";
        end = comma;
    }
}
