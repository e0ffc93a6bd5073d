/*
 * Asks the kernel for IPv4 routes with rtnetlink requests built by hand, and turns the replies
 * into RouteAnswer and Route. LookupRoute and MainTableRoutes each fill a RouteRequest and pass
 * its header to Exchange, which sends it on a socket of its own and hands the route messages to
 * the caller's callback until the answer ends. The callbacks read the fixed rtmsg first, then the
 * attributes through ForEachAttribute. No state outlives a call, and failures come back as errno
 * values.
 */
#include "diagnose/RouteTable.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace kestrone::diagnose {

namespace {

constexpr int kReplySeconds = 2;
// Room for one datagram, which can hold many messages; a long dump comes in several datagrams, one
// for each recv.
constexpr size_t kReceiveBytes = 32768;

// An attribute's value of a fixed size, when the attribute is at least that long.
template <typename T>
bool AttributeValue(const rtattr* attribute, T& value)
{
    // A longer value passes, and only its first bytes are taken; on false `value` keeps what it
    // had.
    if (RTA_PAYLOAD(attribute) < sizeof value)
        return false;
    std::memcpy(&value, RTA_DATA(attribute), sizeof value);
    return true;
}

// NLMSG_OK without its mix of signed and unsigned lengths: whether a whole message, as its
// header gives its length, lies in the `length` bytes that are left of the answer.
bool MessageFits(const nlmsghdr* message, int length)
{
    // The order matters: nlmsg_len may be read only once a whole header is known to be there. By
    // then `length` is positive, so the cast to unsigned does not change it.
    return length >= int(sizeof *message) && message->nlmsg_len >= sizeof *message &&
           message->nlmsg_len <= unsigned(length);
}

// Sends one request and hands every route message of the answer to `onRoute`, until the
// answer ends. 0, or the errno of the socket or of the kernel's error message.
int Exchange(nlmsghdr& request, const std::function<void(const nlmsghdr&)>& onRoute)
{
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return errno;
    timeval wait{kReplySeconds, 0};
    // Without a limit a reply that never comes would block recv for good. When the time runs out
    // recv fails, and its errno becomes the result.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    // Replies repeat the number of their request. A fixed one is enough, as this socket carries a
    // single request.
    request.nlmsg_seq = 1;
    int result = 0;
    if (sendto(fd, &request, request.nlmsg_len, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) < 0) {
        // Saved before close, which may overwrite errno.
        result = errno;
        close(fd);
        return result;
    }
    std::vector<char> buffer(kReceiveBytes);
    for (bool done = false; !done;) {
        const ssize_t received = recv(fd, buffer.data(), buffer.size(), 0);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            result = errno;
            break;
        }
        if (received == 0) {
            result = EPROTO;
            break;
        }
        int length = int(received);
        // NLMSG_NEXT also lowers `length` by the aligned size of the message it leaves, so
        // MessageFits judges what remains of this datagram.
        for (auto* message = reinterpret_cast<const nlmsghdr*>(buffer.data()); MessageFits(message, length);
             message = NLMSG_NEXT(message, length)) {
            if (message->nlmsg_seq != request.nlmsg_seq)
                continue;  // not ours
            if (message->nlmsg_type == NLMSG_DONE) {
                done = true;
                break;
            }
            if (message->nlmsg_type == NLMSG_ERROR) {
                const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(message));
                // The kernel sends the code as a negative errno, hence the sign change; 0 is a
                // plain acknowledgement and leaves the result at 0.
                if (message->nlmsg_len >= NLMSG_LENGTH(sizeof *error))
                    result = -error->error;
                else
                    result = EPROTO;
                done = true;
                break;
            }
            if (message->nlmsg_type == RTM_NEWROUTE && message->nlmsg_len >= NLMSG_LENGTH(sizeof(rtmsg)))
                onRoute(*message);
            // The messages of a dump carry NLM_F_MULTI and end with NLMSG_DONE. A message without
            // the flag is the whole answer, and another recv would only wait for the timeout.
            if (!(message->nlmsg_flags & NLM_F_MULTI))
                done = true;  // a single answer
        }
    }
    close(fd);
    return result;
}

// Exchange sends nlmsg_len bytes from the address of `header`, so the header must come first and
// the rest follow without gaps: 16 bytes of header, 12 of rtmsg, then the attributes at offset 28.
struct RouteRequest {
    nlmsghdr header;
    rtmsg route;
    char attributes[RTA_SPACE(sizeof(uint32_t))];
};

// Calls `each` with every attribute of a route message.
void ForEachAttribute(const nlmsghdr& message, const std::function<void(const rtattr*)>& each)
{
    const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(&message));
    // The bytes behind the netlink header and the rtmsg. RTA_NEXT lowers the count with each step,
    // and RTA_OK ends the loop when no whole attribute is left.
    int length = int(message.nlmsg_len) - int(NLMSG_LENGTH(sizeof *route));
    for (const rtattr* attribute = RTM_RTA(route); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length))
        each(attribute);
}

// The next hops of a multipath route.
void AddNextHops(const rtattr* multipath, Route& route)
{
    int length = int(RTA_PAYLOAD(multipath));
    const auto* hop = static_cast<const rtnexthop*>(RTA_DATA(multipath));
    // A hop length below the size of its header ends the walk; a length of 0 would otherwise never
    // move on. One that reaches past the attribute ends it too.
    while (length >= int(sizeof *hop) && hop->rtnh_len >= sizeof *hop && hop->rtnh_len <= length) {
        route.interfaces.push_back(unsigned(hop->rtnh_ifindex));
        length -= RTNH_ALIGN(hop->rtnh_len);
        hop = RTNH_NEXT(hop);
    }
}

}  // namespace

RouteAnswer LookupRoute(uint32_t destination)
{
    RouteRequest request{};
    // 28 bytes up to the end of rtmsg and 8 for the attribute (4 of header, 4 of address) make 36.
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof request.route) + RTA_LENGTH(sizeof destination);
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.route.rtm_family = AF_INET;
    // All 32 bits count, as the question is about one host and not a subnet.
    request.route.rtm_dst_len = 32;
    auto* attribute = reinterpret_cast<rtattr*>(request.attributes);
    attribute->rta_type = RTA_DST;
    attribute->rta_len = RTA_LENGTH(sizeof destination);
    std::memcpy(RTA_DATA(attribute), &destination, sizeof destination);

    RouteAnswer answer;
    bool found = false;
    answer.error = Exchange(request.header, [&](const nlmsghdr& message) {
        found = true;
        answer.type = static_cast<const rtmsg*>(NLMSG_DATA(&message))->rtm_type;
        ForEachAttribute(message, [&](const rtattr* a) {
            if (a->rta_type == RTA_OIF) {
                uint32_t index = 0;
                if (AttributeValue(a, index))
                    answer.interface = index;
            } else if (a->rta_type == RTA_PREFSRC) {
                AttributeValue(a, answer.source);
            }
        });
    });
    // An answer that ended without a route message counts as a failure, so error 0 means that a
    // route was really received.
    if (!answer.error && !found)
        answer.error = EPROTO;
    return answer;
}

std::vector<Route> MainTableRoutes(int& error)
{
    RouteRequest request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof request.route);
    request.header.nlmsg_type = RTM_GETROUTE;
    // The dump is not limited to one table; the callback below picks out the main one.
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.route.rtm_family = AF_INET;

    std::vector<Route> routes;
    error = Exchange(request.header, [&](const nlmsghdr& message) {
        const auto* header = static_cast<const rtmsg*>(NLMSG_DATA(&message));
        if (header->rtm_family != AF_INET)
            return;
        // rtm_table has only eight bits. RTA_TABLE carries the full number and replaces it when
        // present.
        uint32_t table = header->rtm_table;
        Route route;
        // A default route has length 0 and comes without RTA_DST, so its destination stays 0.
        route.prefix = header->rtm_dst_len;
        route.type = header->rtm_type;
        ForEachAttribute(message, [&](const rtattr* a) {
            uint32_t value = 0;
            if (a->rta_type == RTA_TABLE && AttributeValue(a, value))
                table = value;
            else if (a->rta_type == RTA_DST)
                AttributeValue(a, route.destination);
            else if (a->rta_type == RTA_GATEWAY)
                AttributeValue(a, route.gateway);
            else if (a->rta_type == RTA_OIF && AttributeValue(a, value))
                route.interfaces.push_back(value);
            else if (a->rta_type == RTA_MULTIPATH)
                AddNextHops(a, route);
        });
        if (table == RT_TABLE_MAIN)
            routes.push_back(std::move(route));
    });
    // Routes read before a failure would look like a complete table, so they are dropped.
    if (error)
        routes.clear();
    return routes;
}

}  // namespace kestrone::diagnose
