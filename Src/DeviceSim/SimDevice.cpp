#include "SimDevice.h"

#include <cctype>

namespace sim {

namespace {
constexpr uint32_t kNicInfo = 0x00000000;
constexpr uint32_t kForeignFunction = 0x7F000099;
constexpr uint16_t kExtendedResult = 0xE000;

char Group(char type)
{
    switch (type) {
    case 'Q': case 'P': return 'Q';
    case 'S': case 'I': return 'S';
    default: return 0;
    }
}
}  // namespace

SimDevice::SimDevice(DeviceConfig config) : m_config(std::move(config))
{
    On('Q', kNicInfo, [this](const Request&, Answer& a) {
        a.result = m_config.extended ? kExtendedResult : 0;
        a.data = NicInfoData();
        return true;
    });
}

void SimDevice::On(char group, uint32_t function, Handler handler)
{
    m_handlers[{group, function}] = std::move(handler);
}

Bytes SimDevice::NicInfoData() const
{
    // Data offsets: 0 model name (32), 32 value, 36 hardware, 38 software, 40 MAC,
    // 46 value, 50 value; extended block 54 level, 55 kind, 56 byte, 57 byte, 58 capabilities.
    Writer w(54);
    w.PutText(0, m_config.model, 32);
    w.Put32(32, m_config.value32);
    w.Put16(36, m_config.hardwareVersion);
    w.Put16(38, m_config.softwareVersion);
    w.PutBytes(40, m_config.mac, 6);
    w.Put32(46, m_config.value46);
    w.Put32(50, m_config.value50);
    if (m_config.extended) {
        w.Put8(54, m_config.softwareLevel);
        w.Put8(55, m_config.wireless ? 2 : 1);
        w.Put8(56, m_config.kindByte56);
        w.Put8(57, m_config.nicExtra);
        w.Put32(58, m_config.capabilities);
    }
    return w.bytes();
}

std::vector<Outgoing> SimDevice::Handle(const uint8_t* datagram, size_t length)
{
    const Request request = ParseRequest(datagram, length);
    if (!request.valid)
        return {};
    const bool broadcastStyle = request.type == 'P' || request.type == 'I';
    if (m_config.faults.broadcastOnly && !broadcastStyle)
        return {};
    auto handler = m_handlers.find({Group(request.type), request.function});
    if (handler == m_handlers.end())
        return {};
    Answer answer;
    answer.function = request.function;
    if (!handler->second(request, answer))
        return {};
    return ApplyFaults(char(std::tolower(request.type)), answer);
}

std::vector<Outgoing> SimDevice::ApplyFaults(char letter, const Answer& answer) const
{
    const Faults& f = m_config.faults;
    const bool applies = f.onlyFunction < 0 || uint32_t(f.onlyFunction) == answer.function;
    if (!applies)
        return {Outgoing{BuildReply(letter, answer.function, answer.result, answer.data), 0}};
    if (f.silent)
        return {};

    std::vector<Outgoing> out;
    for (int i = 0; i < f.foreignCount; ++i)
        out.push_back({BuildReply(letter, kForeignFunction, 0, answer.data), i == 0 ? f.delayMs : f.foreignGapMs});

    char sent = letter;
    if (f.wrongLetter)
        sent = letter == 'q' ? 'p' : 'q';
    if (f.upperLetter)
        sent = char(std::toupper(sent));
    const uint32_t function = f.wrongCode ? answer.function ^ 0x00000001u : answer.function;
    const uint16_t result = f.resultWord >= 0 ? uint16_t(f.resultWord) : answer.result;
    Bytes reply = BuildReply(sent, function, result, answer.data);
    if (f.shortLength >= 0 && size_t(f.shortLength) < reply.size())
        reply.resize(size_t(f.shortLength));
    out.push_back({std::move(reply), f.foreignCount > 0 ? f.foreignGapMs : f.delayMs});
    return out;
}

}  // namespace sim
