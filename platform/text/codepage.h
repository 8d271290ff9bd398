// Code-page conversion to UTF-16 and small UTF-16 helpers. UTF-16 is char16_t throughout.
#pragma once

#include <string>
#include <string_view>

#include "platform/wintypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// Code pages 1250 and 1252 (CP_ACP means 1252). cbMultiByte -1 converts up to and including the NUL.
// cchWideChar 0 returns the length needed. An unknown code page converts nothing and returns 0.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar);

namespace plat::text {
size_t U16Length(const char16_t* s);
std::u16string FromAscii(std::string_view s);
std::string ToUtf8(std::u16string_view s);
std::u16string FromUtf8(std::string_view s);
}  // namespace plat::text
