// The formatter of string-file entries: the shapes the program's entries use, printf's
// flags and sizes, and patterns a hostile or careless string file may hold.
#include <gtest/gtest.h>

#include <vector>

#include "QtPrinters.h"
#include "toolkit/StringFormat.h"

using kestrone::ConversionKinds;
using kestrone::FormatArg;
using kestrone::FormatEntry;

namespace {

// One row of the tables below. pattern and expected are UTF-8 bytes that Check decodes, so a row
// may hold Japanese text or an emoji; args may mix integers and QString texts, and conversions
// take them from left to right.
struct Case {
    const char* pattern;
    std::vector<FormatArg> args;
    const char* expected;
    const char* why;
};

// Runs every row even after one has failed, because EXPECT_EQ does not return; the reason and the
// raw pattern in the message tell which row it was.
void Check(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(FormatEntry(QString::fromUtf8(c.pattern), c.args), QString::fromUtf8(c.expected))
            << c.why << " [" << c.pattern << "]";
}

}  // namespace

TEST(StringFormat, EntriesOfTheProgram)
{
    Check({
        {"COM%d", {3}, "COM3", "port name"},
        {"Key %d", {4}, "Key 4", "key in use"},
        {"Enter a value from %d to %d.", {256, 2346}, "Enter a value from 256 to 2346.", "range"},
        {"%d.%d.%d.%d belongs to %s.",
         {10, 0, 0, 5, QString("10.0.0.0")},
         "10.0.0.5 belongs to 10.0.0.0.",
         "address and network"},
        {"Could not open %s.", {QString("http://10.0.0.5/")}, "Could not open http://10.0.0.5/.", "URL"},
        {"%d%% done", {50}, "50% done", "%% is a percent sign"},
        {"日本語 %d 秒", {30}, "日本語 30 秒", "text around conversions is kept as it stands"},
    });
}

// Integer arguments may be 64 bits wide and are cut to the size the conversion names: 257 as %hhu
// keeps 257 - 256 = 1, 65537 as %hd keeps 1, and 2^32 as a plain %d keeps its low 32 bits, which
// are 0.
TEST(StringFormat, FlagsWidthsAndSizes)
{
    Check({
        {"[%5d]", {42}, "[   42]", "width"},
        {"[%-5d]", {42}, "[42   ]", "left-justified"},
        {"[%05d]", {-42}, "[-0042]", "zero padding after the sign"},
        {"[%+d %+d]", {5, -5}, "[+5 -5]", "plus flag"},
        {"[% d]", {5}, "[ 5]", "space flag"},
        {"[%.3d]", {7}, "[007]", "precision gives the least digits"},
        {"[%.0d]", {0}, "[]", "zero with precision 0 prints nothing"},
        {"%x %X %#x %o %#o", {255, 255, 255, 8, 8}, "ff FF 0xff 10 010", "hex and octal"},
        {"%02X%02X", {0x0A, 0xBC}, "0ABC", "two hex digits per byte"},
        {"%u", {-1}, "4294967295", "unsigned of int size"},
        {"%hhu %hd", {257, 65537}, "1 1", "short sizes"},
        {"%lld %I64d", {int64_t(1) << 40, int64_t(1) << 40}, "1099511627776 1099511627776", "64-bit"},
        {"%d", {int64_t(1) << 32}, "0", "%d is an int as printf has it"},
        {"[%6s|%-4s|%.2s]",
         {QString("ab"), QString("cd"), QString("xyz")},
         "[    ab|cd  |xy]",
         "text width and precision"},
        {"%ls %S", {QString("w"), QString("v")}, "w v", "wide text conversions are texts"},
    });
}

// A conversion that is refused is copied out letter for letter. Whether it uses up an argument
// matters for what follows: in "%p %s" the %p consumes the 1, since otherwise %s would meet an
// integer and stay too, whereas %q and %y consume nothing and leave the 7 to %d. The emoji takes
// two UTF-16 units, so a precision of 1 gives an empty text instead of half a character.
TEST(StringFormat, WhatCannotBeFilledStaysText)
{
    Check({
        {"%n%n%n", {1, 2, 3}, "%n%n%n", "%n never writes anything"},
        {"%p %s", {1, QString("t")}, "%p t", "%p stays; the next conversion takes the next argument"},
        {"%s", {5}, "%s", "a text conversion given an integer"},
        {"%d", {QString("text")}, "%d", "an integer conversion given a text"},
        {"%s and %d", {QString("a")}, "a and %d", "a conversion beyond the given arguments"},
        {"%d %d %d", {}, "%d %d %d", "no arguments at all"},
        {"%c%f%e%g%a", {65, 1, 2, 3, 4}, "%c%f%e%g%a", "other conversions"},
        {"%*d", {5, 6}, "%*d", "a width from the arguments"},
        {"%.*s", {2, QString("abc")}, "%.*s", "a precision from the arguments"},
        {"%2$d %1$d", {1, 2}, "%2$d %1$d", "positions"},
        {"[%999999999d]", {1}, "[%999999999d]", "a huge width"},
        {"[%.300s]", {QString("x")}, "[%.300s]", "a precision above the limit"},
        {"100%", {}, "100%", "a trailing percent sign"},
        {"50%.", {}, "50%.", "a percent sign that starts no conversion"},
        {"%q %y %d", {7}, "%q %y 7", "unknown letters are text and take no argument"},
        {"%-", {1}, "%-", "a conversion cut short"},
        {"%s",
         {
             QString::fromUtf8("😀"),
         },
         "😀",
         "characters outside the basic plane"},
        {"[%.1s]", {QString::fromUtf8("😀")}, "[]", "precision never splits a surrogate pair"},
    });
}

// The test of the string files compares this result with each entry's list of arguments, so the
// letters here and the letters in that list must stay the same.
TEST(StringFormat, ConversionKindsNameWhatAPatternAsksFor)
{
    EXPECT_EQ(ConversionKinds("COM%d"), "d");
    EXPECT_EQ(ConversionKinds("%d.%d.%d.%d is %s"), "dddds");
    // %% adds no letter, and flags, width, precision and size are dropped: %5.2lu counts as d just
    // as %d does.
    EXPECT_EQ(ConversionKinds("100%% sure, %5.2lu %-s"), "ds");
    // One question mark for each conversion the formatter will not fill, five here, so such an
    // entry can never equal a list made of d and s.
    EXPECT_EQ(ConversionKinds("%n %p %*d %1$d %c"), "?????");
    EXPECT_EQ(ConversionKinds("plain text, 100% sure"), "s") << "printf reads \"% s\" as a conversion";
    EXPECT_EQ(ConversionKinds("no conversions"), "");
}
