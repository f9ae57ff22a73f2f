// A small HTTPS server on 127.0.0.1 for the cloud tests: it answers each request with what the test's
// handler returns and keeps the requests it saw. Its certificate is made fresh for 127.0.0.1 and written to
// a CA file that the client configuration trusts, so the client verifies it like any other server.
#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorvel::testing_peer {

// Headers are keyed by lower-cased name, so a repeated header keeps only its last value.
struct PeerRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;
};

// The listed headers are written in order. Content-Length and Connection are always added by the
// peer itself.
struct PeerAnswer {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The handler is called on the per-connection threads, so it may run on several requests at once.
class TlsPeer {
public:
    using Handler = std::function<PeerAnswer(const PeerRequest&)>;

    explicit TlsPeer(Handler handler);
    TlsPeer(const TlsPeer&) = delete;
    TlsPeer& operator=(const TlsPeer&) = delete;
    ~TlsPeer();

    std::string base_url() const;
    std::string ca_file() const { return m_ca_file.string(); }
    // Returns a copy in the order the requests were fully read, taken under the mutex.
    std::vector<PeerRequest> requests() const;

private:
    void serve();
    void answer(int connection);

    Handler m_handler;
    // Holds the SSL_CTX; context_of casts it back.
    void* m_context = nullptr; // SSL_CTX
    int m_listener = -1;
    int m_port = 0;
    std::filesystem::path m_folder;
    std::filesystem::path m_ca_file;
    std::atomic<bool> m_stopping{false};
    // Guards m_requests only. m_connections is touched only by the serve thread, and by the
    // destructor after that thread has been joined.
    mutable std::mutex m_mutex;
    std::vector<PeerRequest> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_thread;
};

namespace peer_detail {

inline SSL_CTX* context_of(void* context) { return static_cast<SSL_CTX*>(context); }

// Passes the certificate as both its own issuer and subject, as fits a self-signed certificate.
// Throws if OpenSSL cannot parse the value.
inline void add_extension(X509* certificate, int nid, const char* value) {
    X509V3_CTX v3{};
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
    if (!extension)
        throw std::runtime_error("certificate extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A self-signed certificate for 127.0.0.1; the key and certificate go into the context, the certificate
// also into the CA file.
inline void make_certificate(SSL_CTX* context, const std::filesystem::path& ca_file) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    // The version field is zero-based, so 2 means X.509 v3, which the extensions below require.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Valid from an hour in the past to a day ahead, so a slightly lagging clock does not see it
    // as not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer equals subject, so the certificate is self-signed.
    X509_set_issuer_name(certificate, name);
    add_extension(certificate, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(certificate, NID_subject_alt_name, "IP:127.0.0.1");
    X509_sign(certificate, key, EVP_sha256());
    SSL_CTX_use_certificate(context, certificate);
    SSL_CTX_use_PrivateKey(context, key);
    // Only the certificate goes into the file; the private key stays in the context.
    FILE* file = std::fopen(ca_file.c_str(), "w");
    if (!file)
        throw std::runtime_error("CA file");
    PEM_write_X509(file, certificate);
    std::fclose(file);
    X509_free(certificate);
    EVP_PKEY_free(key);
}

// Lower-cases only ASCII A–Z, which is enough for header names.
inline std::string lower(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Any status not listed gets the generic phrase "Status"; the numeric code is still sent
// unchanged.
inline const char* reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace peer_detail

inline TlsPeer::TlsPeer(Handler handler) : m_handler(std::move(handler)) {
    // The process id and the object address make the folder unique per peer, even with several
    // peers alive at once.
    m_folder = std::filesystem::temp_directory_path() / ("quorvel-tls-peer-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(m_folder);
    m_ca_file = m_folder / "ca.pem";
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    m_context = context;
    peer_detail::make_certificate(context, m_ca_file);

    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left as 0, so the kernel picks a free one, which getsockname reads back below.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, 64) != 0)
        throw std::runtime_error("peer listener");
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last, so serve only sees fields that are already set.
    m_thread = std::thread([this] { serve(); });
}

inline TlsPeer::~TlsPeer() {
    // Set before joining, so serve's poll loop exits within one 50 ms timeout. Joining the
    // connection threads means a handler that never returns blocks destruction.
    m_stopping = true;
    m_thread.join();
    for (auto& connection : m_connections)
        connection.join();
    ::close(m_listener);
    SSL_CTX_free(peer_detail::context_of(m_context));
    std::error_code ignored;
    // The error_code overload keeps a cleanup failure from throwing out of the destructor.
    std::filesystem::remove_all(m_folder, ignored);
}

inline std::string TlsPeer::base_url() const { return "https://127.0.0.1:" + std::to_string(m_port); }

inline std::vector<PeerRequest> TlsPeer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

inline void TlsPeer::serve() {
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The 50 ms timeout makes the loop recheck m_stopping even when no client connects.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Each connection has its own thread, so that the handler may hold one answer back.
        m_connections.emplace_back([this, connection] { answer(connection); });
    }
}

inline void TlsPeer::answer(int connection) {
    // If the handshake fails, nothing is read or recorded; only the SSL object and the socket are
    // released.
    SSL* ssl = SSL_new(peer_detail::context_of(m_context));
    SSL_set_fd(ssl, connection);
    if (SSL_accept(ssl) == 1) {
        std::string received;
        char buffer[16384];
        std::size_t header_end = std::string::npos;
        std::size_t wanted = 0;
        PeerRequest request;
        while (true) {
            // Keeps reading until the headers and Content-Length bytes of body have arrived, or
            // the client closes or errors.
            const int got = SSL_read(ssl, buffer, sizeof buffer);
            if (got <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(got));
            if (header_end == std::string::npos) {
                header_end = received.find("\r\n\r\n");
                if (header_end == std::string::npos)
                    continue;
                const std::string head = received.substr(0, header_end);
                std::size_t line_end = head.find("\r\n");
                const std::string first = head.substr(0, line_end);
                const auto space = first.find(' ');
                request.method = first.substr(0, space);
                // The target lies between the first and the last space. For "POST /a/b HTTP/1.1"
                // the method is POST and the target is /a/b.
                request.target = first.substr(space + 1, first.rfind(' ') - space - 1);
                while (line_end != std::string::npos) {
                    // Walks the header lines after the request line. The last line has no
                    // following CRLF, so next is npos and substr takes the rest.
                    const std::size_t next = head.find("\r\n", line_end + 2);
                    const std::string line = head.substr(line_end + 2, next - line_end - 2);
                    const auto colon = line.find(':');
                    if (colon != std::string::npos) {
                        std::string value = line.substr(colon + 1);
                        // Only leading spaces are trimmed from the value.
                        value.erase(0, value.find_first_not_of(' '));
                        request.headers[peer_detail::lower(line.substr(0, colon))] = value;
                    }
                    line_end = next;
                }
                // With no Content-Length, wanted stays 0 and the request ends at the blank line.
                if (auto found = request.headers.find("content-length"); found != request.headers.end())
                    wanted = std::stoul(found->second);
            }
            // The 4 skips the blank line. For example, header_end 50 with 60 bytes received leaves
            // 6 body bytes, which is enough when wanted is 6.
            if (received.size() - header_end - 4 >= wanted)
                break;
        }
        if (header_end != std::string::npos) {
            // substr caps the body at wanted bytes; if the client closed early, the body is
            // shorter.
            request.body = received.substr(header_end + 4, wanted);
            {
                std::lock_guard lock(m_mutex);
                // Recorded before the handler runs, so the test sees the request even while its
                // answer is held back.
                m_requests.push_back(request);
            }
            const PeerAnswer reply = m_handler(request);
            std::string text =
                "HTTP/1.1 " + std::to_string(reply.status) + " " + peer_detail::reason(reply.status) + "\r\n";
            for (const auto& [key, value] : reply.headers)
                text += key + ": " + value + "\r\n";
            // Every answer closes the connection, so each connection serves exactly one request.
            text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
            text += reply.body;
            SSL_write(ssl, text.data(), static_cast<int>(text.size()));
        }
        // The TLS shutdown is sent only after a successful handshake.
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ::close(connection);
}

} // namespace quorvel::testing_peer
