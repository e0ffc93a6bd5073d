/*
 * Renders a finished DoctorReport to a stream, as text for people or as one JSON document, without
 * changing it. The text form walks the findings alone. The JSON form builds from the inside out,
 * facts and addresses before the items that hold them, and writes once at the end. Its free texts
 * go through Quote, which picks the escaping by whether the bytes are valid UTF-8.
 */
#include "Cli/CliDoctorReport.h"

#include <iostream>

#include <QString>

#include "Cli/JsonWriter.h"
#include "platform/TerminalText.h"

namespace cli {

using kestrone::diagnose::Ipv4Text;

namespace {

// The program's own texts hold names read from the system: UTF-8 as such, other bytes as
// JsonQuote gives them.
std::string Quote(const std::string& text)
{
    // Decoding replaces invalid bytes with U+FFFD, so such a text does not survive the round trip.
    // A lone byte FF comes back as EF BF BD, differs, and goes to JsonQuote with its original
    // bytes.
    const QString unicode = QString::fromUtf8(text);
    return unicode.toStdString() == text ? JsonQuoteText(unicode) : JsonQuote(text);
}

// The size test places the commas: before the first element `json` is just "[", length 1. An empty
// list gives "[]".
std::string QuotedList(const std::vector<std::string>& texts)
{
    std::string json = "[";
    for (const std::string& text : texts)
        json += (json.size() > 1 ? "," : "") + Quote(text);
    return json + "]";
}

}  // namespace

void PrintDoctorText(const DoctorReport& report, std::ostream& out)
{
    // The commands are already quoted for the shell, in printable ASCII: escaping them again
    // would change what they do when pasted.
    for (const auto& f : report.findings)
        out << f.check << ": " << platform::TerminalText(f.cause)
            << (f.show.empty() ? "" : " (" + f.show + " shows it)") << "; "
            << (f.fix.empty() ? std::string("no command can mend this from here") : "fix: " + f.fix) << '\n';
    if (report.findings.empty())
        out << "no problem found: interfaces, broadcast routes, firewall, reverse-path filtering and UDP port 3289 "
               "are as the search needs them\n";
}

void PrintDoctorJson(const DoctorReport& report, std::ostream& out)
{
    std::vector<JsonObject> findings;
    for (const auto& f : report.findings) {
        JsonObject facts;
        // Raw takes finished JSON; Quote has already put the quotes and escapes in.
        for (const auto& [name, value] : f.facts)
            facts.Raw(name, Quote(value));
        JsonObject item;
        item.Add("check", f.check).Raw("subject", Quote(f.subject)).Raw("cause", Quote(f.cause));
        item.Raw("fix", Quote(f.fix)).Raw("show", Quote(f.show)).Add("facts", facts);
        findings.push_back(std::move(item));
    }
    std::vector<JsonObject> interfaces;
    for (const auto& i : report.interfaces) {
        std::vector<JsonObject> addresses;
        for (const auto& a : i.addresses) {
            JsonObject address;
            address.Add("address", Ipv4Text(a.address)).Add("prefix", int64_t(a.prefix));
            // Zero stands for no broadcast address: the key is then left out instead of showing
            // 0.0.0.0.
            if (a.broadcast)
                address.Add("broadcast", Ipv4Text(a.broadcast));
            addresses.push_back(std::move(address));
        }
        JsonObject item;
        item.Raw("name", Quote(i.name)).Add("index", int64_t(i.index)).Add("up", i.up).Add("running", i.running);
        // Here "broadcast" is the interface's flag; inside an entry of "addresses" the same key
        // holds an address.
        item.Add("loopback", i.loopback).Add("broadcast", i.broadcasts).Raw("addresses", JsonArray(addresses));
        interfaces.push_back(std::move(item));
    }
    JsonObject document;
    document.Raw("findings", JsonArray(findings)).Raw("interfaces", JsonArray(interfaces));
    document.Raw("firewall", Quote(report.firewall)).Raw("unread", QuotedList(report.unread));
    out << document.Text() << '\n';
}

}  // namespace cli
