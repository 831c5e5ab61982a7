// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Texts.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "base/Cp932.h"

namespace zumbrelo {
namespace {

// UTF-8 here; every text is used as CP932.
// clang-format off
constexpr const char* kUtf8[] = {
    "禁煙時間 ",
    "年",
    "月",
    "日",
    "時間",
    "分",
    "吸わなかった煙草",
    "本",
    "浮いたタバコ代",
    "円",
    "延びた寿命　",
    "　",
    "０", "１", "２", "３", "４", "５", "６", "７", "８", "９",
    "：",
    "禁煙カウンター",
    "禁煙継続時間",
    "吸わなかった煙草",
    "浮いたタバコ代",
    "延びた寿命",
    "ｸﾘｯﾌﾟ",
    "クリップ",
    "設定ファイル ",
    " を作成しました。",
    "設定ファイルの読み込みに失敗しました。",
    "設定を保存できませんでした。",
    "読み込まれた「ラベルのキャプション」の個数(",
    ")が正しくありませんでした。",
    "入力された年月日が存在しません。",
    "（",
    "年は「うるう年」ではありません）",
    "入力された年月日のいずれかが正しくありません。",
    " は整数ではありません",
    "禁煙 ",
    "週間",
    "か月",
    "設定",
    "クリップボードにコピー",
    "節目を通知する",
    "終了",
    "パネルに表示",
    "UTF-8 の文字 ",
    "（",
    " 行目）は Shift-JIS にないため、このファイルを読み込みも書き換えもしません",
    "通常のファイルではないため、設定ファイルとして読み込みも書き込みもしません",
};
// clang-format on
// One text for every name of Txt, no more and no fewer.
static_assert(std::size(kUtf8) == static_cast<std::size_t>(Txt::Count_));

}  // namespace

const std::string& Sjis(Txt id) {
  static const auto table = [] {
    std::array<std::string, std::size(kUtf8)> t;
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = Utf8ToCp932(kUtf8[i]);
    return t;
  }();
  return table[static_cast<std::size_t>(id)];
}

}  // namespace zumbrelo
