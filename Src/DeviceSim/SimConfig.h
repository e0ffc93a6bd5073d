// Description of simulated devices, read from a config file of sections:
//
//   [device wired1]
//   address = 127.0.10.1
//   mac = 00:80:92:11:22:33
//   model = QL-N100
//   password = access
//   ssid = shop-floor         (every key of SettingKeys(): the settings it starts with)
//   fault = short:20          (see Faults below)
//
// Unknown keys are errors, so a typo in a test's config cannot pass unnoticed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DeviceSim/SimState.h"

namespace sim {

// Misbehaviour switches. Each applies to the replies of `onlyFunction` when that is set,
// otherwise to every reply.
struct Faults {
    int64_t onlyFunction = -1;
    int shortLength = -1;        // truncate replies to this many bytes
    bool upperLetter = false;    // reply letter in upper case ("Q" instead of "q")
    bool wrongLetter = false;    // a lower-case letter other than the expected one
    bool wrongCode = false;      // another function code than the request's
    int32_t resultWord = -1;     // result word forced into the reply
    int32_t junkResult = -1;     // before each reply, a copy of it carrying this result word
    int foreignCount = 0;        // foreign datagrams sent before the real reply
    int foreignGapMs = 0;        // spacing of those datagrams (and delay of the reply after them)
    int floodMs = 0;             // foreign datagrams back to back for this long before the reply (UDP only)
    bool silent = false;         // never answer
    int delayMs = 0;             // wait before replying
    bool broadcastOnly = false;  // answer only "P"/"I" requests, as a device on another subnet
    bool discoveryOnly = false;  // answer only the discovery query ("P", function 0), nothing after it
    int restartAt = 0;           // restart by itself on receiving its Nth request, leaving it unanswered
    int silentAt = 0;            // leave its Nth request and the silentCount - 1 after it unanswered (a link
    int silentCount = 1;         // that drops for a while and comes back)

    // Port mode only.
    int modeRefusals = 0;     // mode switches answered with a refusal before one is confirmed; -1 all
    bool modeSilent = false;  // never answer a mode switch
    int shortFrameBody = -1;  // before each reply, a frame whose valid header announces this short body
    int slowMs = 0;           // write each framed reply in pieces this many milliseconds apart
};

struct DeviceConfig {
    std::string name;
    std::string address = "127.0.0.1";  // the device's own address
    std::string listen;                 // address to bind: empty = address, "any" = 0.0.0.0
    std::string replyFrom;              // answer from this address instead of the one listened on
    uint8_t mac[6] = {0x00, 0x80, 0x92, 0x00, 0x00, 0x01};
    std::string model = "QL-N100";  // interface model name (32 bytes on the wire)
    uint16_t hardwareVersion = 0x0100;
    uint16_t softwareVersion = 0x0100;
    bool wireless = false;  // interface kind 2
    bool extended = true;   // result word 0xE000 with the extended block
    uint8_t softwareLevel = 0x37;
    uint8_t kindByte56 = 0;
    uint8_t nicExtra = 0;         // data byte 57
    uint32_t capabilities = 0x6;  // data bytes 58-61: 0x4 board status, 0x2 printer information
    uint32_t value32 = 0, value46 = 0, value50 = 0;
    // The settings it starts with and returns to on a factory default; the address in
    // them is taken from `address`.
    DeviceSettings settings;
    int restartMs = 300;    // silent this long after Lock & Reset or factory default
    std::string statePath;  // state file written after every change; empty: none
    std::string ptyPath;    // served in port mode on a pseudo-terminal linked here
    Faults faults;
};

// Reads a config file. Returns false with a message naming the line on a bad entry.
bool LoadConfig(const std::string& path, std::vector<DeviceConfig>& devices, std::string& error);
bool ParseConfig(const std::string& text, std::vector<DeviceConfig>& devices, std::string& error);

}  // namespace sim
