// Qt's own texts (standard buttons, the framework's messages) in the interface language:
// the translation of the Debian package qt6-translations-l10n, from Qt's translations folder,
// and for the Portuguese of Portugal the program's own corrections of the Brazilian one
// (translations/qtbase_pt_PT.ts).
//
// Thread contract: user-interface thread only.
#pragma once

namespace kestrone {

// Replaces the installed Qt translation with the one of the language index (1-11). English,
// and a language whose file is missing, leave Qt's built-in English texts. True when a
// translation is installed afterwards.
bool InstallQtTranslation(int languageIndex);

}  // namespace kestrone
