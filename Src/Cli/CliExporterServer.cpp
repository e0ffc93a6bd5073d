#include "Cli/CliExporterServer.h"

#include <cstring>

#include <CivetServer.h>
#include <civetweb.h>

#include "Cli/CliOptions.h"

namespace cli {
namespace {

const char kIndexPage[] = "<!DOCTYPE html><html><head><title>kestrone exporter</title></head>"
                          "<body><p>kestrone exporter: <a href=\"/metrics\">/metrics</a></p></body></html>\n";

bool Is(const char* text, const char* expected) { return text && std::strcmp(text, expected) == 0; }

// Answers "/" itself, and HEAD of /metrics (the library's handler knows only GET and would
// answer HEAD with a 404 and a body); every other request goes on to the library's handlers.
int ServeIndex(mg_connection* connection)
{
    const mg_request_info* request = mg_get_request_info(connection);
    if (!request)
        return 0;
    const bool head = Is(request->request_method, "HEAD");
    if (head && Is(request->local_uri, "/metrics")) {
        mg_printf(connection,
                  "HTTP/1.1 200 OK\r\nContent-Type: text/plain; version=0.0.4\r\nConnection: close\r\n\r\n");
        return 200;
    }
    if (!Is(request->local_uri, "/"))
        return 0;
    mg_printf(connection,
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: %zu\r\n"
              "Connection: close\r\n\r\n",
              sizeof kIndexPage - 1);
    if (!head)
        mg_write(connection, kIndexPage, sizeof kIndexPage - 1);
    return 200;
}

}  // namespace

std::unique_ptr<prometheus::Exposer>
StartExporterServer(uint32_t address, uint16_t port, const std::shared_ptr<RoundSnapshot>& snapshot, std::string& error)
{
    CivetCallbacks callbacks;
    callbacks.begin_request = ServeIndex;
    std::vector<std::string> options = {
        "listening_ports",
        AddressText(address) + ":" + std::to_string(port),
        "num_threads",
        std::to_string(kExporterServerThreads),
        "request_timeout_ms",
        std::to_string(kExporterRequestTimeoutMs),
        // A request is its headers (GET has no body): a few KiB, refused beyond 16 KiB.
        "max_request_size",
        "16384",
        "enable_keep_alive",
        "no",
        // Connections the kernel holds until a worker is free: a burst of a thousand scrapers
        // waits there instead of having its handshakes dropped and retried for seconds.
        "listen_backlog",
        "1024",
        "connection_queue",
        "1024",
    };
    try {
        auto exposer = std::make_unique<prometheus::Exposer>(std::move(options), &callbacks);
        exposer->RegisterCollectable(snapshot);
        return exposer;
    } catch (const std::exception& e) {
        error = "cannot listen on " + AddressText(address) + ":" + std::to_string(port) + ": " + e.what();
        return nullptr;
    }
}

}  // namespace cli
