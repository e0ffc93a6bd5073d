// The layout of every fuzz input that plays a device: a few option bytes that the target
// reads first, then the device's answers, one per request it receives, in order:
//
//   answer := control:u8, then (control & 3) times { length:u16 big-endian, bytes[length] }
//
// An answer with no datagrams is silence. The other control bits are the target's own
// (a port handler's status, for one). A length beyond what is left is cut to the rest;
// once the answers run out the device stays silent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace fuzz {

using Datagram = std::vector<uint8_t>;

struct Answer {
    uint8_t control = 0;
    std::vector<Datagram> datagrams;  // empty: no answer at all
};

constexpr size_t kMaxDatagramsPerAnswer = 3;
constexpr size_t kMaxDatagramLength = 2048;  // beyond every receive buffer, so truncation is reached

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // The next option byte; 0 when the input is used up.
    uint8_t Byte();
    // The rest of the input, taken as answers.
    std::deque<Answer> Answers();
    // The rest of the input as it stands.
    std::vector<uint8_t> Rest();

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The answers in the order the device gives them; silence once they run out.
class AnswerScript {
public:
    explicit AnswerScript(std::deque<Answer> answers) : m_answers(std::move(answers)) {}
    Answer Next();
    bool Empty() const { return m_answers.empty(); }

private:
    std::deque<Answer> m_answers;
};

// Appends one answer in the input layout (for the seed writer). At most three datagrams.
void AppendAnswer(std::vector<uint8_t>& input, const std::vector<Datagram>& datagrams, uint8_t flags = 0);

}  // namespace fuzz
