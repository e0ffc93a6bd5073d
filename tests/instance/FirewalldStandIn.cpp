/*
 * Runs a private dbus-daemon and answers firewalld's calls from values the test sets.
 * PrivateBus::Start forks the daemon and reads its address from a pipe; the destructor ends the
 * process and reaps it. FirewalldStandIn holds the values, and its two adaptors, created as its
 * children, refer to them, so a change shows in the next reply. Its constructor registers the port
 * types, which lets the operators below marshal them inside variants.
 */
#include "FirewalldStandIn.h"

#include <QDBusMetaType>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

QDBusArgument& operator<<(QDBusArgument& argument, const FirewalldPort& port)
{
    argument.beginStructure();
    argument << port.port << port.protocol;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FirewalldPort& port)
{
    argument.beginStructure();
    argument >> port.port >> port.protocol;
    argument.endStructure();
    return argument;
}

PrivateBus::~PrivateBus()
{
    if (m_daemon > 0) {
        ::kill(m_daemon, SIGTERM);
        ::waitpid(m_daemon, nullptr, 0);
    }
}

bool PrivateBus::Start()
{
    const char* daemon = "/usr/bin/dbus-daemon";
    if (::access(daemon, X_OK) != 0)
        return false;
    int address[2];
    if (::pipe2(address, O_CLOEXEC) != 0)
        return false;
    m_daemon = ::fork();
    if (m_daemon == 0) {
        // Ends with the test, however the test ends, and keeps none of its output open.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::fcntl(address[1], F_SETFD, 0);
        // Names the pipe's write end by number, for example --print-address=6; its close-on-exec
        // flag was cleared just above, so it survives the exec.
        const std::string fd = "--print-address=" + std::to_string(address[1]);
        ::execl(daemon, daemon, "--config-file=/usr/share/dbus-1/session.conf", "--nofork", "--nopidfile", fd.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(address[1]);
    // The parent has closed its own write end, so a daemon that fails to start gives end of file
    // here and not a ten-second wait.
    QByteArray line;
    pollfd wait{address[0], POLLIN, 0};
    // The address may arrive in pieces, so reading goes on until its newline; the 10 seconds apply
    // to each wait.
    while (!line.contains('\n') && ::poll(&wait, 1, 10000) > 0) {
        char buffer[256];
        const ssize_t n = ::read(address[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, n);
    }
    ::close(address[0]);
    m_address = QString::fromUtf8(line.left(line.indexOf('\n')));
    return line.contains('\n') && !m_address.isEmpty();
}

QVariantMap FirewalldMainAdaptor::getServiceSettings2(const QString& service)
{
    if (!m_values.services.contains(service)) {
        static_cast<FirewalldStandIn*>(parent())->ReplyInvalidArgument(QStringLiteral("INVALID_SERVICE: ") + service);
        return {};
    }
    const FirewalldService& settings = m_values.services[service];
    return {
        {QStringLiteral("ports"), QVariant::fromValue(settings.ports)},
        {QStringLiteral("source_ports"), QVariant::fromValue(settings.sourcePorts)},
    };
}

QVariantMap FirewalldZoneAdaptor::getZoneSettings2(const QString& zone)
{
    // Another zone gets an empty map as a normal reply, not an error.
    if (zone != m_values.defaultZone)
        return {};
    return {
        {QStringLiteral("target"), m_values.target},
        {QStringLiteral("ports"), QVariant::fromValue(m_values.ports)},
        {QStringLiteral("source_ports"), QVariant::fromValue(m_values.sourcePorts)},
        {QStringLiteral("protocols"), m_values.protocols},
        {QStringLiteral("services"), m_values.zoneServices},
        {QStringLiteral("rules_str"), QStringList()},
    };
}

FirewalldStandIn::FirewalldStandIn()
{
    qDBusRegisterMetaType<FirewalldPort>();
    qDBusRegisterMetaType<QList<FirewalldPort>>();
    // No delete is needed: as children, the adaptors go with this object, and Qt finds them there
    // when it is registered on a bus.
    new FirewalldMainAdaptor(this, values);
    new FirewalldZoneAdaptor(this, values);
}
