/*
 * Derives a numeric language identifier from the locale settings in the environment.
 * UserDefaultLanguageId reads three variables, MessagesLocale picks the one that counts, and
 * LanguageIdFromLocale looks it up in two constant tables, answering with United States English
 * when neither has it.
 */
#include "app/LocaleLanguageId.h"

#include <cstdlib>
#include <string>

namespace kestrone {
namespace {

struct LocaleId {
    std::string_view name;
    int langId;
};

constexpr int kEnglishUnitedStates = 1033;

// Territory-qualified locales and their identifiers.
constexpr LocaleId kLocales[] = {
    {"ja_JP", 1041}, {"en_US", 1033}, {"en_GB", 2057},  {"en_AU", 3081}, {"en_CA", 4105},  {"en_NZ", 5129},
    {"en_IE", 6153}, {"zh_CN", 2052}, {"zh_TW", 1028},  {"zh_HK", 3076}, {"zh_SG", 4100},  {"zh_MO", 5124},
    {"de_DE", 1031}, {"de_CH", 2055}, {"de_AT", 3079},  {"de_LU", 4103}, {"de_LI", 5127},  {"fr_FR", 1036},
    {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108},  {"fr_LU", 5132}, {"it_IT", 1040},  {"it_CH", 2064},
    {"es_ES", 3082}, {"es_MX", 2058}, {"es_AR", 11274}, {"es_CO", 9226}, {"es_CL", 13322}, {"es_US", 21514},
    {"nl_NL", 1043}, {"nl_BE", 2067}, {"pt_PT", 2070},  {"pt_BR", 1046}, {"ru_RU", 1049},  {"ru_MD", 2073},
    {"ko_KR", 1042}, {"pl_PL", 1045}, {"cs_CZ", 1029},  {"sv_SE", 1053}, {"tr_TR", 1055},  {"uk_UA", 1058},
    {"el_GR", 1032}, {"hu_HU", 1038}, {"da_DK", 1030},  {"fi_FI", 1035}, {"nb_NO", 1044},
};

// A bare language stands for its main country.
constexpr LocaleId kLanguages[] = {
    {"ja", 1041}, {"en", 1033}, {"zh", 2052}, {"de", 1031}, {"fr", 1036}, {"it", 1040}, {"es", 3082}, {"nl", 1043},
    {"pt", 2070}, {"ru", 1049}, {"ko", 1042}, {"pl", 1045}, {"cs", 1029}, {"sv", 1053}, {"tr", 1055}, {"uk", 1058},
};

}  // namespace

// The first value that is set and not empty wins, so an empty LC_ALL lets LC_MESSAGES decide. The
// view points into the caller's string and is valid only as long as that is.
std::string_view MessagesLocale(const char* lcAll, const char* lcMessages, const char* lang)
{
    for (const char* value : {lcAll, lcMessages, lang})
        if (value && *value)
            return value;
    return {};
}

int LanguageIdFromLocale(std::string_view locale)
{
    // Drops the encoding and modifier: "de_CH.UTF-8" becomes "de_CH". Without either, end is npos
    // and the whole text stays.
    const size_t end = locale.find_first_of(".@");
    const std::string_view name = locale.substr(0, end);
    for (const LocaleId& entry : kLocales)
        if (entry.name == name)
            return entry.langId;
    const std::string_view language = name.substr(0, name.find('_'));
    // Equal sizes mean there was no underscore. Only a bare language uses the second table: "pt"
    // gives 2070, while "pt_AO", absent from the first table, gives 1033, as do "C" and an empty
    // locale.
    if (language.size() == name.size())
        for (const LocaleId& entry : kLanguages)
            if (entry.name == language)
                return entry.langId;
    return kEnglishUnitedStates;
}

int UserDefaultLanguageId()
{
    return LanguageIdFromLocale(MessagesLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
}

}  // namespace kestrone
