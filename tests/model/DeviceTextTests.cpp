// The one reading of device texts: valid UTF-8 as UTF-8, anything else byte by byte as
// Latin-1; control, separator and bidirectional characters shown as visible escapes; an
// untouched text written back as the device's own bytes.
#include <gtest/gtest.h>

#include "model/DeviceText.h"

namespace {

using kestrone::CDeviceText;

// Follows device bytes from their fixed-size field to the screen and back to the bytes written to
// the device. One table gives the same bytes to the decoder and to the display form, so that a row
// shows where the two part. The other tests cut a field out of its buffer and turn an edited text
// back into bytes. No state is shared between tests or rows, and a failing row prints its reason.
TEST(DeviceText, DecodedAndShown)
{
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x01"
    // joined to "b" would be the single value 0x1b. A backslash from the device is not doubled in
    // the shown form, so a shown \x1b may be four real characters or one control byte. The shown
    // text alone therefore cannot be turned back into bytes.
    struct Row {
        std::string bytes;
        QString decoded;
        QString shown;
        const char* why;
    } rows[] = {
        {"QL-N100 Till 3", u"QL-N100 Till 3"_qs, u"QL-N100 Till 3"_qs, "ASCII as it is"},
        {"Caf\xc3\xa9", u"Caf\u00e9"_qs, u"Caf\u00e9"_qs, "valid UTF-8 as UTF-8"},
        {"Caf\xe9", u"Caf\u00e9"_qs, u"Caf\u00e9"_qs, "not UTF-8: each byte as Latin-1, no replacement character"},
        {"\xc3\xa9\xe9", u"\u00c3\u00a9\u00e9"_qs, u"\u00c3\u00a9\u00e9"_qs,
         "one invalid byte makes the whole text Latin-1"},
        {"\xc0\xaf", u"\u00c0\u00af"_qs, u"\u00c0\u00af"_qs, "an overlong form is not valid UTF-8"},
        {"\xed\xa0\x80", u"\u00ed\u00a0\u0080"_qs, u"\u00ed\u00a0\\x80"_qs,
         "an encoded surrogate is not valid UTF-8; the C1 byte shows as an escape"},
        {"\xef\xbb\xbfX", u"\ufeffX"_qs, u"\ufeffX"_qs, "a leading byte-order mark is one of the characters"},
        {"\xf0\x9f\x96\xa8 Q", u"\U0001f5a8 Q"_qs, u"\U0001f5a8 Q"_qs, "beyond the BMP"},
        {"a\x01"
         "b\tc\nd\x1b[2J\x7f",
         u"a\x01"
         "b\tc\nd\x1b[2J\x7f"_qs,
         u"a\\x01b\\x09c\\x0ad\\x1b[2J\\x7f"_qs, "C0 controls and DEL"},
        {"x\xc2\x85y", u"x\u0085y"_qs, u"x\\x85y"_qs, "a C1 control from UTF-8"},
        {"x\x9by", u"x\u009by"_qs, u"x\\x9by"_qs, "a C1 control from Latin-1"},
        {"Till \xe2\x80\xae"
         "1 lanruoj",
         u"Till \u202e1 lanruoj"_qs, u"Till \\u202e1 lanruoj"_qs, "right-to-left override"},
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", u"\u202a\u202b\u202c\u202d"_qs,
         u"\\u202a\\u202b\\u202c\\u202d"_qs, "embeddings and the pop"},
        {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", u"\u2066\u2067\u2068\u2069"_qs,
         u"\\u2066\\u2067\\u2068\\u2069"_qs, "isolates"},
        {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", u"\u200e\u200f\u061c"_qs, u"\\u200e\\u200f\\u061c"_qs,
         "directional marks"},
        {"a\xe2\x80\xa8"
         "b\xe2\x80\xa9",
         u"a\u2028b\u2029"_qs, u"a\\u2028b\\u2029"_qs, "line and paragraph separators"},
        {"C:\\x1b \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", u"C:\\x1b \u05e9\u05dc\u05d5\u05dd"_qs,
         u"C:\\x1b \u05e9\u05dc\u05d5\u05dd"_qs, "a backslash stays single; right-to-left letters stay letters"},
        {"", QString(), QString(), "empty"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(kestrone::DecodeDeviceText(row.bytes), row.decoded) << row.why;
        EXPECT_EQ(kestrone::ShowDeviceText(row.bytes), row.shown) << row.why;
    }
}

TEST(DeviceText, AFieldEndsAtItsFirstZeroOrItsEnd)
{
    // The first array has 8 bytes but gives 2, as the zero at index 2 hides the 'C' behind it. The
    // second has no zero at all, so only the size passed in stops the reading.
    const char terminated[8] = {'A', 'B', '\0', 'C'};
    const char full[4] = {'W', 'X', 'Y', 'Z'};
    EXPECT_EQ(kestrone::FieldBytes(terminated, sizeof terminated), "AB");
    EXPECT_EQ(kestrone::FieldBytes(full, sizeof full), "WXYZ");
}

TEST(DeviceText, AnUntouchedTextIsTheDevicesBytes)
{
    struct Row {
        std::string bytes;
        QString edited;
        QByteArray written;
        const char* why;
    } rows[] = {
        {"Caf\xe9", u"Caf\u00e9"_qs, "Caf\xe9", "untouched Latin-1: the device's byte, not UTF-8"},
        {"x\x07y", u"x\\x07y"_qs, "x\x07y", "untouched with an escape shown: the control byte itself"},
        {"Caf\xe9", u"Cafe"_qs, "Cafe", "typed: the typed text"},
        {"x\x07y", u"x\\x07yz"_qs, "x\\x07yz", "edited: what the edit shows is written"},
    };
    for (const Row& row : rows) {
        const CDeviceText text(row.bytes);
        // The expected answer is derived from the row: the edit counts as untouched exactly when
        // the bytes to write equal the device's. In the last row the added z makes the edit a
        // typed text, so its \x07 goes out as four characters, not as the byte 7.
        EXPECT_EQ(text.Untouched(row.edited), row.written == QByteArray::fromStdString(row.bytes)) << row.why;
        EXPECT_EQ(text.BytesFor(row.edited), row.written) << row.why;
    }
}

}  // namespace
