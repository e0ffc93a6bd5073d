// The device list's header sort: how two rows compare in one column.
//
// Column 0 (address): both texts through the classic dotted-decimal parser; a text that is no
// address (the marked-address text) becomes 255.255.255.255, so marked rows sort after every
// address when ascending. The four octets decide in dotted order.
// Column 2 (status): both texts as decimal integers; a text without leading digits is 0.
// Columns 1 and 3 (MAC, model): exact, case-sensitive comparison of the characters.
//
// Results are negative, 0 or positive; with `ascending` false the sign is turned round.
#pragma once

#include <QString>

namespace listsorting {

constexpr int kAddressColumn = 0;
constexpr int kStatusColumn = 2;

int CompareAddressTexts(const QString& a, const QString& b);
int CompareStatusTexts(const QString& a, const QString& b);
int CompareCells(int column, const QString& a, const QString& b, bool ascending);

// The address as the classic parser reads it, as four octets in dotted order packed
// big-endian (0xFFFFFFFF for a text that is no address).
uint32_t ParseAddressText(const QString& text);
// Leading blanks, an optional sign and decimal digits, as the C library's atoi reads them
// (held to the int range instead of overflowing).
int ParseStatusText(const QString& text);

}  // namespace listsorting
