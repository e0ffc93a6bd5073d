// NVCP framed over a USB or serial port, directly on the handle or through the port handler.
#include "protocol/NcfPortTransport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/Clock.h"
#include "ports/CPortSupport.h"
#include "ports/CUSBPortSupport.h"
#include "protocol/NcfFrame.h"
#include "protocol/NcfState.h"
#include "protocol/NcfTrace.h"
#include "protocol/NcfTransport.h"

namespace ncf {
namespace {

constexpr uint32_t kDrainPauseMs = 100;
constexpr uint32_t kPollPauseMs = 10;
constexpr uint32_t kZeroTimeoutReadConstant = 50;
// Starting values for HandleTimeout when the node's own time-outs cannot be read; the read
// constant is always replaced.
constexpr USB_TIMEOUTS kNodeDefaults{10, 0, 50, 2000};  // read constant: the target

// I/O deadlines run on the steady clock; only the fixed pauses go through the
// program's clock, so a test clock that skips pauses cannot stall a wait.
int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Converts seconds to `unit` parts per second. Negative values count as 0, and the 64-bit product
// is capped at MAXDWORD: 5 s in microseconds is 5000000, while 5000 s would be 5000000000 and is
// capped.
uint32_t Seconds(int timeout, uint32_t unit)
{
    return uint32_t(std::min<uint64_t>(uint64_t(std::max(timeout, 0)) * unit, MAXDWORD));
}

uint32_t MaxTimeoutMs() { return Seconds(State().maxTimeout, 1000); }

int WriteFailed(const char* step, int error)
{
    RecordError(error);
    Trace("%s(write): %s\n", step, strerror(error));
    return NCF_ERR_SEND;
}

// Writes all of it or traces why not: 0 or -4.
int WriteAll(CPortSupport* port, const char* step, const uint8_t* data, int length)
{
    // A write that succeeds but takes fewer bytes than asked is a failure as well, though it has
    // no system error to record.
    uint32_t put = 0;
    if (!port->WritePort(data, uint32_t(length), &put))
        return WriteFailed(step, errno);
    if (put < uint32_t(length)) {
        Trace("%s(write): short\n", step);
        return NCF_ERR_SEND;
    }
    return NCF_OK;
}

// Needs four readable bytes; callers make sure that a whole 20-byte frame has arrived first.
bool IsFrame(const uint8_t* frame) { return memcmp(frame, kFrameMark, sizeof kFrameMark) == 0; }

// Big-endian total that includes the 20 frame bytes: 00 32 is 50, a frame with a 30-byte datagram.
int FrameTotal(const uint8_t* frame) { return frame[18] << 8 | frame[19]; }

// Empties what the printer sent unasked, so the mode switch's answer is the next thing read.
void DrainInput(CPortSupport* port)
{
    // Uses the receive area as scratch space, so any earlier reply is gone after a mode switch.
    // With timeout 0 ReadData makes a single read and normally reports a time-out, which is why
    // its result is ignored and only the count matters.
    uint8_t* scratch = State().receiveArea;
    int got = 0;
    (void)ReadData(0, port, kReceiveSize, scratch, &got, false);
    if (got > 0) {
        // Something was there, so more may still be on its way: pause, then read once more.
        kestrone::Clock().SleepMs(kDrainPauseMs);
        (void)ReadData(0, port, kReceiveSize, scratch, &got, false);
    }
}

// Null when the port does not use the port handler or is not a CUSBPortSupport.
CUSBPortSupport* PortHandlerPort(CPortSupport* port)
{
    return port->UsesPortHandler() ? dynamic_cast<CUSBPortSupport*>(port) : nullptr;
}

int RewriteModeThroughPortHandler(CUSBPortSupport* port)
{
    LibraryState& s = State();
    for (int attempts = 0; port->IsReady();) {
        uint32_t sent = 0, received = 0;
        const PH_STATUS status = port->Transact(kModeSwitch, sizeof kModeSwitch, &sent, MaxTimeoutMs(), s.receiveArea,
                                                sizeof s.receiveArea, &received);
        if (status != PH_OK)
            return NCF_ERR_SEND;
        if (received != sizeof kModeConfirmed)
            return NCF_ERR_RECEIVE;
        if (memcmp(s.receiveArea, kModeConfirmed, sizeof kModeConfirmed) == 0)
            return int(sizeof kModeConfirmed);
        if (++attempts >= s.maxRetry)
            return NCF_ERR_RECEIVE;
    }
    return NCF_ERR_SEND;
}

int RewriteModeOnHandle(CPortSupport* port)
{
    LibraryState& s = State();
    uint8_t* answer = s.receiveArea;
    for (int attempts = 0;;) {
        DrainInput(port);
        HexDump(kModeSwitch, sizeof kModeSwitch, "->");
        // The drain left the port with zero time-outs, so the full wait is set again before the
        // write.
        if (int rc = HandleTimeout(s.maxTimeout, port); rc != NCF_OK)
            return rc;
        if (!port->IsReady())
            return NCF_ERR_SEND;
        if (int rc = WriteAll(port, "RewriteMode", kModeSwitch, sizeof kModeSwitch); rc != NCF_OK)
            return rc;
        int got = 0;
        if (int rc = ReadData(s.maxTimeout, port, sizeof kModeConfirmed, answer, &got, true); rc != NCF_OK)
            return rc;
        HexDump(answer, size_t(got), "-<");
        if (memcmp(answer, kModeConfirmed, sizeof kModeConfirmed) == 0)
            return int(sizeof kModeConfirmed);
        Trace("RewriteMode(read): mismatch\n");
        // Counts mismatched answers: with maxRetry 3 the third one gives up, and with 0 or 1 the
        // first does.
        if (++attempts >= s.maxRetry) {
            Trace("RewriteMode(read): retries\n");
            return NCF_ERR_RECEIVE;
        }
        if (!port->Recover())
            return NCF_ERR_SEND;
    }
}

// One exchange through the port handler: the reply's length, -3 on its time-out, -4, -5.
int ExchangeThroughPortHandler(CUSBPortSupport* port, int length)
{
    LibraryState& s = State();
    uint32_t sent = 0, received = 0;
    const PH_STATUS status = port->Transact(s.sendArea, uint32_t(kPortFrameLength + length), &sent, MaxTimeoutMs(),
                                            s.receiveArea, sizeof s.receiveArea, &received);
    // Kept apart from the other failures because it is the one code on which SendRecvNVCPHndl
    // sends again.
    if (status == PH_TIMEOUT)
        return NCF_ERR_TIMEOUT;
    if (status != PH_OK)
        return NCF_ERR_SEND;
    // The order matters: the length is checked before the mark and total are read from the frame,
    // and the total must then equal the bytes received.
    if (received < uint32_t(kPortFrameLength) || received > sizeof s.receiveArea || !IsFrame(s.receiveArea) ||
        received != uint32_t(FrameTotal(s.receiveArea)))
        return NCF_ERR_RECEIVE;
    const int replyLength = int(received) - kPortFrameLength;
    AcceptOptions accept;
    // Switches off the result-word and MAC checks, so a reply with a nonzero result word is
    // accepted and its word reaches the caller through lastResult.
    accept.overUdp = false;
    accept.trace = false;
    if (!CheckReply(s.ReceiveBuffer(), size_t(replyLength), s.SendBuffer(), accept))
        return NCF_ERR_RECEIVE;
    AcceptResultWord(s.ReceiveBuffer(), false);
    s.receivedLength = replyLength;
    return replyLength;
}

// Reads and drops a frame body that does not fit the receive buffer.
void DropBody(CPortSupport* port, int length)
{
    // Reading the body away leaves the next read at the start of a frame. It goes in pieces of at
    // most kReceiveSize and stops at the first read that fails.
    LibraryState& s = State();
    while (length > 0) {
        int got = 0;
        const int chunk = std::min(length, kReceiveSize);
        if (ReadData(s.maxTimeout, port, chunk, s.ReceiveBuffer(), &got, false) != NCF_OK)
            return;
        length -= chunk;
    }
}

// One exchange on the handle: the reply's length, -3 on a time-out, -4, -5 or a read error.
int ExchangeOnHandle(CPortSupport* port, int length)
{
    LibraryState& s = State();
    if (int rc = WriteAll(port, "SendRecvNVCPHndl", s.sendArea, kPortFrameLength + length); rc != NCF_OK)
        return rc;
    AcceptOptions accept;
    accept.overUdp = false;
    // Frames that do not answer the request are skipped, but a stream of them cannot
    // hold the exchange longer than this.
    const int64_t bound = SteadyMs() + int64_t(MaxTimeoutMs()) * kAttemptBoundInWaits;
    for (;;) {
        // Checked between frames only, so a read already under way is not cut short. The time-out
        // code makes SendRecvNVCPHndl send the request again.
        if (SteadyMs() >= bound)
            return NCF_ERR_TIMEOUT;
        int got = 0;
        int rc = ReadData(s.maxTimeout, port, kPortFrameLength, s.receiveArea, &got, false);
        Trace("   ReadData()=%d/%d\n", got, kPortFrameLength);
        HexDump(s.receiveArea, size_t(got), "*<");
        if (rc != NCF_OK)
            return rc;
        // Without the mark there is no telling where the next frame starts, so the exchange ends
        // instead of skipping ahead.
        if (!IsFrame(s.receiveArea)) {
            Trace("SendRecvNVCPHndl(readhdr): badhdr\n");
            return NCF_ERR_RECEIVE;
        }
        // A total below the frame's own length announces no body: the frame is skipped.
        const int bodyLength = std::max(0, FrameTotal(s.receiveArea) - kPortFrameLength);
        if (bodyLength > kReceiveSize) {
            Trace("SendRecvNVCPHndl(readhdr): too long\n");
            DropBody(port, bodyLength);
            return NCF_ERR_RECEIVE;
        }
        got = 0;
        rc = bodyLength > 0 ? ReadData(s.maxTimeout, port, bodyLength, s.ReceiveBuffer(), &got, false) : NCF_OK;
        Trace("   ReadData()=%d/%d\n", got, bodyLength);
        TraceDatagram(s.ReceiveBuffer(), size_t(got), "<<");
        if (rc != NCF_OK)
            return rc;
        s.receivedLength = got;
        // Frames without a full datagram header and replies to something else are passed over, and
        // the wait goes on without a new send.
        if (got < kHeaderLength || !CheckReply(s.ReceiveBuffer(), size_t(got), s.SendBuffer(), accept))
            continue;
        AcceptResultWord(s.ReceiveBuffer());
        return got;
    }
}

}  // namespace

// For a 30-byte datagram bytes 6-7 become 00 1E and bytes 18-19 become 00 32 (20 + 30). Bytes not
// written below stay zero from the memset.
void BuildPortFrame(uint8_t* frame, int length)
{
    ByteWriter out(frame, kPortFrameLength);
    memset(frame, 0, kPortFrameLength);
    out.Bytes(0, kFrameMark, sizeof kFrameMark);
    out.Be16(6, uint16_t(length));
    out.Bytes(12, kMagic, kMagicLength);
    out.Be16(18, uint16_t(kPortFrameLength + length));
}

int HandleTimeout(int timeout, CPortSupport* port)
{
    COMMTIMEOUTS line{};
    // MAXDWORD together with a zero total constant makes a serial read return at once with what
    // has arrived; 0 switches the interval time-out off, so only the total counts.
    line.ReadIntervalTimeout = timeout > 0 ? 0 : MAXDWORD;
    line.ReadTotalTimeoutConstant = Seconds(timeout, 1000);
    line.WriteTotalTimeoutConstant = Seconds(timeout, 1000);
    if (port->SetCommTimeouts(line))
        return NCF_OK;

    // Not a serial line: the node's own four time-outs.
    const uint32_t target = timeout > 0 ? Seconds(timeout, 1000000) : kZeroTimeoutReadConstant;
    USB_TIMEOUTS node = kNodeDefaults;
    // Fetches the current values so that only the read constant changes. For 5 s the target is
    // 5000000, for 0 it is 50; if it is already set, nothing is written to the node.
    if (port->GetNodeTimeouts(&node)) {
        if (node.dwReadConstant == target)
            return NCF_OK;
        Trace("\n ReadTimeoutMultiplier =%d", int(node.dwReadMultiplier));
        Trace("\n ReadTimeoutConstant   =%d -> %d", int(node.dwReadConstant), int(target));
        Trace("\n WriteTimeoutMultiplier=%d", int(node.dwWriteMultiplier));
        Trace("\n WriteTimeoutConstant  =%d\n", int(node.dwWriteConstant));
    }
    node.dwReadConstant = target;
    if (port->SetNodeTimeouts(node))
        return NCF_OK;
    // Saved before the calls below, which could change errno.
    const int error = errno;
    RecordError(error);
    Trace("HandleTimeout(%d): %s\n", timeout, strerror(error));
    return NCF_ERR_RECEIVE;
}

int ReadData(int timeout, CPortSupport* port, int length, uint8_t* buffer, int* received, bool pollPause)
{
    const int64_t start = SteadyMs();
    *received = 0;
    if (int rc = HandleTimeout(timeout, port); rc != NCF_OK)
        return rc;
    // Collects partial reads until the length is complete; a length of 0 succeeds without reading.
    while (*received < length) {
        uint32_t got = 0;
        if (!port->ReadPort(buffer + *received, uint32_t(length - *received), &got)) {
            const int error = errno;
            RecordError(error);
            // A port time-out is no error here: bytes that came with it are counted, and the check
            // below decides whether to go on.
            if (error != ETIMEDOUT) {
                Trace("ReadData(): %s\n", strerror(error));
                return NCF_ERR_RECEIVE;
            }
        }
        *received += int(got);
        if (got == 0 && pollPause)
            kestrone::Clock().SleepMs(kPollPauseMs);
        // Complete data wins over an expired time. With timeout 0 this is true after the first
        // incomplete read, which makes such a call a single poll, and one that leaves no trace
        // line.
        if (*received < length && SteadyMs() - start >= int64_t(Seconds(timeout, 1000))) {
            if (timeout > 0)
                Trace("ReadData(): Timeout\n");
            return NCF_ERR_TIMEOUT;
        }
    }
    return NCF_OK;
}

int RewriteMode(CPortSupport* port)
{
    Trace("\n RewriteMode()\n");
    if (port->UsesPortHandler()) {
        CUSBPortSupport* usb = PortHandlerPort(port);
        // A port that claims the port handler without being a CUSBPortSupport cannot be driven
        // either way and fails as a send error.
        return usb ? RewriteModeThroughPortHandler(usb) : NCF_ERR_SEND;
    }
    return RewriteModeOnHandle(port);
}

int SendRecvNVCPHndl(CPortSupport* port, int length, const uint8_t* mac, int macPosition)
{
    (void)macPosition;  // no MAC check over a port
    LibraryState& s = State();
    if (!port || length < 0 || length > kReceiveSize)
        return NCF_ERR_INVALID;
    // Success is 3, the length of the confirmation, so only negative values are errors.
    if (int rc = RewriteMode(port); rc < 0)
        return rc;
    for (int sends = 1;; ++sends) {
        // The mode switch writes only to the receive area, so the request is still in the send
        // buffer and can go out again after a time-out.
        BuildPortFrame(s.sendArea, length);
        if (mac)
            s.SendBuffer()[5] = uint8_t(BroadcastType(char(s.SendBuffer()[5])));
        TracePortFrame(s.sendArea, s.SendBuffer(), size_t(length), "*>");
        TraceDatagram(s.SendBuffer(), size_t(length), ">>");
        if (!port->IsReady())
            return NCF_ERR_SEND;

        CUSBPortSupport* handler = PortHandlerPort(port);
        if (port->UsesPortHandler() && !handler)
            return NCF_ERR_SEND;
        const int rc = handler ? ExchangeThroughPortHandler(handler, length) : ExchangeOnHandle(port, length);
        // Success and every error except a time-out end the exchange here.
        if (rc != NCF_ERR_TIMEOUT)
            return rc;

        Trace("timeout\n");
        // With maxRetry 3 the request goes out up to three times; with 1 or less, once.
        if (s.maxRetry <= 1 || sends >= s.maxRetry)
            return NCF_ERR_TIMEOUT;
        // The printer is switched into NVCP mode again before the resend, and a failure there ends
        // the exchange even if retries remain.
        if (int mode = RewriteMode(port); mode < 0)
            return mode;
    }
}

}  // namespace ncf
