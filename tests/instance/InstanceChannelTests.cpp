// The raise channel between two copies of the program: real sockets, a client on another
// thread or in another process, and peers of another user (the tests run as root can become
// "nobody"; elsewhere those cases are skipped).
#include "app/InstanceChannel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
const QString kName = QStringLiteral("KestroneCfg");

// Runs the event loop until the condition holds or 5 s have passed.
bool ProcessEventsUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A plain POSIX client: sends `request`, then reads until the server closes. The answer.
std::string Exchange(const std::string& path, const std::string& request)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return "<no connection>";
    }
    [[maybe_unused]] ssize_t sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[64];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        answer.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return answer;
}

class InstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kestrone-channel-test-XXXXXX";  // made 0700: a private folder
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = QString::fromLocal8Bit(pattern);
    }
    void TearDown() override { fs::remove_all(m_dir.toStdString()); }

    // Runs the exchange on another thread while this one serves the channel's events.
    std::string ExchangeWhileServing(const std::string& request)
    {
        std::atomic<bool> done = false;
        std::string answer;
        std::thread client([&] {
            answer = Exchange(CInstanceChannel::SocketPathFor(kName, m_dir).toStdString(), request);
            done = true;
        });
        const bool finished = ProcessEventsUntil([&] { return done.load(); });
        client.join();
        EXPECT_TRUE(finished);
        return answer;
    }

    QString m_dir;
};

TEST_F(InstanceChannelTest, ASecondCopyAsksTheFirstToRaiseItself)
{
    CInstanceChannel first(kName, m_dir);
    int raised = 0;
    QObject::connect(&first, &CInstanceChannel::raiseRequested, [&] { ++raised; });
    ASSERT_TRUE(first.Listen());
    EXPECT_EQ(first.SocketPath(), m_dir + QStringLiteral("/KestroneCfg.socket"));
    struct stat st {};
    ASSERT_EQ(::stat(first.SocketPath().toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u) << "the socket is for its user only";

    // The second copy, here on another thread, waits for the answer; this thread serves.
    std::atomic<bool> done = false;
    bool acknowledged = false;
    std::thread second([&] {
        acknowledged = CInstanceChannel::RequestRaise(kName, {}, m_dir);
        done = true;
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
    second.join();
    EXPECT_TRUE(acknowledged);
    EXPECT_EQ(raised, 1);

    // A second copy in a process of its own, too.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(Exchange(first.SocketPath().toStdString(), "raise\n") == "ok\n" ? 0 : 1);
    int status = -1;
    ASSERT_TRUE(ProcessEventsUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(raised, 2);
}

TEST_F(InstanceChannelTest, AnythingButTheOneRequestIsDroppedUnanswered)
{
    CInstanceChannel first(kName, m_dir);
    int raised = 0;
    QObject::connect(&first, &CInstanceChannel::raiseRequested, [&] { ++raised; });
    ASSERT_TRUE(first.Listen());
    const struct {
        std::string request;
        const char* why;
    } cases[] = {
        {"hello\n", "another word"},
        {"RAISE\n", "letter case counts"},
        {"raise\nraise\n", "more than the request"},
        {"raise \n", "a blank before the line end"},
        {std::string(4096, 'r'), "a flood without a line end"},
        {std::string("rai\0se\n", 7), "a NUL byte"},
        {"raise tok en\n", "a token with a blank"},
        {"raise tok\x1b[2Jen\n", "a token with a control byte"},
        {"raise " + std::string(256, 't') + "\n", "a token longer than 255 characters"},
        {"raise t\xc3\xa9\n", "a token beyond ASCII"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExchangeWhileServing(c.request), "") << c.why;
    EXPECT_EQ(raised, 0);

    // A peer that never finishes its request is cut off after the time-out.
    EXPECT_EQ(ExchangeWhileServing("rai"), "");
    EXPECT_EQ(raised, 0);
    // The channel still serves a proper request afterwards.
    EXPECT_EQ(ExchangeWhileServing("raise\n"), "ok\n");
    EXPECT_EQ(raised, 1);
}

// The activation token a second copy was started with reaches the first copy, which takes the
// focus with it (xdg-activation); a token that is not one is not sent.
TEST_F(InstanceChannelTest, TheActivationTokenIsHandedOn)
{
    CInstanceChannel first(kName, m_dir);
    QStringList tokens;
    QObject::connect(&first, &CInstanceChannel::raiseRequested, [&](const QString& token) { tokens << token; });
    ASSERT_TRUE(first.Listen());
    const QString longest(CInstanceChannel::kMaxActivationTokenBytes, u'~');
    for (const QString& token : {QStringLiteral("weston-4711_ab.CD"), longest, QStringLiteral("not one"), QString()}) {
        std::atomic<bool> done = false;
        bool acknowledged = false;
        std::thread second([&] {
            acknowledged = CInstanceChannel::RequestRaise(kName, token, m_dir);
            done = true;
        });
        ASSERT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
        second.join();
        EXPECT_TRUE(acknowledged) << token.toStdString();
    }
    EXPECT_EQ(tokens, (QStringList{QStringLiteral("weston-4711_ab.CD"), longest, QString(), QString()}));
    EXPECT_EQ(ExchangeWhileServing("raise 0123-abc\n"), "ok\n");
    EXPECT_EQ(tokens.value(4), QStringLiteral("0123-abc"));
}

TEST_F(InstanceChannelTest, FoldersThatAreNotPrivateAreNotUsed)
{
    ASSERT_EQ(::chmod(m_dir.toLocal8Bit().constData(), 0777), 0);
    CInstanceChannel first(kName, m_dir);
    EXPECT_FALSE(first.Listen());
    EXPECT_FALSE(CInstanceChannel::RequestRaise(kName, {}, m_dir, 500));

    EXPECT_EQ(CInstanceChannel::SocketPathFor(QStringLiteral("../KestroneCfg"), m_dir), QString());
    EXPECT_EQ(CInstanceChannel::SocketPathFor(QString(), m_dir), QString());
}

TEST_F(InstanceChannelTest, NobodyListeningOrAStaleSocket)
{
    EXPECT_FALSE(CInstanceChannel::RequestRaise(kName, {}, m_dir, 500));

    // A copy that crashed left its socket file; the next first copy replaces it.
    const std::string path = CInstanceChannel::SocketPathFor(kName, m_dir).toStdString();
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_FALSE(CInstanceChannel::RequestRaise(kName, {}, m_dir, 500));

    {
        CInstanceChannel first(kName, m_dir);
        ASSERT_TRUE(first.Listen());
        EXPECT_EQ(ExchangeWhileServing("raise\n"), "ok\n");
    }
    EXPECT_FALSE(fs::exists(path)) << "a channel that ends takes its socket file with it";
}

TEST_F(InstanceChannelTest, APeerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: becoming another user needs root";
    CInstanceChannel first(kName, m_dir);
    int raised = 0;
    QObject::connect(&first, &CInstanceChannel::raiseRequested, [&] { ++raised; });
    ASSERT_TRUE(first.Listen());
    // Loosened by hand, so that another user can reach the socket at all: the peer check is
    // what must refuse it.
    ASSERT_EQ(::chmod(m_dir.toLocal8Bit().constData(), 0711), 0);
    ASSERT_EQ(::chmod(first.SocketPath().toLocal8Bit().constData(), 0777), 0);

    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        const std::string answer = Exchange(first.SocketPath().toStdString(), "raise\n");
        ::_exit(answer == "<no connection>" ? 3 : answer.empty() ? 0 : 1);
    }
    int status = -1;
    ASSERT_TRUE(ProcessEventsUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: could not become nobody, 3: could not connect";
    EXPECT_EQ(raised, 0);
}

TEST_F(InstanceChannelTest, AListenerOfAnotherUserIsNotAsked)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "skipped: becoming another user needs root";
    const std::string path = CInstanceChannel::SocketPathFor(kName, m_dir).toStdString();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Bound as root in the private folder, but listening as nobody: the credentials a
        // client sees are those of the listen() call.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::setgid(kNobody) != 0 ||
            ::setuid(kNobody) != 0 || ::listen(fd, 1) != 0)
            ::_exit(2);
        [[maybe_unused]] ssize_t n = ::write(ready[1], "L", 1);
        const int peer = ::accept(fd, nullptr, nullptr);
        char buffer[16];
        const ssize_t received = peer >= 0 ? ::read(peer, buffer, sizeof buffer) : -1;
        ::_exit(received == 0 ? 0 : 1);  // the client hung up without a word
    }
    ::close(ready[1]);
    char listening = 0;
    ASSERT_EQ(::read(ready[0], &listening, 1), 1);
    ::close(ready[0]);

    EXPECT_FALSE(CInstanceChannel::RequestRaise(kName, {}, m_dir, 2000));
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the request was sent, 2: the listener could not be set up";
}

}  // namespace
