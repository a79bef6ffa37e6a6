// The /metrics page.
#include "metrics.h"

#include <cstdint>
#include <cstdio>

namespace {

void Line(std::string& out, const std::string& name, const std::string& labels, double value) {
    char number[64];
    // Counts as whole numbers however large; a sum in seconds to the microsecond and beyond.
    if (value == static_cast<double>(static_cast<uint64_t>(value))) {
        std::snprintf(number, sizeof number, "%.0f", value);
    } else {
        std::snprintf(number, sizeof number, "%.15g", value);
    }
    out += name;
    if (!labels.empty()) out += "{" + labels + "}";
    out += " ";
    out += number;
    out += "\n";
}

void Head(std::string& out, const std::string& name, const char* type, const char* help) {
    out += "# HELP " + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

std::string LabelValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

std::string Bound(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

}  // namespace

void CountForward(RelayCounters& counters, uint64_t nanos) {
    size_t bucket = 0;
    while (bucket < kForwardBuckets.size() && static_cast<double>(nanos) > kForwardBuckets[bucket] * 1e9) ++bucket;
    counters.forward[bucket].fetch_add(1, std::memory_order_relaxed);
    counters.forwardNanos.fetch_add(nanos, std::memory_order_relaxed);
}

void CountRefusal(RelayCounters& counters, const std::string& reason) {
    std::string bare = reason.substr(0, reason.find(" ("));
    std::lock_guard<std::mutex> guard(counters.refusalLock);
    ++counters.refusals[bare];
}

std::string MetricsText(RelayCounters& counters, const RelayGauges& gauges) {
    std::string out;
    auto gauge = [&](const char* name, const char* help, double value) {
        Head(out, name, "gauge", help);
        Line(out, name, "", value);
    };
    auto counter = [&](const char* name, const char* help, const std::atomic<uint64_t>& value) {
        Head(out, name, "counter", help);
        Line(out, name, "", static_cast<double>(value.load()));
    };
    gauge("glissara_relay_rooms", "Rooms held.", static_cast<double>(gauges.rooms));
    Head(out, "glissara_relay_connections", "gauge", "Open connections by kind.");
    Line(out, "glissara_relay_connections", "kind=\"seat\"", static_cast<double>(gauges.seats));
    Line(out, "glissara_relay_connections", "kind=\"spectator\"", static_cast<double>(gauges.spectators));
    Line(out, "glissara_relay_connections", "kind=\"unplaced\"", static_cast<double>(gauges.unplaced));
    Line(out, "glissara_relay_connections", "kind=\"http\"", static_cast<double>(gauges.http));
    counter("glissara_relay_connections_accepted_total", "TCP connections accepted.", counters.accepted);
    counter("glissara_relay_messages_received_total", "WebSocket text messages read from clients.",
            counters.messagesIn);
    counter("glissara_relay_messages_sent_total", "Texts queued to connections: forwarded messages, acks, replies.",
            counters.messagesForwarded);
    counter("glissara_relay_received_bytes_total", "Bytes of the text messages read.", counters.bytesIn);
    counter("glissara_relay_sent_bytes_total", "Bytes of the texts queued.", counters.bytesOut);
    Head(out, "glissara_relay_refusals_total", "counter", "Connections closed or refused, by reason.");
    {
        std::lock_guard<std::mutex> guard(counters.refusalLock);
        for (const auto& [reason, count] : counters.refusals) {
            Line(out, "glissara_relay_refusals_total", "reason=\"" + LabelValue(reason) + "\"",
                 static_cast<double>(count));
        }
    }
    Head(out, "glissara_relay_forward_seconds", "histogram",
         "Time from a client's message read to the sends it causes queued.");
    uint64_t cumulative = 0;
    for (size_t b = 0; b <= kForwardBuckets.size(); ++b) {
        cumulative += counters.forward[b].load();
        std::string le = b < kForwardBuckets.size() ? Bound(kForwardBuckets[b]) : "+Inf";
        Line(out, "glissara_relay_forward_seconds_bucket", "le=\"" + le + "\"", static_cast<double>(cumulative));
    }
    Line(out, "glissara_relay_forward_seconds_sum", "", static_cast<double>(counters.forwardNanos.load()) / 1e9);
    Line(out, "glissara_relay_forward_seconds_count", "", static_cast<double>(cumulative));
    counter("glissara_relay_pongs_total", "Pongs received, answering the relay's pings.", counters.pongs);
    counter("glissara_relay_silent_closed_total", "Connections closed for silence after an unanswered ping.",
            counters.silentClosed);
    gauge("glissara_relay_open_descriptors", "File descriptors in use.", static_cast<double>(gauges.descriptors));
    gauge("glissara_relay_descriptor_limit", "The soft limit on file descriptors.",
          static_cast<double>(gauges.descriptorLimit));
    return out;
}
