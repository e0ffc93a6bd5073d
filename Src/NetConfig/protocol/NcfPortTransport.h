// NVCP over a local port: every datagram travels behind a 20-byte port frame, and the
// printer is switched into NVCP mode before every request. The exchange runs on the
// port's handle (reads and writes with the port's time-outs) or, when the port says
// so, through the port-handler library's send-and-receive call.
#pragma once

#include <cstdint>

class CPortSupport;

namespace ncf {

// Port frame: 00 01, 0C D9 (3289), 0, datagram length, 0, "NORVA", 0, total length.
constexpr uint8_t kFrameMark[4] = {0x00, 0x01, 0x0C, 0xD9};
// Mode switch: the printer command that selects NVCP mode ("MODEIN"), and its answer.
constexpr uint8_t kModeSwitch[10] = {0x1C, 0x7C, 0x4D, 0xF0, 0x4D, 0x4F, 0x44, 0x45, 0x49, 0x4E};
constexpr uint8_t kModeConfirmed[3] = {0x31, 0x81, 0x00};

// Writes the frame for a datagram of `length` bytes into the 20 bytes at `frame`.
void BuildPortFrame(uint8_t* frame, int length);

// Sets the port's time-outs for reads of `timeout` seconds (0: reads return at once
// with what is there): as line time-outs on a serial line, else as the node's four
// time-outs (read constant timeout x 1000000 us, or 50). 0, or -5 with the error recorded.
int HandleTimeout(int timeout, CPortSupport* port);

// Reads exactly `length` bytes within `timeout` seconds: 0, -3 on time-out (with the
// count so far in `received`), -5 on a read error, or HandleTimeout's error.
// `pollPause` waits 10 ms after a read that brought nothing.
int ReadData(int timeout, CPortSupport* port, int length, uint8_t* buffer, int* received, bool pollPause);

// Switches the printer into NVCP mode: 3 when confirmed, -4 when the port is not ready
// or the write fails, -5 when it answers otherwise as often as the retry count allows,
// or an error of HandleTimeout or ReadData (-3 when it does not answer).
int RewriteMode(CPortSupport* port);

// The exchange of the request in the send buffer: the accepted reply's length (the
// reply lies in the receive buffer), or -3, -4, -5 or an error of RewriteMode.
// After a time-out the request is switched and sent again, at most as many times in
// all as the retry count says. `mac` is always null over a port.
int SendRecvNVCPHndl(CPortSupport* port, int length, const uint8_t* mac, int macPosition);

}  // namespace ncf
