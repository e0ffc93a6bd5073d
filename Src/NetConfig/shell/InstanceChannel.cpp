/*
 * Both ends of a one-request exchange over a local socket live here. The first copy goes through
 * Listen, OnNewConnection and OnReadyRead in its event loop; a later copy makes one blocking call
 * to RequestRaise. Both derive the socket's path with SocketPathFor, so equal names and folders
 * meet at the same file, and both check the peer's user before they read or write their part of
 * the exchange.
 */
#include "InstanceChannel.h"

#include "InstanceLock.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kRaiseRequest = "raise\n";
const QByteArray kRaiseAnswer = "ok\n";
// No message of ours is longer; a peer that sends more is not one of us.
constexpr qint64 kMaxMessageBytes = 16;
constexpr int kMaxPendingConnections = 4;

QString FolderOrDefault(const QString& folder)
{
    return folder.isEmpty() ? QString::fromStdString(platform::PrivateRuntimeFolder()) : folder;
}

}  // namespace

// m_path is built from m_folder, which works because the header declares m_folder first; members
// are initialised in declaration order.
CInstanceChannel::CInstanceChannel(const QString& name, const QString& folder, QObject* parent)
    : QObject(parent), m_folder(FolderOrDefault(folder)), m_path(SocketPathFor(name, m_folder))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setMaxPendingConnections(kMaxPendingConnections);
    connect(&m_server, &QLocalServer::newConnection, this, &CInstanceChannel::OnNewConnection);
}

CInstanceChannel::~CInstanceChannel() = default;  // QLocalServer::close removes the socket file

QString CInstanceChannel::SocketPathFor(const QString& name, const QString& folder)
{
    const QString dir = FolderOrDefault(folder);
    // A slash in the name would put the socket outside the folder. The empty result is what Listen
    // and RequestRaise test for.
    if (dir.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return {};
    return dir + QLatin1Char('/') + name + QLatin1String(".socket");
}

bool CInstanceChannel::PeerIsSameUser(int socketFd)
{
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
    return m_server.listen(m_path);
}

void CInstanceChannel::OnNewConnection()
{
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
        // The limit runs from the connection and is not renewed by arriving bytes. With the socket
        // as context, the timer does nothing once the socket has been deleted.
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // Bytes that came before readyRead was connected may bring no further signal, so they are
        // handled now.
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void CInstanceChannel::OnReadyRead(QLocalSocket* socket)
{
    // Peeking leaves a partial request in the buffer, so the next readyRead sees it from its first
    // byte.
    const QByteArray received = socket->peek(kMaxMessageBytes);
    // "rai" is 3 of 6 bytes and waits; "rais" with a newline is complete and is refused below, as
    // is a full request with anything after it.
    if (!received.contains('\n') && received.size() < kRaiseRequest.size())
        return;  // not all there yet
    if (received != kRaiseRequest) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->readAll();
    socket->write(kRaiseAnswer);
    socket->disconnectFromServer();  // after the answer is written
    emit raiseRequested();
}

bool CInstanceChannel::RequestRaise(const QString& name, const QString& folder, int timeoutMs)
{
    const QString path = SocketPathFor(name, folder);
    if (path.isEmpty() || !platform::IsPrivateFolder(QFileInfo(path).path().toStdString()))
        return false;
    // One deadline covers all the steps: if connecting takes 300 of 2000 ms, 1700 ms are left for
    // the rest.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.setReadBufferSize(kMaxMessageBytes);
    socket.connectToServer(path);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return false;
    if (!PeerIsSameUser(static_cast<int>(socket.socketDescriptor()))) {
        socket.abort();
        return false;
    }
    socket.write(kRaiseRequest);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
        return false;
    QByteArray answer;
    // The answer may come in pieces, so each pass reads at most the bytes still lacking from its
    // three.
    while (answer.size() < kRaiseAnswer.size() && !deadline.hasExpired()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        answer += socket.read(kRaiseAnswer.size() - answer.size());
    }
    socket.abort();
    return answer == kRaiseAnswer;
}
