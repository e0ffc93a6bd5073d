/*
 * Carries the raise request between two running copies over a local socket, with both ends in one
 * class. On the listening end, Listen opens the socket, OnNewConnection checks each peer's user
 * and starts its time limit, and OnReadyRead waits for a whole line, answers it and emits
 * raiseRequested. The calling end, RequestRaise, needs no object and no event loop: it connects,
 * writes and reads with blocking waits that share one deadline. Both ends get the socket's path
 * from SocketPathFor, so they meet only when name and folder agree.
 */
#include "app/InstanceChannel.h"

#include "platform/InstanceLock.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>

#include <optional>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kRaiseRequest = "raise";
const QByteArray kRaiseAnswer = "ok\n";
// No message of ours is longer ("raise", a space, the longest token, the line end); a peer
// that sends more is not one of us.
constexpr qint64 kMaxMessageBytes = 8 + CInstanceChannel::kMaxActivationTokenBytes;

// The token of "raise TOKEN\n", empty for "raise\n"; nothing when the line is neither.
std::optional<QString> ParseRaiseLine(const QByteArray& line)
{
    // The whole line must match, so "raise" with a trailing carriage return or an extra blank is
    // refused.
    if (line == kRaiseRequest + '\n')
        return QString();
    if (!line.startsWith(kRaiseRequest + ' ') || !line.endsWith('\n'))
        return std::nullopt;
    // Cuts off the word, the space and the line end: "raise abc\n" has 10 bytes, so 10 - 5 - 2 = 3
    // are taken from offset 6. "raise \n" gives an empty token, which the next check refuses.
    const QByteArray token = line.mid(kRaiseRequest.size() + 1, line.size() - kRaiseRequest.size() - 2);
    if (!CInstanceChannel::IsActivationToken(QString::fromLatin1(token)))
        return std::nullopt;
    return QString::fromLatin1(token);
}
constexpr int kMaxPendingConnections = 4;

QString FolderOrDefault(const QString& folder)
{
    return folder.isEmpty() ? QString::fromStdString(platform::PrivateRuntimeFolder()) : folder;
}

}  // namespace

// m_path is computed from m_folder, so m_folder must stay declared before m_path in the class.
CInstanceChannel::CInstanceChannel(const QString& name, const QString& folder, QObject* parent)
    : QObject(parent), m_folder(FolderOrDefault(folder)), m_path(SocketPathFor(name, m_folder))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setMaxPendingConnections(kMaxPendingConnections);
    connect(&m_server, &QLocalServer::newConnection, this, &CInstanceChannel::OnNewConnection);
}

CInstanceChannel::~CInstanceChannel() = default;  // QLocalServer::close removes the socket file

// Returns an empty path for a name that would lead out of the folder or name the folder itself;
// Listen and RequestRaise both take that as failure.
QString CInstanceChannel::SocketPathFor(const QString& name, const QString& folder)
{
    const QString dir = FolderOrDefault(folder);
    if (dir.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return {};
    return dir + QLatin1Char('/') + name + QLatin1String(".socket");
}

bool CInstanceChannel::PeerIsSameUser(int socketFd)
{
    // The kernel supplies these credentials, so the peer cannot state another user in what it
    // sends. A failed query or a result of another length counts as a different user.
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (socketFd < 0 || ::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return false;
    return credentials.uid == ::geteuid();
}

bool CInstanceChannel::Listen()
{
    if (m_path.isEmpty() || !platform::IsPrivateFolder(m_folder.toStdString()))
        return false;
    if (m_server.isListening())
        return true;
    if (m_server.listen(m_path))
        return true;
    // The caller holds the instance lock, so a socket file already there was left by a copy
    // that ended without closing it.
    if (m_server.serverError() != QAbstractSocket::AddressInUseError || !QLocalServer::removeServer(m_path))
        return false;
    // Tried once more only; if this fails too, the caller gets false.
    return m_server.listen(m_path);
}

void CInstanceChannel::OnNewConnection()
{
    // Takes all the connections that wait, so a later signal for one already taken finds none and
    // does nothing.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(static_cast<int>(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Qt buffers no more than this, so a peer that keeps writing costs nothing.
        socket->setReadBufferSize(kMaxMessageBytes);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // The socket is the timer's context, so the timer lapses when the socket is deleted first.
        // The limit runs from acceptance, and bytes that trickle in do not extend it.
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // Bytes that came before readyRead was connected would raise no signal of their own, so
        // they are handled here.
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

bool CInstanceChannel::IsActivationToken(const QString& token)
{
    return !token.isEmpty() && token.size() <= kMaxActivationTokenBytes &&
           std::all_of(token.begin(), token.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}

void CInstanceChannel::OnReadyRead(QLocalSocket* socket)
{
    // Peeking leaves a partial line in the buffer: after "rai" the method returns, and the next
    // call sees "raise\n" from its start.
    const QByteArray received = socket->peek(kMaxMessageBytes);
    const qsizetype end = received.indexOf('\n');
    if (end < 0 && received.size() < kMaxMessageBytes)
        return;  // not all there yet
    const std::optional<QString> token = end < 0 ? std::nullopt : ParseRaiseLine(received.left(end + 1));
    // Bytes after the line end refuse the whole request: "raise\nraise\n" has its first line end
    // at 5 and 12 bytes in all, more than 6.
    if (!token || received.size() > end + 1) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Removes the request from the buffer, so that a later readyRead does not act on it again.
    socket->readAll();
    socket->write(kRaiseAnswer);
    socket->disconnectFromServer();  // after the answer is written
    emit raiseRequested(*token);
}

bool CInstanceChannel::RequestRaise(const QString& name, const QString& activationToken, const QString& folder,
                                    int timeoutMs)
{
    // A token that is not one is left out: the first copy is raised without it.
    const QByteArray request = IsActivationToken(activationToken)
                                   ? kRaiseRequest + ' ' + activationToken.toLatin1() + '\n'
                                   : kRaiseRequest + '\n';
    const QString path = SocketPathFor(name, folder);
    // There is no m_folder in a static call, so the folder to check is taken back out of the path.
    if (path.isEmpty() || !platform::IsPrivateFolder(QFileInfo(path).path().toStdString()))
        return false;
    // One deadline covers every wait: if connecting takes 500 of 2000 ms, writing and reading
    // share the remaining 1500.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.setReadBufferSize(kMaxMessageBytes);
    socket.connectToServer(path);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return false;
    // Checked before the request is written, so the activation token never goes to another user's
    // process.
    if (!PeerIsSameUser(static_cast<int>(socket.socketDescriptor()))) {
        socket.abort();
        return false;
    }
    socket.write(request);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
        return false;
    QByteArray answer;
    // The answer may arrive in pieces: after "o" the next read asks for the 2 bytes still missing.
    // A wait is made only when nothing is buffered, and a timeout or a closed connection ends the
    // loop with a short answer, which compares unequal below.
    while (answer.size() < kRaiseAnswer.size() && !deadline.hasExpired()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        answer += socket.read(kRaiseAnswer.size() - answer.size());
    }
    socket.abort();
    return answer == kRaiseAnswer;
}
