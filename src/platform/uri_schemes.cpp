/*
 * Serves WebKit's requests for the two custom schemes on the main thread. Page files come from the
 * packaged UI. A call first has its origin and method checked, then its body is read whole and
 * parsed, and it is handed with a resolver to either the host handler or the command table. The
 * resolver wraps a shared PendingCall, which posts the reply back to the main loop as an idle
 * source, so a handler may answer later and from any thread. Responses are built by finish from a
 * GBytes that owns the body.
 */
#include "platform/uri_schemes.hpp"

#include "app/commands.hpp"
#include "lib/command_payload.hpp"
#include "lib/command_table.hpp"
#include "lib/packaged_ui.hpp"
#include "platform/glib_handles.hpp"
#include "platform/platform_texts.hpp"

#include <atomic>
#include <memory>
#include <utility>

namespace quorvel::platform {

namespace {

constexpr std::string_view json_type = "application/json";
constexpr std::string_view bytes_type = "application/octet-stream";

enum class CrossOrigin { Allow, Refuse };

// Moves the string or byte vector onto the heap and hands its buffer to a GBytes without copying
// it. The free function deletes that heap object when the GBytes is released, so the body lives as
// long as the stream reading it. The unary + turns the captureless lambda into the plain function
// pointer GLib takes.
GBytesHandle bytes_of(std::variant<std::string, Bytes> body) {
    return std::visit(
        [](auto&& owned) {
            using Owned = std::decay_t<decltype(owned)>;
            auto* heap = new Owned(std::move(owned));
            return GBytesHandle(g_bytes_new_with_free_func(
                heap->data(), heap->size(), +[](gpointer data) { delete static_cast<Owned*>(data); }, heap));
        },
        std::move(body));
}

// Must run on the main thread: a WebKitURISchemeRequest is finished where it was received.
void finish(WebKitURISchemeRequest* request, guint status, std::string_view content_type,
            std::variant<std::string, Bytes> body, CrossOrigin cross_origin,
            std::optional<std::string> content_security_policy = std::nullopt) {
    GBytesHandle bytes = bytes_of(std::move(body));
    // The response needs the length up front, as gint64.
    const auto size = static_cast<gint64>(g_bytes_get_size(bytes.get()));
    auto stream = GObjectHandle<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response = GObjectHandle<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), std::string(content_type).c_str());
    // The content type also goes into the headers: only they are what the page's fetch() sees.
    SoupHeadersHandle headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    soup_message_headers_append(headers.get(), "Content-Type", std::string(content_type).c_str());
    // Page files pass Refuse, so only call replies carry this header, and it names app_origin
    // alone.
    if (cross_origin == CrossOrigin::Allow)
        soup_message_headers_append(headers.get(), "Access-Control-Allow-Origin", std::string(app_origin).c_str());
    if (content_security_policy)
        soup_message_headers_append(headers.get(), "Content-Security-Policy", content_security_policy->c_str());
    // release gives up the handle's ownership so the headers are not freed here but left with the
    // response.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_with_error_text(WebKitURISchemeRequest* request, guint status, std::string_view text,
                            CrossOrigin cross_origin) {
    // The error text goes out in the same JSON body as a failed reply, so the page reads both
    // alike.
    finish(request, status, json_type, std::move(failure_reply(text).body), cross_origin);
}

// One call in flight. The resolver may run on any thread and at most once counts; the answer always
// reaches the request on the main thread. A call whose resolver is dropped unanswered fails its request
// instead of leaving the page's promise pending for ever.
class PendingCall {
public:
    // Takes its own reference, so the request stays alive after WebKit's callback returns, until
    // the posted job has run.
    explicit PendingCall(WebKitURISchemeRequest* request)
        : m_request(GObjectHandle<WebKitURISchemeRequest>::retain(request)) {}
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;
    // Runs when the last copy of the resolver and serve_call's own pointer are gone. A call nobody
    // answered is then posted with no reply, which run turns into a request error.
    ~PendingCall() {
        // test_and_set returns the old value, so only the first of answer and the destructor
        // posts. It also moves m_request out, so a request is finished at most once.
        if (!m_answered.test_and_set())
            post(std::move(m_request), std::nullopt);
    }

    // A second answer, or one after the destructor's, is dropped without effect.
    void answer(Reply reply) {
        if (!m_answered.test_and_set())
            post(std::move(m_request), std::move(reply));
    }

private:
    // An empty reply stands for a call that was never answered.
    struct Job {
        GObjectHandle<WebKitURISchemeRequest> request;
        std::optional<Reply> reply;
    };

    // An idle source on the default context, never g_main_context_invoke: that would run the job at once
    // on a worker thread whenever the main loop happens not to hold the context.
    static void post(GObjectHandle<WebKitURISchemeRequest> request, std::optional<Reply> reply) {
        auto* job = new Job{std::move(request), std::move(reply)};
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(
            source, &PendingCall::run, job, +[](gpointer data) { delete static_cast<Job*>(data); });
        // Passing nullptr attaches to the default main context. The unref just after leaves the
        // context holding the source, and the destroy notify deletes the Job once run returns
        // G_SOURCE_REMOVE.
        g_source_attach(source, nullptr);
        g_source_unref(source);
    }

    // Maps the reply onto HTTP. A missing reply becomes a request error, Failure becomes 400 with
    // a JSON body, and anything else becomes 200. That 200 is sent as octet-stream when the body
    // is Bytes and as JSON otherwise. For example, a successful reply holding a std::string goes
    // out as 200 application/json.
    static gboolean run(gpointer data) {
        auto& job = *static_cast<Job*>(data);
        if (!job.reply) {
            GErrorHandle error;
            g_set_error_literal(error.out(), G_IO_ERROR, G_IO_ERROR_FAILED, std::string(texts::no_answer).c_str());
            webkit_uri_scheme_request_finish_error(job.request.get(), const_cast<GError*>(error.get()));
            return G_SOURCE_REMOVE;
        }
        Reply& reply = *job.reply;
        if (reply.status == Reply::Status::Failure) {
            finish(job.request.get(), 400, json_type, std::move(reply.body), CrossOrigin::Allow);
        } else {
            const bool raw = std::holds_alternative<Bytes>(reply.body);
            finish(job.request.get(), 200, raw ? bytes_type : json_type, std::move(reply.body), CrossOrigin::Allow);
        }
        return G_SOURCE_REMOVE;
    }

    GObjectHandle<WebKitURISchemeRequest> m_request;
    std::atomic_flag m_answered;
};

// Reads at most 65536 bytes per call until a zero-length chunk marks the end. A request with no
// body stream yields an empty body, and a read error fails with its text. For example, 150000
// bytes could arrive as 65536, 65536, 18928, then 0.
Result<Bytes> read_body(WebKitURISchemeRequest* request) {
    Bytes body;
    auto stream = GObjectHandle<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
    if (!stream)
        return body;
    for (;;) {
        GErrorHandle error;
        // The read blocks on the calling thread, which is the main thread here.
        GBytesHandle chunk(g_input_stream_read_bytes(stream.get(), 64 * 1024, nullptr, error.out()));
        if (error)
            return fail(error.text());
        gsize size = 0;
        const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk.get(), &size));
        if (size == 0)
            return body;
        body.insert(body.end(), data, data + size);
    }
}

bool body_is_raw_bytes(WebKitURISchemeRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* type = headers ? soup_message_headers_get_content_type(headers, nullptr) : nullptr;
    // Only this exact type marks raw bytes; a missing or any other type sends the body to the JSON
    // parser.
    return type && std::string_view(type) == bytes_type;
}

// The checks run in a fixed order: origin, method, body, parse. The first to fail finishes the
// request at once, so no handler ever sees a call that failed one of them.
void serve_call(WebKitURISchemeRequest* request, const HostCallHandler& host_calls) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
    // Only the application's own pages may reach the host; anything else learns nothing, not even
    // whether the name exists.
    if (!origin || std::string_view(origin) != app_origin) {
        finish_with_error_text(request, 403, texts::origin_refused, CrossOrigin::Refuse);
        return;
    }
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!method || std::string_view(method) != "POST") {
        // The origin has already passed, so this error carries the allow-origin header and the
        // page can read it.
        finish_with_error_text(request, 405, texts::method_refused, CrossOrigin::Allow);
        return;
    }

    const std::string name = command_name(webkit_uri_scheme_request_get_path(request));
    auto body = read_body(request);
    if (!body) {
        finish_with_error_text(request, 400, body.error(), CrossOrigin::Allow);
        return;
    }
    Payload payload;
    if (body_is_raw_bytes(request)) {
        payload = std::move(*body);
    } else {
        auto parsed = parse_payload(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()));
        if (!parsed) {
            finish_with_error_text(request, 400, parsed.error(), CrossOrigin::Allow);
            return;
        }
        payload = std::move(*parsed);
    }

    // Shared, so every copy of the resolver keeps the same PendingCall alive; the handler may keep
    // its copy and answer after this function returns.
    auto pending = std::make_shared<PendingCall>(request);
    Resolver resolve = [pending](Reply reply) { pending->answer(std::move(reply)); };
    bool known = false;
    // The name keeps its "host/" prefix when passed to host_calls.
    if (name.starts_with("host/")) {
        // Host calls take JSON arguments only; raw bytes stand for no arguments at all.
        const auto* arguments = std::get_if<nlohmann::json>(&payload);
        known = host_calls(name, arguments ? *arguments : nlohmann::json(), resolve);
    } else {
        known = invoke_handler(Invocation{name, std::move(payload), resolve});
    }
    // If the handler had already resolved before returning false, this failure is dropped by the
    // answered flag.
    if (!known) {
        pending->answer(failure_reply(command_not_found_text(name)));
    }
}

// A missing file fails the request with G_IO_ERROR_NOT_FOUND instead of sending an HTTP 404
// response.
void serve_page_file(WebKitURISchemeRequest* request) {
    auto served = serve_packaged(webkit_uri_scheme_request_get_path(request));
    if (!served) {
        GErrorHandle error;
        g_set_error_literal(error.out(), G_IO_ERROR, G_IO_ERROR_NOT_FOUND, std::string(texts::file_not_found).c_str());
        webkit_uri_scheme_request_finish_error(request, const_cast<GError*>(error.get()));
        return;
    }
    // The packaged file supplies the content type and an optional Content-Security-Policy.
    finish(request, 200, served->content_type, std::move(served->body), CrossOrigin::Refuse,
           std::move(served->content_security_policy));
}

void register_secure_scheme(WebKitWebContext* context, std::string_view scheme) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    const std::string name(scheme);
    webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
    // Both registrations take the scheme as a NUL-terminated name, hence the std::string copy.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
}

} // namespace

// Strips one leading slash and then percent-decodes, so "/host/open%20file" gives "host/open
// file".
std::string command_name(std::string_view url_path) {
    if (url_path.starts_with('/'))
        url_path.remove_prefix(1);
    const std::string encoded(url_path);
    GCharHandle decoded(g_uri_unescape_string(encoded.c_str(), nullptr));
    // A malformed escape leaves the name as it came: it then matches no command.
    return decoded ? std::string(decoded.get()) : encoded;
}

// This callback needs no user data and no destroy notify.
void register_app_scheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(
        context, std::string(app_scheme).c_str(),
        +[](WebKitURISchemeRequest* request, gpointer) { serve_page_file(request); }, nullptr, nullptr);
    register_secure_scheme(context, app_scheme);
}

void register_uri_schemes(WebKitWebContext* context, const HostCallHandler& host_calls) {
    register_app_scheme(context);
    webkit_web_context_register_uri_scheme(
        context, std::string(ipc_scheme).c_str(),
        +[](WebKitURISchemeRequest* request, gpointer handler) {
            serve_call(request, *static_cast<const HostCallHandler*>(handler));
        },
        const_cast<HostCallHandler*>(&host_calls), nullptr);
    register_secure_scheme(context, ipc_scheme);
}

} // namespace quorvel::platform
