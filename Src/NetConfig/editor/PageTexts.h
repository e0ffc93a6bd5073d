// Small text helpers the settings pages share.
#pragma once

#include <cstdint>

#include <QString>

class QLineEdit;

namespace editor {

// "%x.%02x" of a version's high and low byte (0x0301 gives "3.01").
QString VersionText(uint16_t version);
// Bytes as upper-case hexadecimal digits, two per byte, no separators.
QString HexDigits(const uint8_t* bytes, int count);
// A byte of the board status in decimal, or `unknown` for 255.
QString StatusByteText(uint8_t value, const QString& unknown);
// Checks a device text typed into `edit` (every character below 0x80); on a fault focuses
// the edit, selects its text, shows message 20009 with the exclamation icon and returns false.
// The text shown for the device's own bytes (`shown`), left untouched, passes: it is not typed
// and is never written.
bool CheckDeviceTextOf(QLineEdit* edit, const QString& message, const QString& shown);
// Shows a device text in an edit, whole: the edit's limit grows to hold a shown text that is
// longer than the limit (escapes take more characters than the bytes they stand for), so an
// untouched text is never cut. Returns the edit's text.
QString ShowInEdit(QLineEdit* edit, const QString& shown);

}  // namespace editor
