// The exporter's HTTP side on loopback: what each request gets, and that slow, endless,
// oversized and many parallel clients leave it answering within its bounds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Cli/CliExporterServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A connected loopback socket, closed with the object.
class Client {
public:
    // A failure is only recorded, since a constructor cannot return one; tests check Connected()
    // before relying on the socket.
    explicit Client(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The descriptor is tested first so that connect is not called with -1.
        m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~Client()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time, by when the number might belong to
    // another socket.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Connected() const { return m_connected; }
    // Loops because send may take only part of a large request. A false return means that the
    // connection failed on the way, which some tests expect and ignore.
    bool Send(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // Without MSG_NOSIGNAL, writing to a connection the server has already closed would
            // raise SIGPIPE and end the whole test program.
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }
    // Everything until the server closes, or until `limitMs` has passed (then `closed` is false).
    std::string ReadAll(int limitMs, bool* closed = nullptr)
    {
        std::string text;
        // Fixed once, so a server that keeps sending small pieces cannot extend the wait. With a
        // limit of 2000 ms and 1500 ms gone, poll waits at most 500 ms more.
        const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            // poll takes descriptors of whatever number, while select stops at FD_SETSIZE, which
            // the test with 1000 connections can exceed.
            pollfd p{m_fd, POLLIN, 0};
            // The remaining time is tested first because a negative timeout would make poll wait
            // without end.
            if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
                break;
            char buffer[65536];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // Both an orderly close (0) and an error such as a reset (-1) count as closed, and
            // what arrived before is still returned.
            if (n <= 0) {
                if (closed)
                    *closed = true;
                return text;
            }
            text.append(buffer, size_t(n));
        }
        if (closed)
            *closed = false;
        return text;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

// Without a line end the whole reply is returned, and an empty reply gives an empty status, which
// matches no expected one.
std::string Status(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }
std::string Body(const std::string& reply)
{
    // The body begins after the four bytes of the blank line that ends the headers. A reply cut
    // off within its headers counts as having no body.
    const size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

// Each test gets its own snapshot and its own running server. The snapshot is filled before the
// server starts, so even the first scrape finds a round.
class ExporterServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        cli::DeviceTable table;
        cli::ExporterFigures figures;
        figures.rounds = 7;
        m_snapshot->Publish(cli::MakeFamilies(table, figures));
        std::string error;
        // Port 0 lets the system pick a free port, so test programs running side by side do not
        // collide; the port chosen is read back below.
        m_server = cli::StartExporterServer(htonl(INADDR_LOOPBACK), 0, m_snapshot, error);
        ASSERT_TRUE(m_server) << error;
        // Fatal, because front() on an empty vector is undefined.
        ASSERT_FALSE(m_server->GetListeningPorts().empty());
        m_port = m_server->GetListeningPorts().front();
    }

    // One connection per request, read until the server closes it or the limit runs out.
    std::string Ask(const std::string& request, int limitMs = 2000)
    {
        Client client(m_port);
        EXPECT_TRUE(client.Connected());
        client.Send(request);
        return client.ReadAll(limitMs);
    }

    // A scrape, and how long it took.
    std::string TimedScrape(long& ms)
    {
        // ReadAll returns early only when the connection ends, so a short time also shows that the
        // server closes after its reply. If it held the connection open, this would take the full
        // 2000 ms.
        const auto start = Clock::now();
        std::string reply = Ask("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
        ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        return reply;
    }

    // Declared before m_server and therefore destroyed after it. The test keeps its own pointer so
    // that it can publish again while the server runs.
    std::shared_ptr<cli::RoundSnapshot> m_snapshot = std::make_shared<cli::RoundSnapshot>();
    std::unique_ptr<prometheus::Exposer> m_server;
    int m_port = 0;
};

TEST_F(ExporterServer, Requests)
{
    const struct {
        const char* request;
        const char* status;
        const char* bodyHas;  // null: no body
        const char* why;
    } cases[] = {
        {"GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", "kestrone_exporter_rounds_total 7",
         "the snapshot"},
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", "<a href=\"/metrics\">", "the page pointing to it"},
        {"HEAD / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", nullptr, "HEAD of the page: no body"},
        {"HEAD /metrics HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK", nullptr, "HEAD of the metrics: no body"},
        {"GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found", "", "a path that is not served"},
        {"GET /metrics/../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found", "", "no files are served"},
    };
    for (const auto& c : cases) {
        const std::string reply = Ask(c.request);
        EXPECT_EQ(Status(reply), c.status) << c.why << "\n" << reply;
        // An empty bodyHas is found in whatever body there is, so the 404 rows check only the
        // status, while a null one demands that no body follows the headers.
        if (c.bodyHas)
            EXPECT_NE(Body(reply).find(c.bodyHas), std::string::npos) << c.why << "\n" << reply;
        else
            EXPECT_EQ(Body(reply), "") << c.why;
    }
}

TEST_F(ExporterServer, PublishedRoundIsWhatTheNextScrapeGets)
{
    cli::ExporterFigures figures;
    figures.rounds = 8;
    // The server is not restarted: the count moves from the 7 published in SetUp to 8 through the
    // shared snapshot alone.
    m_snapshot->Publish(cli::MakeFamilies(cli::DeviceTable(), figures));
    EXPECT_NE(Body(Ask("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n")).find("kestrone_exporter_rounds_total 8"),
              std::string::npos);
}

TEST_F(ExporterServer, OversizedRequestIsRefusedAndTheNextIsAnswered)
{
    Client big(m_port);
    ASSERT_TRUE(big.Connected());
    std::string request = "GET /metrics HTTP/1.1\r\nHost: x\r\nX-Fill: ";
    // 1 << 20 is 1,048,576 bytes, all in one header line.
    request += std::string(1 << 20, 'a');
    request += "\r\n\r\n";
    big.Send(request);  // the server may close before it has read it all
    bool closed = false;
    // Waits past the request timeout, so a server that ends the connection only at its timeout
    // still passes.
    const std::string reply = big.ReadAll(cli::kExporterRequestTimeoutMs + 2000, &closed);
    EXPECT_TRUE(closed) << "the connection is ended";
    // Only a success is ruled out. No particular refusal is asked for, because a reset can discard
    // the reply before the client reads it.
    EXPECT_EQ(reply.find("200 OK"), std::string::npos) << reply.substr(0, 200);
    long ms = 0;
    EXPECT_EQ(Status(TimedScrape(ms)), "HTTP/1.1 200 OK");
}

TEST_F(ExporterServer, SlowAndEndlessClientsDoNotHoldScrapes)
{
    // One that never finishes its request, one that drips a byte at a time, and one that
    // asks and never reads.
    Client silent(m_port), dripping(m_port), deaf(m_port);
    ASSERT_TRUE(silent.Connected() && dripping.Connected() && deaf.Connected());
    // There is no line end, so the server has to go on waiting for the rest.
    silent.Send("GET /metr");
    deaf.Send("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto start = Clock::now();
    long ms = 0;
    for (int i = 0; i < 5; ++i) {
        // One byte for each scrape, five in all, which never makes up a complete request.
        dripping.Send("G");
        EXPECT_EQ(Status(TimedScrape(ms)), "HTTP/1.1 200 OK");
        EXPECT_LT(ms, 1000) << "a scrape waits for no other client";
    }
    // The request timeout ends the slow ones.
    bool closed = false;
    // The text is dropped, as only the closing matters here.
    silent.ReadAll(cli::kExporterRequestTimeoutMs + 3000, &closed);
    EXPECT_TRUE(closed) << "a request never finished is cut off";
    const long held = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    EXPECT_LT(held, cli::kExporterRequestTimeoutMs + 3000);
}

TEST_F(ExporterServer, ThousandParallelConnections)
{
    // Held by pointer because Client can be neither copied nor moved. Server and clients share
    // this process, so 1000 connections can take up to 2000 of its file descriptors.
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 1000; ++i) {
        clients.push_back(std::make_unique<Client>(m_port));
        ASSERT_TRUE(clients.back()->Connected()) << "connection " << i;
    }
    // Everything is sent before anything is read, so the requests are outstanding together and are
    // not served one by one at the pace of this loop.
    for (auto& client : clients)
        client->Send("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
    int answered = 0;
    // The 20 seconds apply to each client in turn, not to all together; replies to later clients
    // wait in their sockets meanwhile.
    for (auto& client : clients)
        answered += Status(client->ReadAll(20000)) == "HTTP/1.1 200 OK";
    EXPECT_EQ(answered, 1000);
    // Closes all the connections first, so the last scrape shows that the server answers quickly
    // again after the load.
    clients.clear();
    long ms = 0;
    EXPECT_EQ(Status(TimedScrape(ms)), "HTTP/1.1 200 OK");
    EXPECT_LT(ms, 1000);
}

}  // namespace
