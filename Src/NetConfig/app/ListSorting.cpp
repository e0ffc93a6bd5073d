/*
 * Orders two cell texts of the device list. CompareCells picks the rule by column: address and
 * status texts are parsed to integers on each call, other columns compare as text. Nothing is kept
 * between calls.
 */
#include "app/ListSorting.h"

#include <arpa/inet.h>

#include <climits>

namespace listsorting {

uint32_t ParseAddressText(const QString& text)
{
    // inet_addr is the classic parser: it also takes the short and octal forms, and answers
    // INADDR_NONE (255.255.255.255) for anything else.
    const in_addr_t address = inet_addr(text.toLatin1().constData());
    return ntohl(address);
}

int ParseStatusText(const QString& text)
{
    int i = 0;
    const int length = int(text.size());
    while (i < length && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < length && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Checked after each digit, so the long long cannot overflow however long the text is.
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return int(negative ? -value : value);
}

int CompareAddressTexts(const QString& a, const QString& b)
{
    const uint32_t x = ParseAddressText(a);
    const uint32_t y = ParseAddressText(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareStatusTexts(const QString& a, const QString& b)
{
    const int x = ParseStatusText(a);
    const int y = ParseStatusText(b);
    // Compared rather than subtracted, as a difference of two extreme values would overflow int.
    return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareCells(int column, const QString& a, const QString& b, bool ascending)
{
    int order;
    if (column == kAddressColumn)
        order = CompareAddressTexts(a, b);
    else if (column == kStatusColumn)
        order = CompareStatusTexts(a, b);
    else
        order = a.compare(b, Qt::CaseSensitive);  // UTF-16 code units, as the list compares characters
    // Reduced to -1, 0 or 1 first, so turning the sign is always defined.
    order = order < 0 ? -1 : (order > 0 ? 1 : 0);
    return ascending ? order : -order;
}

}  // namespace listsorting
