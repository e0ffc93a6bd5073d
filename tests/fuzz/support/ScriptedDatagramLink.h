// The library's datagram link for fuzzing: each request gets the next scripted answer, on
// the fake clock of the test link (waits with nothing queued pass at once). After every
// receive, the part of the receive buffer that the datagram did not fill is set to a
// filling of the caller's choice, so a read past the received bytes shows as a result that
// depends on the filling.
#pragma once

#include <functional>

#include "FuzzInput.h"
#include "ScriptedLink.h"

namespace fuzz {

class ScriptedDatagramLink : public testsupport::ScriptedLink {
public:
    using Responder = testsupport::ScriptedLink::Responder;
    ScriptedDatagramLink(std::deque<Answer> answers, uint8_t filling);
    // Answers with a responder of the caller's (the seed writer's recording device).
    ScriptedDatagramLink(Responder responder, uint8_t filling);

    ssize_t ReceiveFrom(int socket, uint8_t* buffer, size_t capacity, uint32_t* source) override;

private:
    uint8_t m_filling;
};

// The responder that plays a script's answers in order.
testsupport::ScriptedLink::Responder ScriptResponder(std::deque<Answer> answers);

}  // namespace fuzz
