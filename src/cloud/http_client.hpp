// A small HTTPS client over libcurl: one request, one whole answer in memory. It trusts the system's CA
// store (or the configuration's CA file), takes proxies from the environment as curl reads them, and speaks
// HTTPS only, also after redirects, since every address it is given comes from the cloud.
#pragma once

#include "base/result.hpp"
#include "cloud/cloud_config.hpp"

#include <string>
#include <utility>
#include <vector>

namespace quorvel::cloud {

// Whether a request goes on to the address of a 3xx answer (with its body) or takes the answer as it is.
enum class Redirects { Follow, Refuse };

struct HttpRequest {
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Redirects redirects = Redirects::Follow;
};

struct HttpResponse {
    long status = 0;
    std::string body;
};

// Fails with the client's text when the request cannot be sent or the answer cannot be read; any status
// is a response. A connection that is not up within the configuration's connect time-out, or that
// stalls for its stall time-out, fails with "error sending request: connection timed out" or "… the
// connection stalled" ("error reading response body: the connection stalled" once a status has come).
Result<HttpResponse> send_request(const CloudConfig& config, const HttpRequest& request);

// The status and its standard reason phrase, e.g. "403 Forbidden" ("<unknown status code>" when none).
std::string status_text(long status);

// The text of an answer body that is not the JSON expected, with the parser's detail.
std::string undecodable_body_text(std::string_view detail);

} // namespace quorvel::cloud
