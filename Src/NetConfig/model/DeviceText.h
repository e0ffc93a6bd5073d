// The one rule by which a text read from a device (SSID, location, administrator name, model
// names, board name) becomes characters, wherever it is shown or written out: the window's
// list and pages, the export files and the command line's JSON.
//
// - The device's bytes are kept as they came.
// - They stand for characters as UTF-8 when the whole text is valid UTF-8, else byte by byte as
//   Latin-1 (each byte the character of its value), so every byte string has one reading and
//   no byte is lost to a replacement character.
// - Shown to a person, a control character (U+0000-001F, U+007F-009F), a line or paragraph
//   separator (U+2028, U+2029) or a bidirectional control (U+061C, U+200E, U+200F,
//   U+202A-202E, U+2066-2069) is written as an escape, so it is seen and never obeyed:
//   \xhh below U+0100, \uhhhh above, lower-case hexadecimal digits, as the terminal writes a
//   byte. A backslash stays single: the sheet's edits show this text, and what a person edits
//   there is written as typed.
// - A text that is shown in an edit and left untouched is the device's own bytes: comparing
//   the edit's text with the shown text tells a change, and an untouched text is written back
//   as those bytes (CDeviceText).
//
// The terminal keeps its own, byte-exact escaping (every byte at or above 0x80 as \xhh).
//
// Thread contract: none; plain functions and a value type.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QString>

namespace kestrone {

// The characters the bytes stand for: UTF-8 when all of them are valid UTF-8, else Latin-1.
QString DecodeDeviceText(std::string_view bytes);
// DecodeDeviceText with control, separator and bidirectional characters escaped visibly.
QString ShowDeviceText(std::string_view bytes);
// A text that is already characters, escaped visibly in the same way.
QString ShowVisibly(const QString& text);
// The text of a fixed-size record field: up to its first zero byte, never past the field.
std::string FieldBytes(const char* field, size_t size);

// A device text as a page holds it: the device's bytes and the text shown for them.
class CDeviceText {
public:
    CDeviceText() = default;
    explicit CDeviceText(std::string bytes);

    const std::string& Bytes() const { return m_bytes; }
    const QString& Shown() const { return m_shown; }
    // The edit still holds the text shown for the device's bytes.
    bool Untouched(const QString& edited) const { return edited == m_shown; }
    // The bytes to write for an edit's text: the device's own while it is untouched, else the
    // typed text in the locale's character set (typed device texts are checked to stay below
    // 0x80, so they are ASCII).
    QByteArray BytesFor(const QString& edited) const;

private:
    std::string m_bytes;
    QString m_shown;
};

}  // namespace kestrone
