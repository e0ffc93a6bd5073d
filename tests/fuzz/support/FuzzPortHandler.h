// The fuzz port handler: a port-handler library with one port, "pipe://QX/FUZZ/", whose
// "PortName/QX" property is kFuzzPortPath. Every send-and-receive call goes to the exchange
// function the fuzz harness set, which writes the answer into the receive area.
#pragma once

#include <cstdint>

#include "ports/PortHandlerApi.h"

constexpr char kFuzzPortPath[] = "fuzz:/usb-port";  // no such file, so the port opens through the handler
constexpr PH_STATUS kFuzzPortHandlerFailure = 0x8000001Fu;

extern "C" {
using FuzzPortHandlerExchangeFn = PH_STATUS (*)(const uint8_t* send, uint32_t sendLength, uint8_t* receive,
                                                uint32_t receiveSize, uint32_t* received, void* context);
using FuzzPortHandlerSetExchangeFn = void (*)(FuzzPortHandlerExchangeFn exchange, void* context);
}
