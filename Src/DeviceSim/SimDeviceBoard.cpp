// Interface-board functions: the board status in its new and old form, the printer model
// name write, and the printer information that discovery reads.
#include "DeviceSim/SimDevice.h"

namespace sim {
namespace {

constexpr uint32_t kPrinterInfo = 0x02000001;
constexpr uint32_t kBoardInfo = 0x03000000;  // old status query; a set writes the model name
constexpr uint32_t kBoardStatus = 0x03000001;
constexpr size_t kModelField = 128;

// 0-5 MAC, 6 name (32), 38 status (4), 42 printer model (128).
Bytes BoardStatusData(const BoardStatus& b, const uint8_t mac[6])
{
    Writer w(42 + kModelField);
    w.PutBytes(0, mac, 6);
    w.PutText(6, b.name, 32);
    w.PutBytes(38, b.status, 4);
    w.PutText(42, b.printerModel, kModelField);
    return w.bytes();
}

// 0 a byte the clients skip, 1 status (4), 5 printer model (128); as long as the request.
Bytes BoardInfoData(const BoardStatus& b)
{
    Writer w(134);
    w.PutBytes(1, b.status, 4);
    w.PutText(5, b.printerModel, kModelField);
    return w.bytes();
}

// 0-5 MAC, 6 byte, 7 word, 9 length L of the first block (its size + 2, 0 when there is
// none), 11 the first block, then the printer model text with its terminator.
Bytes PrinterInfoData(const DeviceSettings& s, const uint8_t mac[6])
{
    const PrinterInfo& p = s.printerInfo;
    Writer w(11);
    w.PutBytes(0, mac, 6);
    w.Put8(6, p.infoByte);
    w.Put16(7, p.infoWord);
    const size_t first = p.firstBlock.size();
    w.Put16(9, p.lengthField >= 0 ? uint16_t(p.lengthField) : uint16_t(first == 0 ? 0 : first + 2));
    w.PutBytes(11, p.firstBlock);
    w.PutText(11 + first, s.board.printerModel, s.board.printerModel.size() + 1);
    return w.bytes();
}

}  // namespace

void SimDevice::AddBoardFunctions()
{
    On('Q', kBoardStatus, [this](const Request&, Answer& a) {
        const BoardStatus& b = StateLocked().settings.board;
        a.result = b.statusResult;
        // A board without the status function answers with its MAC only.
        a.data = b.statusResult == 0 ? BoardStatusData(b, m_config.mac) : Bytes(m_config.mac, m_config.mac + 6);
        return true;
    });
    On('Q', kBoardInfo, [this](const Request&, Answer& a) {
        a.data = BoardInfoData(StateLocked().settings.board);
        return true;
    });
    On('S', kBoardInfo, [this](const Request& r, Answer& a) {
        if (!IsForMe(r, 0))
            return false;
        BoardStatus& b = StateLocked().settings.board;
        if (!RefusedOutsideWindow(a)) {
            b.printerModel = r.DText(6, kModelField - 1);
            ChangedLocked();
        }
        a.data = BoardInfoData(b);
        return true;
    });
    On('Q', kPrinterInfo, [this](const Request&, Answer& a) {
        a.data = PrinterInfoData(StateLocked().settings, m_config.mac);
        return true;
    });
}

}  // namespace sim
