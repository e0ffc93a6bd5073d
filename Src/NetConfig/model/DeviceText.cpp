#include "model/DeviceText.h"

#include <QStringDecoder>

#include <cstring>

namespace kestrone {
namespace {

bool IsBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Characters that would move, hide or break the text around them if a widget obeyed them.
bool ShownAsEscape(QChar c)
{
    const char16_t u = c.unicode();
    return c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029 || IsBidiControl(u);
}

}  // namespace

QString DecodeDeviceText(std::string_view bytes)
{
    // A leading U+FEFF is one of the device's characters too, not a mark to drop.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    QString text = utf8.decode(view);
    if (utf8.hasError())
        return QString::fromLatin1(view);
    return text;
}

QString ShowVisibly(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!ShownAsEscape(c)) {
            out += c;
            continue;
        }
        const unsigned u = c.unicode();
        out += u < 0x100 ? QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'))
                         : QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
    }
    return out;
}

QString ShowDeviceText(std::string_view bytes) { return ShowVisibly(DecodeDeviceText(bytes)); }

std::string FieldBytes(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

CDeviceText::CDeviceText(std::string bytes) : m_bytes(std::move(bytes)), m_shown(ShowDeviceText(m_bytes)) {}

QByteArray CDeviceText::BytesFor(const QString& edited) const
{
    if (Untouched(edited))
        return QByteArray(m_bytes.data(), qsizetype(m_bytes.size()));
    return edited.toLocal8Bit();
}

}  // namespace kestrone
