// Large generated files for tests of what a reader keeps.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// `head`, then line(0), line(1), ... until the text holds at least `size` bytes.
inline std::string Generated(std::size_t size, std::string head, const std::function<std::string(std::size_t)>& line)
{
    for (std::size_t i = 0; head.size() < size; ++i)
        head += line(i);
    return head;
}

// `format` with its one %zu or %zx conversion filled with n.
inline std::string Numbered(const char* format, std::size_t n)
{
    char text[64];
    snprintf(text, sizeof text, format, n);
    return text;
}

struct GeneratedFile {
    const char* what;
    std::string text;
};

// Profile files of about `size` bytes, each of one kind of short line: the kinds that cost
// a reader the most per byte of file.
inline std::vector<GeneratedFile> FilesOfShortLines(std::size_t size)
{
    return {
        {"empty section headers", Generated(size, "", [](std::size_t) { return "[]\n"; })},
        {"headers of distinct names", Generated(size, "", [](std::size_t i) { return Numbered("[%zx]\n", i); })},
        {"blank lines", std::string(size, '\n')},
        {"one-letter lines", Generated(size, "", [](std::size_t) { return "a\n"; })},
        {"short numbered entries",
         Generated(size, "[String Table]\n", [](std::size_t i) { return Numbered("%zu=\"x\"\n", i); })},
        {"small sections of one entry",
         Generated(size, "", [](std::size_t i) { return Numbered("[%zx]\n1=\"a\"\n", i); })},
        {"UTF-16 headers", Generated(size, "\xFF\xFE", [](std::size_t) { return std::string("[\0]\0\n\0", 6); })},
    };
}

}  // namespace testsupport
