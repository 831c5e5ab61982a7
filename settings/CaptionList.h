// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zumbrelo {

// The five captions of the main window as one comma-separated list of quoted texts.
using CaptionTexts = std::array<std::string, 5>;

std::string EncodeCaptions(const CaptionTexts& texts);
std::vector<std::string> DecodeCaptions(std::string_view value);

// The 80-byte value of the five default captions.
const std::string& DefaultLabelCaptions();

// "読み込まれた「ラベルのキャプション」の個数(N)が正しくありませんでした。"
std::string CaptionCountMessage(std::size_t count);

}  // namespace zumbrelo
