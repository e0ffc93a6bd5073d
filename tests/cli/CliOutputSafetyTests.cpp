// Device texts on the terminal and in JSON: escape sequences and line feeds cannot drive the
// terminal or break a table, the terminal shows every byte, and JSON is valid UTF-8 holding the
// characters the window shows (UTF-8 read as UTF-8, any other text byte by byte as Latin-1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include "Cli/Cli.h"
#include "Cli/CliDiscoverFormat.h"
#include "Cli/JsonWriter.h"
#include "SimFixture.h"
#include "platform/TerminalText.h"

using namespace testsupport;

namespace {

// What a hostile device can put in its texts: a title change, a screen clear, a clipboard
// write, a line feed and bytes that are not UTF-8.
const std::string kTitle = "\x1b]0;owned\x07";
const std::string kClear = "QL-\x1b[2J";
const std::string kClipboard = "\x1b]52;c;ZWNobyBoaQ==\x07";
// 0xE9 followed by a line feed is not valid UTF-8, so any text containing this is read byte by
// byte as Latin-1.
const std::string kLatin = "Caf\xe9\nTill";

// Nothing a terminal acts on: no control byte but the line ends, no byte at or above 0x80.
void ExpectInert(const std::string& text, const std::string& why)
{
    // Unsigned, because where char is signed a byte such as 0xE9 would be negative and the message
    // below would print it wrongly.
    for (const unsigned char c : text) {
        if (c != '\n') {
            // ASSERT leaves only this function, at the first bad byte; the calling test goes on.
            ASSERT_TRUE(c >= 0x20 && c < 0x7F) << why << ": byte 0x" << std::hex << int(c) << " in\n" << text;
        }
    }
}

// Decodes strictly as UTF-8, then as JSON.
QJsonDocument StrictJson(const std::string& text)
{
    // Stateless makes a sequence cut off at the end of the text an error. Otherwise the decoder
    // would keep the piece and wait for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    EXPECT_FALSE(decoder.hasError()) << "not valid UTF-8: " << text;
    QJsonParseError error{};
    // fromJson takes UTF-8 bytes, so the decoded text is encoded again. The strict check has to
    // come first, on the original bytes.
    const QJsonDocument document = QJsonDocument::fromJson(decoded.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << " in " << text;
    return document;
}

// Each byte becomes the character with the same number, 0xE9 becoming U+00E9, so no byte is lost
// and the expected value can be compared exactly.
QString Latin1(const std::string& bytes) { return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())); }

TEST(TerminalText, EscapesEveryByteATerminalCouldActOn)
{
    // The texts are std::string so that the last row can hold a zero byte; its length of 3 is
    // given because a plain literal would end at the zero.
    struct Row {
        std::string in, out, why;
    } rows[] = {
        {"QL-N100 Till 3", "QL-N100 Till 3", "printable ASCII passes"},
        {kTitle, "\\x1b]0;owned\\x07", "OSC title change"},
        {"a\nb\rc\td", "a\\x0ab\\x0dc\\x09d", "line breaks cannot break a table"},
        {"Caf\xe9", "Caf\\xe9", "a byte above 0x7F stays visible"},
        {"\x7f", "\\x7f", "DEL"},
        {"C:\\x1b", "C:\\\\x1b", "a backslash doubles, so a literal \\x1b is not mistaken for an escape"},
        {std::string("a\0b", 3), "a\\x00b", "a zero byte"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::TerminalText(row.in), row.out) << row.why;
}

TEST(JsonQuote, ByteTextsMapToLatin1AndProgramTextsToUnicode)
{
    const std::string bytes = "\xe9\x1b\"\\\xff";
    EXPECT_EQ(cli::JsonQuote(bytes), "\"\\u00e9\\u001b\\\"\\\\\\u00ff\"");
    // A character above U+FFFF needs two escapes. For U+1F5A8, subtracting 0x10000 leaves 0xF5A8;
    // its upper bits 0x3D give d83d and its lower ten bits 0x1A8 give dda8.
    EXPECT_EQ(cli::JsonQuoteText(QString::fromUtf8("Gerät \xf0\x9f\x96\xa8")), "\"Ger\\u00e4t \\ud83d\\udda8\"");
    // Wrapped in an array because QJsonDocument holds an array or an object, not a bare string.
    const QJsonDocument document = StrictJson("[" + cli::JsonQuote(bytes) + "]");
    EXPECT_EQ(document.array().at(0).toString(), Latin1(bytes));
}

class HostileTexts : public SimFixture {
protected:
    // Empties both streams first, so a second run in the same test is checked on its own output.
    int Run(std::vector<std::string> args)
    {
        out.str("");
        err.str("");
        return cli::Run(args, out, err);
    }
    // Puts an escape sequence into each of five texts. The device is kept in the fixture because
    // the tests need its address afterwards.
    void StartHostileDevice()
    {
        d = Device();
        d.model = kClear;
        d.settings.location = kTitle + kLatin;
        d.settings.admin = kClipboard;
        d.settings.board.printerModel = "QX\x1b[31m-210";
        d.settings.board.name = "IFB\x1b[8m";
        StartDevices({d});
    }
    sim::DeviceConfig d;
    std::ostringstream out, err;
};

TEST_F(HostileTexts, InfoShowsThemEscapedOnTheTerminal)
{
    StartHostileDevice();
    ASSERT_EQ(Run({"info", d.address, "--timeout", "1", "--retry", "1"}), 0) << err.str();
    ExpectInert(out.str(), "info text output");
    for (const char* shown :
         {"\\x1b]0;owned\\x07Caf\\xe9\\x0aTill", "QL-\\x1b[2J", "\\x1b]52;c;ZWNobyBoaQ==\\x07", "QX\\x1b[31m-210"})
        EXPECT_NE(out.str().find(shown), std::string::npos) << shown << " in\n" << out.str();
}

TEST_F(HostileTexts, InfoJsonIsValidUtf8AndKeepsTheBytes)
{
    StartHostileDevice();
    ASSERT_EQ(Run({"info", d.address, "--json", "--timeout", "1", "--retry", "1"}), 0) << err.str();
    const QJsonObject report = StrictJson(out.str()).object();
    // The lone 0xE9 makes the whole text Latin-1, and the escape bytes and the line feed come back
    // as characters once the JSON is parsed.
    EXPECT_EQ(report["location"].toString(), Latin1(kTitle + kLatin));
    EXPECT_EQ(report["admin"].toString(), Latin1(kClipboard));
    EXPECT_EQ(report["model"].toString(), Latin1(kClear));
    EXPECT_EQ(report["board"].toObject()["printerModel"].toString(), Latin1("QX\x1b[31m-210"));
}

TEST_F(HostileTexts, InfoJsonGivesTheCharactersTheWindowShows)
{
    // UTF-8 as UTF-8, anything else byte by byte as Latin-1; the terminal keeps every byte.
    d = Device();
    d.wireless = true;
    // The literal is split before the 2 because that is a hexadecimal digit too: written together,
    // \xae2 would be read as one escape. The three bytes before it are U+202E, which reverses the
    // direction of text.
    d.settings.location = "Caf\xc3\xa9 \xe2\x80\xae"
                          "2";
    // A lone 0xE9 is not UTF-8 and is read as Latin-1, so it gives the same é as the two bytes
    // 0xC3 0xA9 in the location.
    d.settings.admin = "Caf\xe9";
    d.settings.wireless.ssid = "\xd0\x9a\xd0\xb0\xd1\x81\xd1\x81\xd0\xb0";
    StartDevices({d});
    ASSERT_EQ(Run({"info", d.address, "--json", "--timeout", "1", "--retry", "1"}), 0) << err.str();
    const QJsonObject report = StrictJson(out.str()).object();
    EXPECT_EQ(report["location"].toString(), u"Caf\u00e9 \u202e2"_qs);
    EXPECT_EQ(report["admin"].toString(), u"Caf\u00e9"_qs);
    EXPECT_EQ(report["wirelessSettings"].toObject()["ssid"].toString(), u"\u041a\u0430\u0441\u0441\u0430"_qs);
    ExpectInert(out.str(), "info JSON output");

    ASSERT_EQ(Run({"info", d.address, "--timeout", "1", "--retry", "1"}), 0) << err.str();
    // The terminal text shows bytes and not characters, so é appears as \xc3\xa9.
    EXPECT_NE(out.str().find("Caf\\xc3\\xa9 \\xe2\\x80\\xae2"), std::string::npos) << out.str();
}

TEST(DiscoverOutput, DeviceTextsCannotBreakTheTableOrTheJson)
{
    cli::FoundDevice found;
    STPRINTER_INFO& r = found.record;
    r.nInfoKind = INFO_KIND_IFB;
    r.IfbStatus.abStatus[1] = 0xFF;
    const std::string model = "QX\n\x1b[2J\xe9";
    std::memcpy(r.IfbStatus.szPrinterModel, model.data(), model.size());
    std::memcpy(r.NicInfo.szModelName, kTitle.data(), kTitle.size());

    std::ostringstream stream;
    // The same device twice. Its model contains a line feed, so without escaping the table would
    // have four line ends instead of two.
    cli::PrintDevices(stream, {found, found}, QString());
    const std::string table = stream.str();
    ExpectInert(table, "discover table");
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 2) << "one line per device:\n" << table;
    EXPECT_NE(table.find("QX\\x0a\\x1b[2J\\xe9"), std::string::npos) << table;

    std::ostringstream json;
    cli::PrintDevicesJson(json, {found}, QString());
    const QJsonObject device = StrictJson(json.str()).array().at(0).toObject();
    // The 0xE9 at the end of the model is not valid UTF-8, so the expected value is the Latin-1
    // reading of all its bytes.
    EXPECT_EQ(device["model"].toString(), Latin1(model));
    EXPECT_EQ(device["interfaceModel"].toString(), Latin1(kTitle));
}

}  // namespace
