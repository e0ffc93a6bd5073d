// The profile-file reader and writer: how lines, sections and keys are read, how a key is
// written in place, and that a save replaces the file whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "GeneratedText.h"
#include "HeapInUse.h"
#include "TempFolder.h"
#include "platform/ProfileFile.h"

using kestrone::ProfileFile;
using testsupport::HeapInUse;
using testsupport::TempFolder;
using Lines = std::vector<std::string>;

namespace {

ProfileFile Parsed(std::string_view text)
{
    ProfileFile file;
    file.Parse(text);
    return file;
}

// Lists every entry, folders and leftover temporary files included. The order is unspecified, so
// compare the names only where a single one is expected, or else just their count.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

TEST(ProfileFileRead, SectionsLinesCommentsAndDuplicates)
{
    const ProfileFile file = Parsed("orphan=before any section\n"
                                    "[First]\r\n"
                                    "  a = 1  \r\n"
                                    "; a comment\r\n"
                                    "\r\n"
                                    "no equals sign\r\n"
                                    "[ Second ]\n"
                                    "x=\"quoted\"\n"
                                    "[first]\n"
                                    "a=2\n"
                                    "b=3\n"
                                    "[broken\n");

    // A repeated section is listed once, under its first spelling, and the line before any header
    // makes no section of its own.
    EXPECT_EQ(file.SectionNames(), (Lines{"First", "Second"}));
    // Trimmed lines; comments and blank lines skipped; lines without "=" kept; the repeated
    // section continues the first; a header without "]" is an ordinary line.
    EXPECT_EQ(file.SectionLines("FIRST"), (Lines{"a = 1", "no equals sign", "a=2", "b=3", "[broken"}));
    EXPECT_EQ(file.SectionLines("second"), (Lines{"x=\"quoted\""}));
    EXPECT_TRUE(file.SectionLines("Third").empty());

    // Names match in any case, and the lookup takes the first hit in file order: "a = 1" comes
    // before the "a=2" of the repeated section.
    EXPECT_EQ(file.FindValue("first", "A"), "1") << "first key wins, value trimmed";
    EXPECT_EQ(file.FindValue("First", "b"), "3") << "keys of the repeated section are found";
    EXPECT_EQ(file.FindValue("Second", "x"), "\"quoted\"") << "the raw value keeps its quotes";
    EXPECT_FALSE(file.FindValue("First", "no equals sign")) << "a line without = is no key";
    EXPECT_FALSE(file.FindValue("First", "orphan"));
    EXPECT_FALSE(file.FindValue("Nowhere", "a"));
}

TEST(ProfileFileRead, TextEncodings)
{
    const std::string utf8 = "[View]\nName=日本語 简体中文 Русский\n";
    EXPECT_EQ(Parsed(utf8).FindValue("View", "Name"), "日本語 简体中文 Русский");
    // If the three bytes of the mark were kept, the first line would not begin with "[" and the
    // section would be lost.
    EXPECT_EQ(Parsed("\xEF\xBB\xBF" + utf8).SectionNames(), (Lines{"View"})) << "BOM skipped";

    // The same text in UTF-16 LE with its mark, as files saved by other editors come.
    std::string utf16 = "\xFF\xFE";
    // Each ASCII character becomes its own byte followed by a zero byte, so "V" is 56 00. The zero
    // is added as a character because a string literal would end there.
    for (char c : std::string("[View]\r\nK=")) {
        utf16 += c;
        utf16 += '\0';
    }
    // Low byte first, so 0x672C is stored as 2C 67. The value is expected back as UTF-8.
    utf16 += "\x2C\x67";  // U+672C
    EXPECT_EQ(Parsed(utf16).FindValue("View", "K"), "本");
}

TEST(ProfileFileRead, LoadStatuses)
{
    TempFolder folder;
    // The same object goes through all the failing loads, so the last step also shows that a
    // failed load does not spoil the next one.
    ProfileFile file;
    EXPECT_EQ(file.Load(folder.File("none.ini")), ProfileFile::LoadStatus::Missing);
    EXPECT_EQ(file.Load(folder.path()), ProfileFile::LoadStatus::Missing) << "a folder is no file";
    EXPECT_EQ(file.Load(""), ProfileFile::LoadStatus::Missing);

    const std::string big = folder.File("big.ini");
    // truncate extends the empty file to one byte over the limit without writing that much data.
    ASSERT_EQ(::truncate(folder.Write("big.ini", "").c_str(), off_t(ProfileFile::kMaxFileBytes + 1)), 0);
    EXPECT_EQ(file.Load(big), ProfileFile::LoadStatus::TooLarge);

    EXPECT_EQ(file.Load(folder.Write("ok.ini", "[S]\nk=v\n")), ProfileFile::LoadStatus::Loaded);
    EXPECT_EQ(file.FindValue("S", "k"), "v");
}

TEST(ProfileFileRead, StringAndIntegerReaders)
{
    TempFolder folder;
    const std::string path =
        folder.Write("s.ini", "[T]\nquoted=\"true\"\nsingle='x'\nhalf=\"open\nlong=abcdef\nkana=日本\n"
                              "n1=42\nn2=  -7\nn3=+5x\nn4=abc\nn5=\nn6=99999999999\nn7=-99999999999\n");
    using kestrone::ReadProfileInt;
    using kestrone::ReadProfileString;

    struct StringCase {
        const char* key;
        const char* def;
        // Counts characters and includes room for a terminator: 4 leaves "abc" of "abcdef", and 2
        // leaves one character of the Japanese value although that takes three bytes in UTF-8.
        std::size_t capacity;
        std::string expected;
        const char* why;
    };
    const StringCase strings[] = {
        {"quoted", "", 260, "true", "matching double quotes are removed"},
        {"single", "", 260, "x", "matching single quotes are removed"},
        {"half", "", 260, "\"open", "a lone quote stays"},
        {"long", "", 4, "abc", "cut to capacity - 1"},
        {"kana", "", 2, "日", "cut by characters, never inside one"},
        {"none", "dflt", 260, "dflt", "missing key gives the default"},
        {"none", "default", 4, "def", "the default is cut too"},
    };
    for (const auto& c : strings)
        EXPECT_EQ(ReadProfileString(path, "t", c.key, c.def, c.capacity), c.expected) << c.why;
    EXPECT_EQ(ReadProfileString(folder.File("none.ini"), "T", "quoted", "d", 260), "d");

    struct IntCase {
        const char* key;
        int expected;
        const char* why;
    };
    // Text without digits and an empty value differ: "abc" gives 0, while nothing after the equals
    // sign gives the default 99. No key holds 99, so that result can only be the default.
    const IntCase ints[] = {
        {"n1", 42, "plain number"},
        {"n2", -7, "leading blanks and a sign"},
        {"n3", 5, "stops at the first non-digit"},
        {"n4", 0, "no digits give 0"},
        {"n5", 99, "an empty value gives the default"},
        {"n6", INT_MAX, "too large is clamped"},
        {"n7", INT_MIN, "too small is clamped"},
        {"none", 99, "missing key gives the default"},
    };
    for (const auto& c : ints)
        EXPECT_EQ(ReadProfileInt(path, "T", c.key, 99), c.expected) << c.why;
    EXPECT_EQ(ReadProfileInt(folder.File("none.ini"), "T", "n1", 6), 6);
}

TEST(ProfileFileWrite, KeysWrittenInPlaceKeepTheRestOfTheFile)
{
    struct Case {
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
        const char* why;
    };
    // The whole text is compared, so a change to any other line shows. Asking for LANG in "view"
    // rewrites the value of the existing Lang line and neither adds a key nor changes the
    // spelling. A new key goes after the last line with content, so the blank line still separates
    // the two sections. In the repeated section case, m must be changed where it stands and not
    // added under the first [A].
    const Case cases[] = {
        {"; settings\n[View]\nLang=0409\n\n[COM]\nPort=1\n", "view", "LANG", "0411",
         "; settings\n[View]\nLang=0411\n\n[COM]\nPort=1\n", "replaced in place, key spelling kept"},
        {"[View]\nLang=0409\n\n[COM]\nPort=1\n", "View", "Other", "x", "[View]\nLang=0409\nOther=x\n\n[COM]\nPort=1\n",
         "added before the blank separator"},
        {"[View]\nLang=0409\n", "PATH", "SearchPaths", "7", "[View]\nLang=0409\n[PATH]\nSearchPaths=7\n",
         "new section at the end"},
        {"[A]\r\nk=1\r\n", "A", "k", "2", "[A]\r\nk=2\r\n", "CR LF line ends kept"},
        {"[A]\nk=1\n[a]\nm=1\n", "A", "m", "2", "[A]\nk=1\n[a]\nm=2\n", "key found in the repeated section"},
        {"", "A", "k", "日本語", "[A]\nk=日本語\n", "UTF-8 text"},
    };
    for (const auto& c : cases) {
        ProfileFile file = Parsed(c.before);
        EXPECT_TRUE(file.SetValue(c.section, c.key, c.value)) << c.why;
        EXPECT_EQ(file.Serialize(), c.after) << c.why;
    }
}

TEST(ProfileFileWrite, NamesThatWouldBreakTheFileAreRefused)
{
    // Each refused text would read back as something else. The value with a line break would add a
    // section header, "k=x" with value 1 would become key k with value "x=1", and ";k" would turn
    // the line into a comment.
    ProfileFile file = Parsed("[A]\nk=1\n");
    const std::string before = file.Serialize();
    EXPECT_FALSE(file.SetValue("A", "k", "1\n[Injected]"));
    EXPECT_FALSE(file.SetValue("A", "k=x", "1"));
    EXPECT_FALSE(file.SetValue("A", "", "1"));
    EXPECT_FALSE(file.SetValue("A", "[k", "1"));
    EXPECT_FALSE(file.SetValue("A", ";k", "1"));
    EXPECT_FALSE(file.SetValue("A]", "k", "1"));
    EXPECT_FALSE(file.SetValue("", "k", "1"));
    // A refused call must leave the text byte for byte as it was, not half changed.
    EXPECT_EQ(file.Serialize(), before);
}

TEST(ProfileFileWrite, Utf16FileStaysUtf16)
{
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("[A]\r\nk=1\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    ProfileFile file = Parsed(utf16);
    ASSERT_TRUE(file.SetValue("A", "k", "2"));
    // The mark, the two-byte characters and the CR LF ends must all survive, and the new value,
    // given as plain "2", has to be written as 32 00.
    std::string expected = "\xFF\xFE";
    for (char c : std::string("[A]\r\nk=2\r\n")) {
        expected += c;
        expected += '\0';
    }
    EXPECT_EQ(file.Serialize(), expected);
}

TEST(ProfileFileWrite, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    TempFolder folder;
    const std::string path = folder.File("KestroneCfg.ini");
    ASSERT_TRUE(kestrone::WriteProfileString(path, "View", "Lang", "0409")) << "creates the file";
    ASSERT_TRUE(kestrone::WriteProfileString(path, "UDP_IP", "Enable", "false"));
    ASSERT_TRUE(kestrone::WriteProfileString(path, "View", "Lang", "040C"));
    // Three separate calls built this file: each one has to read back what the earlier ones wrote,
    // and the third replaces the first value in place.
    EXPECT_EQ(TempFolder::Read(path), "[View]\nLang=040C\n[UDP_IP]\nEnable=false\n");
    EXPECT_EQ(FilesIn(folder.path()), (Lines{"KestroneCfg.ini"}));

    // Mode of an existing file is kept.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    // Since a save puts a new file in place of the old one, the mode has to be carried over;
    // otherwise a file closed to others could become readable again.
    ASSERT_TRUE(kestrone::WriteProfileString(path, "View", "Lang", "0411"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A symbolic link stays a link; its target gets the new content.
    const std::string link = folder.File("link.ini");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    // Renaming a new file onto this path would replace the link itself, so the save has to work on
    // the target.
    ASSERT_TRUE(kestrone::WriteProfileString(link, "View", "Lang", "0419"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(kestrone::ReadProfileString(path, "View", "Lang", "", 256), "0419");

    // A folder that does not exist: nothing is written anywhere.
    EXPECT_FALSE(kestrone::WriteProfileString(folder.File("no/such.ini"), "A", "k", "v"));
    // A folder in place of the file is not replaced.
    std::filesystem::create_directory(folder.File("dir.ini"));
    EXPECT_FALSE(kestrone::WriteProfileString(folder.File("dir.ini"), "A", "k", "v"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("dir.ini")));
    // The three entries are the ini file, the link and the folder, so the two refused writes left
    // no temporary file behind.
    EXPECT_EQ(FilesIn(folder.path()).size(), 3u);
}

// What a loaded file keeps is bounded by a small multiple of its size whatever its lines
// are: a file of nothing but "[]" lines once took over fifty times its size.
TEST(ProfileFileMemory, ALoadedFileKeepsASmallMultipleOfItsSize)
{
    TempFolder folder;
    for (const auto& [what, text] : testsupport::FilesOfShortLines(4u << 20)) {
        const std::string path = folder.Write("big.ini", text);
        // Taken after the text and the path exist, so the difference below belongs to the profile
        // object and what it keeps.
        const std::size_t before = HeapInUse();
        ProfileFile file;
        ASSERT_EQ(file.Load(path), ProfileFile::LoadStatus::Loaded) << what;
        // Read while the object is still alive. The subtraction is unsigned: if the heap had
        // shrunk, the result would wrap to a huge number and fail the upper bound.
        const std::size_t kept = HeapInUse() - before;
        EXPECT_LT(kept, 6 * text.size()) << what << ": " << kept / text.size() << " times the file";
        // Without a lower bound, a heap counter that always gave the same number would yield 0 and
        // pass the check above.
        EXPECT_GT(kept, text.size() / 2) << what << ": the heap is measured";
    }
}
