/*
 * Reads a fuzz input as option bytes followed by scripted answers, and writes answers back in the
 * same layout. One cursor, m_at, moves forward only, through bytes the caller must keep alive.
 * Options have to be read first, since Answers() and Rest() both use up everything that is left.
 */
#include "FuzzInput.h"

#include <algorithm>

namespace fuzz {

uint8_t FuzzInput::Byte() { return m_at < m_size ? m_data[m_at++] : 0; }

std::deque<Answer> FuzzInput::Answers()
{
    std::deque<Answer> answers;
    while (m_at < m_size) {
        Answer answer;
        answer.control = m_data[m_at++];
        const size_t count = answer.control & 3;
        for (size_t i = 0; i < count && m_at < m_size; ++i) {
            size_t length = size_t(m_data[m_at]) << 8;
            // A lone last byte is taken as the high half: 01 gives length 256, which the cut below
            // turns into an empty datagram.
            length |= m_at + 1 < m_size ? m_data[m_at + 1] : 0;
            m_at = std::min(m_at + 2, m_size);
            length = std::min({length, kMaxDatagramLength, m_size - m_at});
            answer.datagrams.emplace_back(m_data + m_at, m_data + m_at + length);
            m_at += length;
        }
        answers.push_back(std::move(answer));
    }
    return answers;
}

std::vector<uint8_t> FuzzInput::Rest()
{
    std::vector<uint8_t> rest(m_data + m_at, m_data + m_size);
    m_at = m_size;
    return rest;
}

Answer AnswerScript::Next()
{
    if (m_answers.empty())
        return {};
    Answer next = std::move(m_answers.front());
    m_answers.pop_front();
    return next;
}

void AppendAnswer(std::vector<uint8_t>& input, const std::vector<Datagram>& datagrams, uint8_t flags)
{
    const size_t count = std::min(datagrams.size(), kMaxDatagramsPerAnswer);
    // The count replaces the two low bits of the flags: flags 0x07 with one datagram give 0x05.
    input.push_back(uint8_t((flags & ~3u) | count));
    for (size_t i = 0; i < count; ++i) {
        const Datagram& d = datagrams[i];
        input.push_back(uint8_t(d.size() >> 8));
        input.push_back(uint8_t(d.size()));
        input.insert(input.end(), d.begin(), d.end());
    }
}

}  // namespace fuzz
