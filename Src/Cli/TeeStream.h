// An output stream that writes everything to two others: what a command says on standard
// error goes there as it is said and is also kept for its result.
#pragma once

#include <ostream>
#include <streambuf>

namespace cli {

class TeeStream : public std::ostream {
public:
    TeeStream(std::ostream& first, std::ostream& second) : std::ostream(&m_buffer), m_buffer(first, second) {}

private:
    class Buffer : public std::streambuf {
    public:
        Buffer(std::ostream& first, std::ostream& second) : m_first(first), m_second(second) {}

    protected:
        int_type overflow(int_type c) override
        {
            if (traits_type::eq_int_type(c, traits_type::eof()))
                return traits_type::not_eof(c);
            const char ch = traits_type::to_char_type(c);
            m_first.put(ch);
            m_second.put(ch);
            return c;
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override
        {
            m_first.write(s, n);
            m_second.write(s, n);
            return n;
        }
        int sync() override
        {
            m_first.flush();
            m_second.flush();
            return 0;
        }

    private:
        std::ostream& m_first;
        std::ostream& m_second;
    };
    Buffer m_buffer;
};

}  // namespace cli
