// The user's default language identifier on Linux: the locale that names the language of
// messages (LC_ALL, else LC_MESSAGES, else LANG; the first that is set and not empty), mapped
// to the identifier the start-up language choice compares ("ja_JP" 1041, "de_AT" 3079, ...).
#pragma once

#include <string_view>

namespace kestrone {

// The identifier of the messages locale of this process's environment.
int UserDefaultLanguageId();

// The identifier of a locale name "language[_TERRITORY][.codeset][@modifier]". A language
// without a territory counts as its main country's ("de" as "de_DE"); "C", "POSIX", an empty
// name and unknown languages give 1033 (English, United States).
int LanguageIdFromLocale(std::string_view locale);

// The locale name UserDefaultLanguageId reads, from the three variables given (null: unset).
std::string_view MessagesLocale(const char* lcAll, const char* lcMessages, const char* lang);

}  // namespace kestrone
