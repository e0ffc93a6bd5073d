// The one formatter for string-file entries that take arguments (a port name "COM%d", a
// range "from %d to %d", an address and a text). The pattern comes from a file the user can
// edit, so it is never handed to printf: this formatter reads the printf-style conversions
// itself and fills only those it can fill safely.
//
// Rules:
// - The n-th conversion of the pattern takes the n-th argument.
// - Integer conversions d, i, u, x, X, o take an integer argument; the text conversion s
//   (also S, ls) takes a text argument. Flags "-+ #0", a width and a precision (each at most
//   kMaxFieldWidth) and the length modifiers hh, h, l, ll, j, z, t, L, q, I32, I64 are honoured
//   as printf does for an argument of that size.
// - Everything else stays in the result as the plain text it is: a conversion whose argument
//   is missing or of the other kind, every other conversion (%n, %p, %c, %f, ...), a "*" width,
//   a "$" position, a width or precision above the limit, and a "%" that starts no conversion.
// - "%%" gives "%".
#pragma once

#include <QString>

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace kestrone {

class FormatArg {
public:
    template <std::integral T>
    FormatArg(T value) : m_isText(false), m_integer(static_cast<int64_t>(value))
    {}
    FormatArg(const QString& text) : m_isText(true), m_text(text) {}
    FormatArg(const char* utf8) : m_isText(true), m_text(QString::fromUtf8(utf8)) {}

    bool IsText() const { return m_isText; }
    int64_t Integer() const { return m_integer; }
    const QString& Text() const { return m_text; }

private:
    bool m_isText;
    int64_t m_integer = 0;
    QString m_text;
};

// Largest width or precision a conversion may ask for; larger ones stay as text.
constexpr int kMaxFieldWidth = 256;

QString FormatEntry(const QString& pattern, std::span<const FormatArg> args);
QString FormatEntry(const QString& pattern, std::initializer_list<FormatArg> args);

// The conversions of a pattern in order, one letter each: 'd' an integer conversion, 's' a
// text conversion, '?' one that FormatEntry never fills. "COM%d" gives "d", "%d-%s %n" "ds?".
QString ConversionKinds(const QString& pattern);

}  // namespace kestrone
