// The formatter for string-file entries with arguments (kestrone::FormatEntry), with the
// pattern from the input as a user-edited file would give it.
// - Without arguments nothing is filled: the result is the pattern with each "%%" made "%".
// - With arguments, a conversion never yields more than its limited width or its argument,
//   so the result stays within the pattern's length plus a bounded amount per argument.
//
// Options: argument kinds (two bits each: integer, text, or none), four integers, a text
// length. Then the text argument, then the pattern (UTF-8).
#include <QString>

#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzReport.h"
#include "toolkit/StringFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const uint8_t kinds = input.Byte();
    int64_t integers[4];
    for (int64_t& value : integers) {
        uint64_t v = 0;
        for (int b = 0; b < 8; ++b)
            v = v << 8 | input.Byte();
        value = int64_t(v);
    }
    const size_t textLength = input.Byte();
    std::string text;
    for (size_t i = 0; i < textLength; ++i)
        text += char(input.Byte());
    const std::vector<uint8_t> rest = input.Rest();
    const QString pattern = QString::fromUtf8(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));
    const QString textArg = QString::fromUtf8(text.data(), qsizetype(text.size()));

    std::vector<kestrone::FormatArg> args;
    for (int i = 0; i < 4; ++i) {
        const int kind = (kinds >> (2 * i)) & 3;
        if (kind == 0)
            break;
        if (kind == 1)
            args.emplace_back(integers[i]);
        else
            args.emplace_back(textArg);
    }

    const QString plain = kestrone::FormatEntry(pattern, {});
    QString expected = pattern;
    expected.replace(QStringLiteral("%%"), QStringLiteral("%"));
    if (plain != expected)
        fuzz::Fail("a conversion was filled without an argument: \"" + pattern.toStdString() + "\" gave \"" +
                   plain.toStdString() + "\"");

    const QString filled = kestrone::FormatEntry(pattern, std::span<const kestrone::FormatArg>(args));
    const qsizetype bound = pattern.size() + qsizetype(args.size()) * (kestrone::kMaxFieldWidth + 32 + textArg.size());
    if (filled.size() > bound)
        fuzz::Fail("a formatted entry grew beyond its limits: " + std::to_string(filled.size()) +
                   " characters from \"" + pattern.toStdString() + "\"");
    (void)kestrone::ConversionKinds(pattern);
    fuzz::Reached(!args.empty() && filled != plain);
    return 0;
}
