// What a fuzz target tells beyond "no crash":
// - Reached(): the input drove the operation to its success. The replay program requires
//   it of the seeds named "ok-...", so a harness that stops reaching the parsers fails a
//   normal test run instead of fuzzing shallow water unnoticed.
// - Fail(): a property the code promises does not hold; the target aborts, which libFuzzer
//   reports as a finding and the replay program as a failed test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

void Reached(bool success);
bool WasReached();
void ResetReached();

[[noreturn]] void Fail(const std::string& what);

// The observable result of one run of an operation, flattened to bytes so two runs can be
// compared field by field without looking at struct padding.
class Record {
public:
    template <typename T>
    void Put(const T& value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof value);
    }
    void PutBytes(const void* data, size_t length)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + length);
    }
    void PutText(const std::string& text)
    {
        Put(uint32_t(text.size()));
        PutBytes(text.data(), text.size());
    }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    bool operator==(const Record& other) const { return m_bytes == other.m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Fails, naming `what`, when the two runs of the same input differ: the only difference
// between them was what the receive buffers held beyond the bytes that came in.
void ExpectSameRuns(const Record& first, const Record& second, const char* what);

std::string Hex(const std::vector<uint8_t>& bytes, size_t limit = 64);

}  // namespace fuzz
