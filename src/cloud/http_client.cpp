/*
 * Sends one HTTPS request through libcurl's easy interface and gathers the whole answer in memory.
 * Each call makes a fresh handle, so no connection state is kept between requests; only the
 * library's global setup is shared, run once per process. Headers, body, time-outs and protocol
 * limits are all set before the single perform call. A curl failure becomes a message saying
 * whether sending or reading failed. status_text renders a status with its reason phrase for error
 * texts.
 */
#include "cloud/http_client.hpp"

#include "base/text.hpp"
#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace quorvel::cloud {

namespace {

// These deleters let unique_ptr free the easy handle and the header list on every return path,
// early failures included.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// This write callback appends each chunk to the std::string given as write data; returning less
// than size*count would make curl abort the transfer.
std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// curl_global_init is not thread-safe, so call_once runs it a single time before the first handle
// is made.
void initialise_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

constexpr std::string_view connect_timed_out = "connection timed out";
constexpr std::string_view stalled = "the connection stalled";

// Prefers the error buffer's detail and falls back to the generic text for the code when the
// buffer stayed empty.
std::string curl_text(CURLcode code, const char* detail) {
    return detail[0] != '\0' ? std::string(detail) : std::string(curl_easy_strerror(code));
}

} // namespace

Result<HttpResponse> send_request(const CloudConfig& config, const HttpRequest& request) {
    initialise_curl_once();
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        return fail("error sending request: could not create the HTTP client");
    CURL* curl = handle.get();

    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    // No "Expect: 100-continue" round before a large body: the archive goes in one request.
    auto all_headers = request.headers;
    all_headers.emplace_back("Expect", "");
    for (const auto& [key, value] : all_headers) {
        // "Name:" with nothing after the colon removes a header curl would add itself.
        const std::string line = value.empty() ? key + ":" : fill("{}: {}", {key, value});
        curl_slist* extended = curl_slist_append(headers.get(), line.c_str());
        if (!extended)
            return fail("error sending request: out of memory");
        (void)headers.release();
        headers.reset(extended);
    }

    HttpResponse response;
    // curl writes its error text here during perform. Zero-initialising it lets curl_text tell
    // when nothing was written.
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // CUSTOMREQUEST sends the method as given; HTTPGET or POSTFIELDS decides whether a body goes
    // out, so a non-GET with an empty body sends a zero-length one.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    // Allowing only https, for redirects too, makes a plain http address fail instead of being
    // fetched.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.redirects == Redirects::Follow ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // NOSIGNAL keeps curl from using signals for its time-outs, as these requests run on pool
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Without these a silent peer holds the request, and every command waiting behind it, forever.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config.connect_timeout.count()));
    // Together with the next line, fewer than 1 byte a second for stall_timeout seconds aborts the
    // transfer. A stall_timeout of zero is raised to 1 by the max, because 0 would switch the
    // check off.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(config.stall_timeout.count())));
    // An empty string makes curl offer every encoding it supports and decode the body itself.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    if (!config.ca_file.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, config.ca_file.c_str());

    const CURLcode code = curl_easy_perform(curl);
    // The status is read even on failure. It stays 0 when no status line arrived, and that decides
    // the message prefix below.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    if (code != CURLE_OK) {
        std::string text = curl_text(code, detail);
        if (code == CURLE_OPERATION_TIMEDOUT) {
            // curl's own text names the milliseconds that passed; ours says which limit was met.
            curl_off_t connected = 0;
            // A handshake time of zero means the connection never came up, so the connect limit
            // was met; otherwise the transfer stalled.
            curl_easy_getinfo(curl, CURLINFO_APPCONNECT_TIME_T, &connected);
            text = connected == 0 ? std::string(connect_timed_out) : std::string(stalled);
        }
        // Once a status line has arrived, the failure lies in reading the answer.
        if (response.status > 0)
            return fail(fill("error reading response body: {}", {text}));
        return fail(fill("error sending request: {}", {text}));
    }
    return response;
}

std::string undecodable_body_text(std::string_view detail) {
    return fill("error decoding response body: {}", {detail});
}

// Maps codes to their standard reason phrases; a code outside the table, e.g. 299, gives "299
// <unknown status code>".
std::string status_text(long status) {
    const char* phrase = "<unknown status code>";
    switch (status) {
    case 100: phrase = "Continue"; break;
    case 101: phrase = "Switching Protocols"; break;
    case 102: phrase = "Processing"; break;
    case 200: phrase = "OK"; break;
    case 201: phrase = "Created"; break;
    case 202: phrase = "Accepted"; break;
    case 203: phrase = "Non-Authoritative Information"; break;
    case 204: phrase = "No Content"; break;
    case 205: phrase = "Reset Content"; break;
    case 206: phrase = "Partial Content"; break;
    case 207: phrase = "Multi-Status"; break;
    case 208: phrase = "Already Reported"; break;
    case 226: phrase = "IM Used"; break;
    case 300: phrase = "Multiple Choices"; break;
    case 301: phrase = "Moved Permanently"; break;
    case 302: phrase = "Found"; break;
    case 303: phrase = "See Other"; break;
    case 304: phrase = "Not Modified"; break;
    case 305: phrase = "Use Proxy"; break;
    case 307: phrase = "Temporary Redirect"; break;
    case 308: phrase = "Permanent Redirect"; break;
    case 400: phrase = "Bad Request"; break;
    case 401: phrase = "Unauthorized"; break;
    case 402: phrase = "Payment Required"; break;
    case 403: phrase = "Forbidden"; break;
    case 404: phrase = "Not Found"; break;
    case 405: phrase = "Method Not Allowed"; break;
    case 406: phrase = "Not Acceptable"; break;
    case 407: phrase = "Proxy Authentication Required"; break;
    case 408: phrase = "Request Timeout"; break;
    case 409: phrase = "Conflict"; break;
    case 410: phrase = "Gone"; break;
    case 411: phrase = "Length Required"; break;
    case 412: phrase = "Precondition Failed"; break;
    case 413: phrase = "Payload Too Large"; break;
    case 414: phrase = "URI Too Long"; break;
    case 415: phrase = "Unsupported Media Type"; break;
    case 416: phrase = "Range Not Satisfiable"; break;
    case 417: phrase = "Expectation Failed"; break;
    case 418: phrase = "I'm a teapot"; break;
    case 421: phrase = "Misdirected Request"; break;
    case 422: phrase = "Unprocessable Entity"; break;
    case 423: phrase = "Locked"; break;
    case 424: phrase = "Failed Dependency"; break;
    case 426: phrase = "Upgrade Required"; break;
    case 428: phrase = "Precondition Required"; break;
    case 429: phrase = "Too Many Requests"; break;
    case 431: phrase = "Request Header Fields Too Large"; break;
    case 451: phrase = "Unavailable For Legal Reasons"; break;
    case 500: phrase = "Internal Server Error"; break;
    case 501: phrase = "Not Implemented"; break;
    case 502: phrase = "Bad Gateway"; break;
    case 503: phrase = "Service Unavailable"; break;
    case 504: phrase = "Gateway Timeout"; break;
    case 505: phrase = "HTTP Version Not Supported"; break;
    case 506: phrase = "Variant Also Negotiates"; break;
    case 507: phrase = "Insufficient Storage"; break;
    case 508: phrase = "Loop Detected"; break;
    case 510: phrase = "Not Extended"; break;
    case 511: phrase = "Network Authentication Required"; break;
    default: break;
    }
    return fill("{} {}", {std::to_string(status), phrase});
}

} // namespace quorvel::cloud
