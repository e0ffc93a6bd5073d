#include "DeviceLink.h"

#include <arpa/inet.h>

namespace hostile {

DeviceLink::DeviceLink(const std::vector<sim::DeviceConfig>& devices)
    : m_link([this](const Datagram& request, uint32_t address) { return Answer(request, address); })
{
    for (const sim::DeviceConfig& c : devices) {
        m_devices.push_back(std::make_unique<sim::SimDevice>(c));
        m_devices.back()->SetClock([this] { return uint64_t(m_link.elapsedMs()); });
    }
}

std::vector<Datagram> DeviceLink::Answer(const Datagram& request, uint32_t address)
{
    const uint32_t host = ntohl(address);
    std::vector<Datagram> replies;
    for (auto& d : m_devices) {
        d->Tick();  // a restart that is over moves the device before it hears anything
        if (host != 0xFFFFFFFFu && host != d->RunningAddress())
            continue;
        std::vector<sim::Outgoing> out = d->Handle(request.data(), request.size());
        if (out.empty())
            continue;
        for (sim::Outgoing& o : out) {
            if (shape)
                shape(o.datagram);
            replies.push_back(std::move(o.datagram));
        }
        // Every reply seems to come from the last device that answered; tests that let
        // two devices answer one request give them one address.
        m_link.replySource = htonl(d->RunningAddress());
    }
    return replies;
}

uint32_t FunctionOf(const Datagram& d)
{
    return d.size() < 10 ? 0 : uint32_t(d[6]) << 24 | uint32_t(d[7]) << 16 | uint32_t(d[8]) << 8 | d[9];
}

char LetterOf(const Datagram& d) { return d.size() < 6 ? 0 : char(d[5]); }

}  // namespace hostile
