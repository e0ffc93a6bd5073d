// How CStringTable reads a string file: one table of small files and the texts they give,
// then the load results.
#include <gtest/gtest.h>

#include <unistd.h>

#include "GeneratedText.h"
#include "HeapInUse.h"
#include "QtPrinters.h"
#include "TempFolder.h"
#include "platform/ProfileFile.h"
#include "toolkit/StringTable.h"

using testsupport::TempFolder;

namespace {

QString Path(const std::string& file) { return QString::fromStdString(file); }

// One row is a whole string file and a single lookup in it. A null section asks GetString, any
// other asks GetDlgString with that section name. An empty expected text means that the lookup
// finds nothing.
struct Lookup {
    const char* file;
    const char* section;  // null: the numbered entries
    int id;
    const char* expected;
    const char* why;
};

// Two rows worth tracing: the file text 1="\\n" holds two backslashes and an n; the first
// backslash stands for itself and the second forms a line feed with the n. In 1=  x "text" tail
// everything before the first quote is dropped, then the quotes are removed, which leaves text
// tail.
const Lookup kLookups[] = {
    {"[String Table]\n20035=\"Already running\"\n", nullptr, 20035, "Already running",
     "quoted value gives the text between the quotes"},
    {"[String Table]\n20035=Already running\n", nullptr, 20035, "", "a value without a double quote is ignored"},
    {"[String Table]\n1=\"a\\rb\\nc\\td\"\n", nullptr, 1, "a\rb\nc\td", "the three escapes"},
    {"[String Table]\n1=\"\\\\n\"\n", nullptr, 1, "\\\n", "no escape for the backslash itself"},
    {"[String Table]\n1=\"say \"\"hi\"\" now\"\n", nullptr, 1, "say hi now",
     "every double quote is removed, doubled ones included"},
    {"[String Table]\n1=  x \"text\" tail\n", nullptr, 1, "text tail",
     "the value starts at the first quote; text after the closing quote stays"},
    {"[String Table]\n20035=\"first\"\n20035=\"second\"\n", nullptr, 20035, "first",
     "the first occurrence of a key wins"},
    {"[String Table]\n20035=no quote\n20035=\"second\"\n", nullptr, 20035, "second",
     "an ignored line does not take the key"},
    {"[String Table]\n=\"zero\"\n", nullptr, 0, "zero", "a line that begins with = gives key 0"},
    {"[String Table]\n +12abc=\"twelve\"\n", nullptr, 12, "twelve",
     "key read as a decimal integer, stopping at the first non-digit"},
    {"[String Table]\n-5=\"minus\"\n", nullptr, -5, "minus", "a sign is accepted"},
    {"[String Table]\nno equals \"here\"\n", nullptr, 0, "", "a line without = is ignored"},
    {"[string table]\n128=\"Title\"\n", nullptr, 128, "Title", "String Table matched without regard to case"},
    {"[idd_aboutbox]\n0=\"About\"\n", "IDD_ABOUTBOX", 0, "", "other sections are matched exactly"},
    {"[idd_aboutbox]\n0=\"About\"\n", "idd_aboutbox", 0, "About", "found under its own spelling"},
    {"[IDD_TIMEOUT]\n0=\"Timeout\"\n", "IDD_TIMEOUT", 1145, "", "missing key gives an empty text"},
    {"[IDD_TIMEOUT]\n0=\"Timeout\"\n", "IDD_SEARCH", 0, "", "missing section gives an empty text"},
    {"[IDD_TIMEOUT]\n0=\"Timeout\"\n", nullptr, 0, "", "dialog keys are not numbered entries"},
    {"[IDD_X]\n1=\"a\"\n[Other]\n1=\"b\"\n[IDD_X]\n1=\"c\"\n2=\"d\"\n", "IDD_X", 2, "d",
     "a repeated section adds its keys"},
    {"[IDD_X]\n1=\"a\"\n[Other]\n[IDD_X]\n1=\"c\"\n", "IDD_X", 1, "a", "and its repeated keys lose to the first"},
    {"[IDD_X]\n; 1=\"comment\"\n1=\"real\"\n", "IDD_X", 1, "real", "comment lines are skipped"},
    {"[IDD_X]\r\n1=\"crlf\"\r\n", "IDD_X", 1, "crlf", "CR LF line ends"},
    {"[String Table]\n1=\"日本語のテキスト\"\n2=\"简体中文\"\n3=\"Русский\"\n", nullptr, 1, "日本語のテキスト",
     "UTF-8 Japanese survives a load"},
    {"\xEF\xBB\xBF[String Table]\n3=\"Русский\"\n", nullptr, 3, "Русский", "UTF-8 with a byte-order mark"},
};

}  // namespace

// Each row gets a new table, so a text from one row cannot answer the next. Every row must give
// kLoaded, even one whose only entry is ignored: the result tells that the file was read, not that
// it held a text.
TEST(StringTableParsing, SmallFilesGiveTheirTexts)
{
    TempFolder folder;
    for (const Lookup& c : kLookups) {
        CStringTable table;
        ASSERT_EQ(table.Load(Path(folder.Write("String.ini", c.file))), CStringTable::kLoaded) << c.why;
        const QString text = c.section ? table.GetDlgString(QString::fromUtf8(c.section), c.id) : table.GetString(c.id);
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.why;
    }
}

// A load that ends in kMissingFile must leave the texts, the loaded state and the file path of the
// earlier load untouched. The three failing calls follow one another, so the checks after them
// cover all three.
TEST(StringTableLoading, MissingFileKeepsTheOldContent)
{
    TempFolder folder;
    CStringTable table;
    EXPECT_FALSE(table.IsLoaded());
    const QString first = Path(folder.Write("a.ini", "[String Table]\n128=\"Kestrone Ver.3.30\"\n"));
    ASSERT_EQ(table.Load(first), CStringTable::kLoaded);
    EXPECT_TRUE(table.IsLoaded());

    EXPECT_EQ(table.Load(Path(folder.File("missing.ini"))), CStringTable::kMissingFile);
    EXPECT_EQ(table.Load(""), CStringTable::kMissingFile);
    EXPECT_EQ(table.Load(Path(folder.path())), CStringTable::kMissingFile) << "a folder is missing";
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_EQ(table.GetString(128), "Kestrone Ver.3.30");
    EXPECT_EQ(table.GetFilePath(), first);

    // A successful load replaces everything.
    ASSERT_EQ(table.Load(Path(folder.Write("b.ini", "[IDD_X]\n0=\"x\"\n"))), CStringTable::kLoaded);
    // The second file has no numbered entries at all, so an empty text for 128 shows that the old
    // entries were dropped and not merged with the new ones.
    EXPECT_EQ(table.GetString(128), "");
    EXPECT_EQ(table.GetDlgString("IDD_X", 0), "x");
}

// kNoMemory behaves unlike kMissingFile: the table loses what it held before and is no longer
// loaded.
TEST(StringTableLoading, FileBeyondEveryBufferLeavesTheTableEmpty)
{
    TempFolder folder;
    CStringTable table;
    ASSERT_EQ(table.Load(Path(folder.Write("a.ini", "[String Table]\n1=\"one\"\n"))), 0);

    // Far too large to be a string file: refused without being read.
    const std::string big = folder.Write("big.ini", "[String Table]\n1=\"one\"\n");
    // truncate lengthens the file to one byte above the limit without the test writing that much
    // data. The file still begins with a valid entry, so a loader that read it would return "one"
    // for key 1.
    ASSERT_EQ(::truncate(big.c_str(), off_t(kestrone::ProfileFile::kMaxFileBytes + 1)), 0);
    EXPECT_EQ(table.Load(Path(big)), CStringTable::kNoMemory);
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_EQ(table.GetString(1), "");

    // A section-name list longer than the largest buffer (each name counts with its
    // terminator, as the system's reader returns the list).
    std::string names;
    // The number keeps the names distinct. The first name has 202 characters and counts as 203
    // with its terminator. The loop stops once the list is within 2 characters of the limit; the
    // String Table section added after it counts 12 + 1 = 13 more, which takes the list at least
    // 11 past the limit.
    for (std::size_t i = 0, listLength = 0; listLength + 2 < CStringTable::kMaxBufferChars; ++i) {
        const std::string name = "S" + std::to_string(i) + std::string(200, 'x');
        names += "[" + name + "]\n";
        listLength += name.size() + 1;
    }
    names += "[String Table]\n1=\"one\"\n";
    EXPECT_EQ(table.Load(Path(folder.Write("names.ini", names))), CStringTable::kNoMemory);
    EXPECT_FALSE(table.IsLoaded());

    // One section too long is skipped; the others load.
    std::string longSection = "[String Table]\n1=\"one\"\n[IDD_BIG]\n";
    // The text before this loop has 33 characters, and the loop runs until the whole reaches the
    // limit plus 100. The lines of IDD_BIG alone are therefore at least 67 characters over the
    // limit, line ends included.
    while (longSection.size() < CStringTable::kMaxBufferChars + 100)
        longSection += "1=\"" + std::string(100, 'y') + "\"\n";
    ASSERT_EQ(table.Load(Path(folder.Write("long.ini", longSection))), CStringTable::kLoaded);
    EXPECT_EQ(table.GetString(1), "one");
    // Every line of the section sets key 1, so an empty answer shows that the section was left out
    // as a whole and not cut at the limit.
    EXPECT_EQ(table.GetDlgString("IDD_BIG", 1), "");
}

// A loaded table keeps a small multiple of its file's size whatever the file holds: short
// entries once took ten times the file, small sections over twenty.
TEST(StringTableLoading, ALoadedTableKeepsASmallMultipleOfItsFile)
{
    TempFolder folder;
    for (const auto& [what, text] : testsupport::FilesOfShortLines(4u << 20)) {
        const std::string path = folder.Write("big.ini", text);
        // Measured after the text has been built and written, and before the table exists, so the
        // difference counts what the table keeps and not the test's own strings.
        const std::size_t before = testsupport::HeapInUse();
        CStringTable table;
        ASSERT_EQ(table.Load(Path(path)), CStringTable::kLoaded) << what;
        const std::size_t kept = testsupport::HeapInUse() - before;
        // For a text of 4 MiB the table may keep less than 24 MiB. The factor in the message is a
        // whole-number division, so 6.9 times the file prints as 6.
        EXPECT_LT(kept, 6 * text.size()) << what << ": " << kept / text.size() << " times the file";
        // The std::string on one side makes this a comparison of texts, not of pointers. The
        // lookups inside show that the memory bound is not met by dropping entries.
        if (what == std::string("short numbered entries")) {
            EXPECT_EQ(table.GetString(0), "x");
            EXPECT_EQ(table.GetString(12345), "x");
        }
        if (what == std::string("small sections of one entry")) {
            EXPECT_EQ(table.GetDlgString("3039", 1), "a");
        }
    }
}
