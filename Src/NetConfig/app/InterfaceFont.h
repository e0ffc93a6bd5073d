// The interface font of each language. Japanese and Chinese share most Han characters but
// draw many of them differently, so the font that draws them must be the shown language's,
// not the one the user's locale would pick. The other languages keep the platform's font.
//
// Thread contract: user-interface thread only.
#pragma once

namespace kestrone {

// The font family that draws the Han characters of a language index (1-11): the CJK font of
// Japanese, Simplified or Traditional Chinese; null for the other languages.
const char* HanFontFamily(int languageIndex);

// Makes the application font the language's Han font when it has one and it is installed,
// else the platform's font (whose fallback then draws any Han character).
void UseInterfaceFont(int languageIndex);

}  // namespace kestrone
