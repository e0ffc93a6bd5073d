#include "editor/UnverifiedSettings.h"

#include <QStringList>

#include <cstring>

#include "toolkit/StringTable.h"

namespace {

// Each field the read-back compares, and the label of its control on its page.
struct FieldLabel {
    const char* field;
    const char* section;
    int key;
};

constexpr FieldLabel kLabels[] = {
    {"ip", "IDD_TCPIP_DLG", 1133},         {"mask", "IDD_TCPIP_DLG", 1134},
    {"gateway", "IDD_TCPIP_DLG", 1143},    {"method", "IDD_TCPIP_DLG", 1142},
    {"ssid", "IDD_WIRELESS_DLG", 1155},    {"mode", "IDD_WIRELESS_DLG", 1154},
    {"channel", "IDD_WIRELESS_DLG", 1156}, {"security", "IDD_WIRELESS_DLG", 1157},
    {"location", "IDD_PRINTER_DLG", 1124}, {"admin", "IDD_PRINTER_SERVER_DLG", 1128},
};

// A label as a name inside a sentence: no access key, no trailing colon (of any script).
QString AsName(QString label)
{
    label.remove(QLatin1Char('&'));
    label = label.trimmed();
    while (label.endsWith(QLatin1Char(':')) || label.endsWith(QChar(0xFF1A)))
        label = label.chopped(1).trimmed();
    return label;
}

}  // namespace

QString UnverifiedSettingNames(const std::vector<FIELD_CHECK>& checks, const CStringTable& table)
{
    QStringList names;
    for (const FIELD_CHECK& check : checks) {
        if (check.bSame)
            continue;
        QString name = QLatin1String(check.szField);
        for (const FieldLabel& label : kLabels)
            if (std::strcmp(label.field, check.szField) == 0)
                name = AsName(table.GetDlgString(QLatin1String(label.section), label.key));
        names << name;
    }
    return names.join(QStringLiteral(", "));
}
