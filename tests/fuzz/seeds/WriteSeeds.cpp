// Writes the seed corpora of the fuzz targets: fuzz-seeds <corpus folder>.
//
// A device target's seed is the option bytes of its operation and the answers that a
// simulated device gave when the operation ran against it, recorded through the same
// harness the target runs (the port target's answers are the simulator's mode confirmation
// and its framing of the same replies). Seeds whose run succeeded are named "ok-..." and
// the replay tests require them to succeed again. The text targets get the installed
// English string file and a few files and patterns of their own.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "DeviceSim/SimDevice.h"
#include "DeviceSim/SimPortSession.h"
#include "EngineHarness.h"
#include "FuzzConstants.h"
#include "FuzzInput.h"
#include "LibraryOperations.h"
#include "protocol/NCFLib.h"

namespace fs = std::filesystem;
using fuzz::Datagram;

namespace {

fs::path g_root;

// Creates the target's folder when needed and replaces a file of the same name, so two seeds of
// one target need different names. Binary mode prevents line-end translation, on which the CRLF
// pairs and zero bytes of the text seeds depend.
void Write(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const fs::path folder = g_root / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteSeed(const std::string& target, const std::string& name, bool ok, const std::vector<uint8_t>& bytes)
{
    Write(target, (ok ? "ok-" : "") + name, bytes);
    printf("  %-17s %s%s\n", target.c_str(), ok ? "ok-" : "", name.c_str());
}

// A simulated device that records its answers, one list of datagrams per request.
class Recorder {
public:
    explicit Recorder(const sim::DeviceConfig& config) : m_device(config) {}
    std::vector<Datagram> Answer(const Datagram& request)
    {
        std::vector<Datagram> out;
        for (const sim::Outgoing& o : m_device.Handle(request.data(), request.size()))
            out.push_back(o.datagram);
        // Recorded even when the list is empty: an unanswered request keeps its place, otherwise
        // the later answers would move up and reply to the wrong requests on replay.
        m_answers.push_back(out);
        return out;
    }
    // Gives the device a discovery query without recording the answer in m_answers. SearchSeed
    // writes these datagrams itself as the first answer of the input, and recording them here
    // would put them in twice.
    std::vector<Datagram> Discovery()
    {
        const sim::Bytes query = sim::BuildReply('P', 0, 0, {});  // a "P" request has the same header
        std::vector<Datagram> out;
        for (const sim::Outgoing& o : m_device.Handle(query.data(), query.size()))
            out.push_back(o.datagram);
        return out;
    }
    const std::vector<std::vector<Datagram>>& answers() const { return m_answers; }
    void Append(std::vector<uint8_t>& input) const
    {
        for (const auto& answer : m_answers)
            fuzz::AppendAnswer(input, answer);
    }

private:
    sim::SimDevice m_device;
    std::vector<std::vector<Datagram>> m_answers;
};

using Mutation = std::function<void(sim::DeviceConfig&)>;

// Sets the common values first and applies the mutation last, so a variant can override them,
// including the name and the MAC address.
sim::DeviceConfig Device(const Mutation& mutate = {})
{
    sim::DeviceConfig d;
    d.name = "seed";
    d.address = "127.0.0.10";
    std::copy(fuzz::kDeviceMac, fuzz::kDeviceMac + 6, d.mac);
    d.hardwareVersion = 0x0201;
    d.settings.password = fuzz::kPassword;
    d.settings.location = "Shop floor, till 3";
    d.settings.admin = "Store manager";
    d.restartMs = 0;
    // An empty std::function, such as kWired, must be skipped: calling it would throw
    // std::bad_function_call.
    if (mutate)
        mutate(d);
    return d;
}

const Mutation kWired = {};
const Mutation kWirelessA = [](sim::DeviceConfig& d) {
    d.wireless = true;
    d.settings.wireless.registerSets = 0x1;
    d.settings.wireless.ssid = "shop-floor";
    d.settings.wireless.security = 1;
    d.settings.wireless.wepKeyLength = 5;
};
const Mutation kWirelessB = [](sim::DeviceConfig& d) {
    d.wireless = true;
    d.settings.wireless.registerSets = 0x2;
    d.settings.wireless.ssid = "back-office";
    d.settings.wireless.entryCount = 3;
    d.settings.wireless.entryIndex = 1;
    d.settings.wireless.security = 3;
};
const Mutation kOlderBoard = [](sim::DeviceConfig& d) {
    d.extended = false;
    d.model = "QL-N100";
};
const Mutation kPrinterInfo = [](sim::DeviceConfig& d) {
    d.capabilities = 0x2;
    d.settings.printerInfo.firstBlock = {0x10, 0x20, 0x30, 0x40};
};
const Mutation kBoardStatus = [](sim::DeviceConfig& d) { d.capabilities = 0x4; };
const Mutation kOldStatusQuery = [](sim::DeviceConfig& d) { d.settings.board.statusResult = 0x8000; };
const Mutation kElsewhere = [](sim::DeviceConfig& d) {
    d.capabilities = 0x4;
    d.faults.broadcastOnly = true;
};
const Mutation kForeignFirst = [](sim::DeviceConfig& d) { d.faults.foreignCount = 2; };
const Mutation kShortTcpip = [](sim::DeviceConfig& d) {
    d.faults.onlyFunction = 0x10;
    d.faults.shortLength = 30;
};
// Applies a, then b, so b wins where both set the same field. kBoardStatus with kWirelessA keeps
// capabilities 0x4, because kWirelessA leaves that field alone, while kBoardStatus followed by
// kPrinterInfo would end at 0x2.
Mutation Both(Mutation a, Mutation b)
{
    // Captures copies, since the parameters are gone by the time the returned function runs.
    return [a, b](sim::DeviceConfig& d) {
        if (a)
            a(d);
        if (b)
            b(d);
    };
}

using fuzz::OperationMaker;

// Runs the operation of `options` against the device and returns its result; `answers`
// gets what the device said.
int Record(OperationMaker make, const std::vector<uint8_t>& options, const Mutation& device, Recorder*& out)
{
    // Owns the recorders until the program ends, so the pointer handed out through `out` stays
    // valid after the return and the caller must not delete it. Growth of the vector moves the
    // unique_ptrs, not the recorders they point to.
    static std::vector<std::unique_ptr<Recorder>> keep;
    keep.push_back(std::make_unique<Recorder>(Device(device)));
    Recorder* recorder = keep.back().get();
    fuzz::FuzzInput input(options.data(), options.size());
    const fuzz::Operation op = make(input);
    const int rc = fuzz::RunOnce(
        fuzz::UdpResponder([recorder](const Datagram& request, uint32_t) { return recorder->Answer(request); }),
        op.retries, op.call);
    out = recorder;
    return rc;
}

// Builds the input as the option bytes followed by the recorded answers, the layout the device
// targets read. For reply_acceptance a positive result counts as success too, since that target
// reports rc > 0 as reached where the others compare with NCF_OK.
void LibrarySeed(const std::string& target, const std::string& name, OperationMaker make,
                 const std::vector<uint8_t>& options, const Mutation& device)
{
    Recorder* recorder = nullptr;
    const int rc = Record(make, options, device, recorder);
    std::vector<uint8_t> input = options;
    recorder->Append(input);
    WriteSeed(target, name, rc == NCF_OK || (target == "reply_acceptance" && rc > 0), input);
}

// The port target: the same replies as over UDP, each after a confirmed mode switch and
// inside the simulator's port frame.
void PortSeed(const std::string& name, bool handler, int operation, const Mutation& device)
{
    // Indexed by operation, in step with kUdpOption: operation 2 runs StatusOperation with option
    // 2, as the board seeds do, and operation 3 reads the location with option 0. Callers must
    // pass 0 to 3.
    static const OperationMaker kUdpTwin[] = {fuzz::NicInfoOperation, fuzz::SettingsReadOperation,
                                              fuzz::StatusOperation, fuzz::IdentityTextOperation};
    static const uint8_t kUdpOption[] = {0, 0, 2, 0};
    Recorder* recorder = nullptr;
    // The operation runs over UDP here, and that result decides the prefix of the port seed.
    const int rc = Record(kUdpTwin[operation], {kUdpOption[operation], 1}, device, recorder);
    std::vector<uint8_t> input = {uint8_t(handler ? 1 : 0), uint8_t(operation), 1};
    const Datagram confirm(std::begin(sim::kModeConfirmed), std::end(sim::kModeConfirmed));
    for (const auto& answer : recorder->answers()) {
        // One recorded answer becomes two in the input, so a run of three requests gives six:
        // confirmation, framed reply, and so on in turn. An empty recorded answer still yields its
        // pair, with the second one empty.
        fuzz::AppendAnswer(input, {confirm});
        std::vector<Datagram> framed;
        for (const Datagram& d : answer)
            framed.push_back(sim::FramedDatagram(d));
        fuzz::AppendAnswer(input, framed);
    }
    WriteSeed("port_frames", name, rc == NCF_OK, input);
}

// Writes the discovery answer first and the follow-up answers behind it, because the target takes
// the first answer as the arrivals on the search socket and scripts the rest. The seed counts as
// ok when the search stored at least one printer.
void SearchSeed(const std::string& name, const Mutation& device)
{
    Recorder recorder(Device(device));
    const std::vector<Datagram> arrivals = recorder.Discovery();
    int stored = 0;
    (void)fuzz::EngineHarness::Instance().Search(
        0, fuzz::kFillings[0], arrivals, [&](const Datagram& request) { return recorder.Answer(request); }, stored);
    std::vector<uint8_t> input;
    fuzz::AppendAnswer(input, arrivals);
    recorder.Append(input);
    WriteSeed("search_answer", name, stored > 0, input);
}

// The leading option byte is inverted: 0 stands for reachable and 1 for not reachable. The harness
// answers its preparatory query from a responder of its own, so the recorder holds the answers to
// the second query alone.
void ModelInfoSeed(const std::string& name, bool reachable, const Mutation& device)
{
    Recorder recorder(Device(device));
    bool ok = false;
    (void)fuzz::EngineHarness::Instance().QueryModelInfo(
        reachable, fuzz::kFillings[0], [&](const Datagram& request) { return recorder.Answer(request); }, ok);
    std::vector<uint8_t> input = {uint8_t(reachable ? 0 : 1)};
    recorder.Append(input);
    WriteSeed("model_info", name, ok, input);
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Returns an empty vector if the file cannot be opened. The stream buffer iterators copy the bytes
// unformatted, white space included.
std::vector<uint8_t> FileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// UTF-16 little-endian with its byte-order mark, for ASCII text.
std::vector<uint8_t> Utf16Le(const std::string& ascii)
{
    // 'A' becomes 0x41 0x00. The high byte is fixed at 0, so UTF-8 text beyond ASCII would not be
    // decoded.
    std::vector<uint8_t> out = {0xFF, 0xFE};
    for (char c : ascii) {
        out.push_back(uint8_t(c));
        out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// string_format options: argument kinds, four 8-byte integers, the text, then the pattern.
std::vector<uint8_t> FormatSeed(uint8_t kinds, std::vector<int64_t> integers, const std::string& text,
                                const std::string& pattern)
{
    // The kinds byte holds two bits per argument from the low end, 1 for an integer and 2 for
    // text, and the target stops at the first 0. So 0x05 is two integers, 0x06 is text and then an
    // integer, and 0x59 is integer, text, integer, integer.
    std::vector<uint8_t> input = {kinds};
    // The target reads four integers whatever the kinds say; a shorter list would shift the text
    // and the pattern. Missing ones become 0.
    integers.resize(4);
    // Most significant byte first, matching the target's shift by 8 per byte: 255 is written as
    // seven 0x00 and one 0xFF, -1 as eight 0xFF.
    for (int64_t v : integers)
        for (int b = 7; b >= 0; --b)
            input.push_back(uint8_t(uint64_t(v) >> (8 * b)));
    // One length byte, so the text may hold at most 255 bytes; with a longer one the count would
    // wrap and the rest be read as pattern.
    input.push_back(uint8_t(text.size()));
    return Cat(Cat(input, Bytes(text)), Bytes(pattern));
}

// The doubled backslashes reach the file as the characters of an escape sequence, while a single
// \n ends a line. Key 20035 occurs twice, and the line starting with = gives number 0 in the
// target's strtol; both numbers are in its fixed set of lookups.
const char kEdgeCases[] = "; lines the string table reads in its own way\n"
                          "[string table]\n"
                          "20035=\"Quoted \"\"inner\"\" text\"\n"
                          "20035=\"second one is ignored\"\n"
                          "  +10700 = \"COM%d\"\n"
                          "=\"key zero\"\n"
                          "10400=no quote here\n"
                          "10401=\"Escapes:\\r\\n\\t and \\\\n\" tail\n"
                          "[IDD_ABOUTBOX]\n"
                          "0=\"About\"\n"
                          "[idd_aboutbox]\n"
                          "1000=\"same section, other case\"\n";

const char kSettingsFile[] = "[Settings]\r\n"
                             "Language=2\r\n"
                             "Timeout = 6\r\n"
                             "SearchPath=7\r\n"
                             "; a comment\r\n"
                             "\r\n"
                             "[IPSearch]\r\n"
                             "Count=1\r\n"
                             "Address0=\"198.18.1.0\"\r\n"
                             "Mask0='255.255.255.0'\r\n"
                             "[settings]\r\n"
                             "Extra=continues the first section\r\n";

}  // namespace

int main(int argc, char** argv)
{
    // Checked before anything is removed: without exactly one argument the program ends with code
    // 2 and touches no folder.
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz-seeds <corpus folder>\n");
        return 2;
    }
    g_root = argv[1];
    // Removes the folders of the listed targets with whatever they hold, including inputs added by
    // other means, and leaves the rest of the corpus folder alone. A target missing from this list
    // would keep seeds of earlier runs, such as one that has since gained or lost its ok- prefix.
    for (const char* target :
         {"reply_acceptance", "nic_info", "settings_read", "settings_write", "status_queries", "identity_texts",
          "port_frames", "search_answer", "model_info", "string_file", "string_format", "profile_file"})
        fs::remove_all(g_root / target);
    printf("fuzz-seeds: writing into %s\n", g_root.c_str());

    LibrarySeed("reply_acceptance", "nic-query", fuzz::AcceptanceOperation, {0, 0, 0, 1}, kWired);
    // The third byte packs a low bit and a number from bit 1 upwards: 1 | (3 << 1) is 7, the next
    // seed's 1 | (2 << 1) is 5, and lock-state's 1 | (1 << 1) is 3.
    LibrarySeed("reply_acceptance", "nic-by-mac-at-54", fuzz::AcceptanceOperation, {3, 0, 1 | (3 << 1), 1}, kWired);
    LibrarySeed("reply_acceptance", "tcpip-mac-at-15", fuzz::AcceptanceOperation, {3, 1, 1 | (2 << 1), 1}, kWired);
    LibrarySeed("reply_acceptance", "foreign-first", fuzz::AcceptanceOperation, {0, 0, 0, 1}, kForeignFirst);
    LibrarySeed("reply_acceptance", "lock-state", fuzz::AcceptanceOperation, {0, 3, 1 | (1 << 1), 1}, kWired);
    LibrarySeed("reply_acceptance", "unanswered", fuzz::AcceptanceOperation, {0, 2, 0, 2}, kWired);

    LibrarySeed("nic_info", "wired", fuzz::NicInfoOperation, {0, 1}, kWired);
    LibrarySeed("nic_info", "wired-by-mac", fuzz::NicInfoOperation, {1, 1}, kWired);
    LibrarySeed("nic_info", "wireless", fuzz::NicInfoOperation, {0, 1}, kWirelessA);
    LibrarySeed("nic_info", "older-board", fuzz::NicInfoOperation, {0, 1}, kOlderBoard);
    LibrarySeed("nic_info", "foreign-first-by-mac", fuzz::NicInfoOperation, {1, 1}, kForeignFirst);

    LibrarySeed("settings_read", "wired", fuzz::SettingsReadOperation, {0, 1}, kWired);
    LibrarySeed("settings_read", "set-a", fuzz::SettingsReadOperation, {0, 1}, kWirelessA);
    LibrarySeed("settings_read", "set-b", fuzz::SettingsReadOperation, {0, 1}, kWirelessB);
    LibrarySeed("settings_read", "set-b-by-mac", fuzz::SettingsReadOperation, {1, 1}, kWirelessB);
    LibrarySeed("settings_read", "set-a-wireless-only", fuzz::SettingsReadOperation, {2, 1}, kWirelessA);
    LibrarySeed("settings_read", "short-tcpip", fuzz::SettingsReadOperation, {0, 1}, kShortTcpip);

    LibrarySeed("settings_write", "wired", fuzz::SettingsWriteOperation, {4, 0, 5, 0, 1}, kWired);
    LibrarySeed("settings_write", "set-a-wep", fuzz::SettingsWriteOperation, {0, 1, 5, 1, 1}, kWirelessA);
    LibrarySeed("settings_write", "set-a-wep128-by-mac", fuzz::SettingsWriteOperation, {1, 2, 3, 0, 1}, kWirelessA);
    LibrarySeed("settings_write", "set-b-psk", fuzz::SettingsWriteOperation, {8, 3, 10, 0, 1}, kWirelessB);
    LibrarySeed("settings_write", "set-b-open", fuzz::SettingsWriteOperation, {8 | 2, 0, 0, 1, 1}, kWirelessB);

    LibrarySeed("status_queries", "link", fuzz::StatusOperation, {0, 1}, kWirelessA);
    LibrarySeed("status_queries", "link-by-mac", fuzz::StatusOperation, {1, 1}, kWirelessB);
    LibrarySeed("status_queries", "board", fuzz::StatusOperation, {2, 1}, kWired);
    LibrarySeed("status_queries", "board-older-query", fuzz::StatusOperation, {2, 1}, kOldStatusQuery);

    LibrarySeed("identity_texts", "read-location", fuzz::IdentityTextOperation, {0, 1}, kWired);
    LibrarySeed("identity_texts", "read-admin", fuzz::IdentityTextOperation, {1, 1}, kWired);
    LibrarySeed("identity_texts", "write-location", fuzz::IdentityTextOperation, {2, 1}, kWired);
    LibrarySeed("identity_texts", "write-model-name", fuzz::IdentityTextOperation, {3, 1}, kWired);

    PortSeed("nic-on-line", false, 0, kWired);
    PortSeed("settings-set-a-on-line", false, 1, kWirelessA);
    PortSeed("settings-set-b-on-line", false, 1, kWirelessB);
    PortSeed("board-on-line", false, 2, kWired);
    PortSeed("location-on-line", false, 3, kWired);
    PortSeed("nic-through-handler", true, 0, kWired);
    PortSeed("settings-through-handler", true, 1, kWirelessA);
    PortSeed("board-older-query-through-handler", true, 2, kOldStatusQuery);

    SearchSeed("board-status", kBoardStatus);
    SearchSeed("printer-info", kPrinterInfo);
    SearchSeed("older-board", kOlderBoard);
    SearchSeed("wireless-board", Both(kBoardStatus, kWirelessA));
    SearchSeed("elsewhere", kElsewhere);
    SearchSeed("board-older-query", Both(kBoardStatus, kOldStatusQuery));

    ModelInfoSeed("reachable", true, kPrinterInfo);
    ModelInfoSeed("elsewhere", false, kPrinterInfo);
    ModelInfoSeed("model-text-only", true, [](sim::DeviceConfig& d) { d.capabilities = 0x2; });

    const std::vector<uint8_t> english = FileBytes(fs::path(KESTRONE_SOURCE_RESOURCES) / "EN" / "String.ini");
    // The text seeds get their ok flag by hand, as no target code runs on them here; the replay
    // tests then hold them to it.
    WriteSeed("string_file", "english.ini", true, english);
    WriteSeed("string_file", "edge-cases.ini", true, Bytes(kEdgeCases));
    WriteSeed("string_file", "edge-cases-utf16.ini", true, Utf16Le(kEdgeCases));

    WriteSeed("string_format", "port-name", true, FormatSeed(0x01, {3}, "", "COM%d"));
    WriteSeed("string_format", "range", true, FormatSeed(0x05, {1, 255}, "", "from %d to %d"));
    // Kinds 0x55 is four integers, which the four %d use up; the closing %s is left without an
    // argument.
    WriteSeed("string_format", "address-and-network", true,
              FormatSeed(0x55, {198, 18, 1, 7}, "", "%d.%d.%d.%d belongs to the network %s."));
    // Text takes the first place, so 42 stands in the second: an integer's index is its argument
    // position, and the leading 0 fills the place the text occupies.
    WriteSeed("string_format", "text-first", true, FormatSeed(0x06, {0, 42}, "shop-floor", "%-12.4s|%+05d|%#x"));
    // Integer 7 is passed over, because position 1 is text. Marked false, so the replay does not
    // demand success.
    WriteSeed("string_format", "hostile", false,
              FormatSeed(0x59, {-1, 7, 9, 11}, "text", "%n%p%*d%1$d%999d%.257s%hhd%lld%I64x%%%ls%5"));

    WriteSeed("profile_file", "settings", true, Cat({1, 0, 64}, Bytes(kSettingsFile)));
    WriteSeed("profile_file", "settings-utf16", true, Cat({0x83, 1, 8}, Utf16Le(kSettingsFile)));
    WriteSeed("profile_file", "new-section", true, Cat({0, 2, 200}, Bytes(kSettingsFile)));
    WriteSeed("profile_file", "string-file", true, Cat({3, 3, 16}, english));
    return 0;
}
