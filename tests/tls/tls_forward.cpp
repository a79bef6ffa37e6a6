// A TLS front for the relay in the tests, as a published relay's proxy is: it makes a test CA and
// a server certificate signed by it for one name, writes only the CA's certificate (for
// SSL_CERT_FILE), then takes TLS connections on loopback and carries each one's bytes to the
// relay's port and back. The keys never leave memory.
//
//   tls_forward --to PORT --name NAME --ca-out FILE
//
// Its first line is "tls_forward: listening on 127.0.0.1:PORT"; then one line per connection,
// "handshake: sni NAME" (sni - when the client named no host) or "handshake failed: WHY".
// SIGTERM or SIGINT ends it.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <array>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;

struct Key {
    EVP_PKEY* key = nullptr;
    ~Key() { EVP_PKEY_free(key); }
};
struct Certificate {
    X509* cert = nullptr;
    ~Certificate() { X509_free(cert); }
};

bool AddExtension(X509* cert, X509V3_CTX* context, int nid, const std::string& value) {
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, context, nid, value.c_str());
    if (!e) return false;
    bool added = X509_add_ext(cert, e, -1) == 1;
    X509_EXTENSION_free(e);
    return added;
}

// A certificate for name with key, signed by the issuer (itself when there is none): a CA's, or a
// server's whose one subject alternative name is name (an IP entry when it is an address).
bool Make(Certificate* out, EVP_PKEY* key, const std::string& name, X509* issuer, EVP_PKEY* issuerKey, bool ca) {
    X509* x = out->cert = X509_new();
    if (!x || X509_set_version(x, 2) != 1) return false;
    ASN1_INTEGER_set(X509_get_serialNumber(x), ca ? 1 : 2);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 86400);
    X509_set_pubkey(x, key);
    X509_NAME* subject = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, (const unsigned char*)name.c_str(), -1, -1, 0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : subject);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer ? issuer : x, x, nullptr, nullptr, 0);
    bool good = AddExtension(x, &context, NID_subject_key_identifier, "hash");
    if (ca) {
        good = good && AddExtension(x, &context, NID_basic_constraints, "critical,CA:TRUE") &&
               AddExtension(x, &context, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        error_code e;
        asio::ip::make_address(name, e);
        good = good && AddExtension(x, &context, NID_basic_constraints, "critical,CA:FALSE") &&
               AddExtension(x, &context, NID_key_usage, "critical,digitalSignature") &&
               AddExtension(x, &context, NID_ext_key_usage, "serverAuth") &&
               AddExtension(x, &context, NID_subject_alt_name, (e ? "DNS:" : "IP:") + name) &&
               AddExtension(x, &context, NID_authority_key_identifier, "keyid");
    }
    return good && X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256()) > 0;
}

// One client: its TLS stream and the connection to the relay, each direction pumped on its own.
struct Session : std::enable_shared_from_this<Session> {
    ssl::stream<tcp::socket> client;
    tcp::socket relay;
    asio::steady_timer handshakeTime;
    std::array<char, 16384> up{}, down{};
    Session(asio::io_context& io, ssl::context& tls) : client(io, tls), relay(io), handshakeTime(io) {}

    void End() {
        error_code ignored;
        handshakeTime.cancel();
        client.lowest_layer().close(ignored);
        relay.close(ignored);
    }
};

template <class From, class To>
void Pump(std::shared_ptr<Session> s, From& from, To& to, std::array<char, 16384>& buffer) {
    from.async_read_some(asio::buffer(buffer), [s, &from, &to, &buffer](error_code e, size_t n) {
        if (e) return s->End();
        asio::async_write(to, asio::buffer(buffer.data(), n), [s, &from, &to, &buffer](error_code e, size_t) {
            if (e) return s->End();
            Pump(s, from, to, buffer);
        });
    });
}

void Serve(std::shared_ptr<Session> s, const tcp::endpoint& relay) {
    s->handshakeTime.expires_after(std::chrono::seconds(10));
    s->handshakeTime.async_wait([s](error_code e) {
        if (!e) s->End();
    });
    s->client.async_handshake(ssl::stream_base::server, [s, relay](error_code e) {
        s->handshakeTime.cancel();
        if (e) {
            std::printf("handshake failed: %s\n", e.message().c_str());
            std::fflush(stdout);
            return s->End();
        }
        const char* sni = SSL_get_servername(s->client.native_handle(), TLSEXT_NAMETYPE_host_name);
        std::printf("handshake: sni %s\n", sni && *sni ? sni : "-");
        std::fflush(stdout);
        s->relay.async_connect(relay, [s](error_code e) {
            if (e) return s->End();
            Pump(s, s->client, s->relay, s->up);
            Pump(s, s->relay, s->client, s->down);
        });
    });
}

void Accept(asio::io_context& io, tcp::acceptor& acceptor, ssl::context& tls, const tcp::endpoint& relay) {
    auto s = std::make_shared<Session>(io, tls);
    acceptor.async_accept(s->client.lowest_layer(), [&io, &acceptor, &tls, relay, s](error_code e) {
        if (e) return;
        Serve(s, relay);
        Accept(io, acceptor, tls, relay);
    });
}

int Usage() {
    std::fprintf(stderr, "usage: tls_forward --to PORT --name NAME --ca-out FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string to, name, caOut;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--to") {
            to = argv[i + 1];
        } else if (a == "--name") {
            name = argv[i + 1];
        } else if (a == "--ca-out") {
            caOut = argv[i + 1];
        } else {
            return Usage();
        }
    }
    if (to.empty() || name.empty() || caOut.empty() || argc % 2 == 0) return Usage();

    Key caKey, serverKey;
    Certificate ca, server;
    caKey.key = EVP_EC_gen("P-256");
    serverKey.key = EVP_EC_gen("P-256");
    if (!caKey.key || !serverKey.key || !Make(&ca, caKey.key, "Glissara test CA", nullptr, nullptr, true) ||
        !Make(&server, serverKey.key, name, ca.cert, caKey.key, false)) {
        std::fprintf(stderr, "tls_forward: cannot make the certificates\n");
        return 1;
    }
    FILE* out = std::fopen(caOut.c_str(), "w");
    if (!out || PEM_write_X509(out, ca.cert) != 1 || std::fclose(out) != 0) {
        std::fprintf(stderr, "tls_forward: cannot write %s\n", caOut.c_str());
        return 1;
    }

    ssl::context tls(ssl::context::tls_server);  // outlives the sessions over it
    asio::io_context io;
    if (SSL_CTX_use_certificate(tls.native_handle(), server.cert) != 1 ||
        SSL_CTX_use_PrivateKey(tls.native_handle(), serverKey.key) != 1) {
        std::fprintf(stderr, "tls_forward: cannot use the certificate\n");
        return 1;
    }
    const tcp::endpoint relay(asio::ip::make_address("127.0.0.1"), (unsigned short)std::stoi(to));
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    std::printf("tls_forward: listening on 127.0.0.1:%u\n", (unsigned)acceptor.local_endpoint().port());
    std::fflush(stdout);
    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&io](error_code, int) { io.stop(); });
    Accept(io, acceptor, tls, relay);
    io.run();
    return 0;
}
