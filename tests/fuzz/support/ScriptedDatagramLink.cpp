/*
 * Answers requests from a script on the test link and overwrites what each receive left unfilled
 * in the caller's buffer.
 */
#include "ScriptedDatagramLink.h"

#include <cstring>
#include <memory>

namespace fuzz {

testsupport::ScriptedLink::Responder ScriptResponder(std::deque<Answer> answers)
{
    // A std::function must be copyable, so the script is shared and copies of the responder
    // advance the same position.
    auto script = std::make_shared<AnswerScript>(std::move(answers));
    return [script](const testsupport::Datagram&, uint32_t) { return script->Next().datagrams; };
}

ScriptedDatagramLink::ScriptedDatagramLink(std::deque<Answer> answers, uint8_t filling)
    : ScriptedDatagramLink(ScriptResponder(std::move(answers)), filling)
{}

ScriptedDatagramLink::ScriptedDatagramLink(Responder responder, uint8_t filling)
    : testsupport::ScriptedLink(std::move(responder)), m_filling(filling)
{}

ssize_t ScriptedDatagramLink::ReceiveFrom(int socket, uint8_t* buffer, size_t capacity, uint32_t* source)
{
    const ssize_t n = testsupport::ScriptedLink::ReceiveFrom(socket, buffer, capacity, source);
    // A failed or buffer-filling receive leaves nothing to overwrite.
    if (n >= 0 && size_t(n) < capacity)
        memset(buffer + n, m_filling, capacity - size_t(n));
    return n;
}

}  // namespace fuzz
