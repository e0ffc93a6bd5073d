#include "app/InterfaceFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace kestrone {

const char* HanFontFamily(int languageIndex)
{
    // The CJK fonts of the Debian package fonts-noto-cjk, which the package recommends.
    switch (languageIndex) {
    case 1: return "Noto Sans CJK JP";
    case 3: return "Noto Sans CJK SC";
    case 4: return "Noto Sans CJK TC";
    default: return nullptr;
    }
}

void UseInterfaceFont(int languageIndex)
{
    static const QFont platformFont = QApplication::font();
    QFont font = platformFont;
    const char* han = HanFontFamily(languageIndex);
    // The language's CJK font draws its Latin letters too: one family per language keeps Qt's
    // font cache, which tells fonts apart by their first family, from handing out another
    // language's Han forms.
    if (han && QFontDatabase::hasFamily(QLatin1String(han)))
        font.setFamily(QLatin1String(han));
    if (QApplication::font() != font)
        QApplication::setFont(font);
}

}  // namespace kestrone
