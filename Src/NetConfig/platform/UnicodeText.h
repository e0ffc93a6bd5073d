// Conversions between UTF-8 byte texts and wide texts: UTF-32 (wchar_t, the port list)
// and UTF-16 (the port-handler library, UTF-16 profile files). Independent of
// the locale; a byte that is not UTF-8 becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace kestrone {

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
std::u16string Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::u16string_view text);

// Compares letter case blind in the ASCII range (device paths and port names are ASCII).
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace kestrone
