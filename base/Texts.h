// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace zumbrelo {

// The program's own Japanese texts, as CP932 bytes. Written once in Texts.cpp (UTF-8 source)
// and converted on first use.
// clang-format off
enum class Txt {
  // Clipboard report pieces.
  ReportTime,        // "禁煙時間 "
  Year,              // "年"
  Month,             // "月"
  Day,               // "日"
  Hours,             // "時間"
  Minutes,           // "分"
  ReportCigs,        // "吸わなかった煙草"
  CigUnit,           // "本"
  ReportYens,        // "浮いたタバコ代"
  Yen,               // "円"
  ReportLife,        // "延びた寿命　"
  FullWidthSpace,    // "　"
  // Task-bar title pieces: full-width digits and colon.
  FullWidthDigit0,   // "０" ... FullWidthDigit0 + 9 is "９"
  FullWidthDigit1, FullWidthDigit2, FullWidthDigit3, FullWidthDigit4,
  FullWidthDigit5, FullWidthDigit6, FullWidthDigit7, FullWidthDigit8, FullWidthDigit9,
  FullWidthColon,    // "："
  // Default captions.
  CaptionTitle,      // "禁煙カウンター"
  CaptionTime,       // "禁煙継続時間"
  CaptionCigs,       // "吸わなかった煙草"
  CaptionYens,       // "浮いたタバコ代"
  CaptionLife,       // "延びた寿命"
  // Clipboard button captions.
  ClipHalfWidth,     // "ｸﾘｯﾌﾟ"
  ClipFullWidth,     // "クリップ"
  // Messages.
  FileCreatedBefore, // "設定ファイル "
  FileCreatedAfter,  // " を作成しました。"
  ReadFailed,        // "設定ファイルの読み込みに失敗しました。"
  SaveFailed,        // "設定を保存できませんでした。"
  CaptionCountBefore,// "読み込まれた「ラベルのキャプション」の個数("
  CaptionCountAfter, // ")が正しくありませんでした。"
  DateMissing,       // "入力された年月日が存在しません。"
  LeapOpen,          // "（"
  LeapClose,         // "年は「うるう年」ではありません）"
  DateInvalid,       // "入力された年月日のいずれかが正しくありません。"
  NotInteger,        // " は整数ではありません" (follows the quoted text)
  // Milestone notifications: "禁煙 " and the span, e.g. "禁煙 1週間".
  MilestonePrefix,   // "禁煙 "
  Weeks,             // "週間"
  Months,            // "か月"
  // Context menu of the main window.
  MenuSettings,      // "設定"
  MenuCopy,          // "クリップボードにコピー"
  MenuNotify,        // "節目を通知する"
  MenuExit,          // "終了"
  // Context menu of the panel icon: the window's items and this switch.
  MenuPanel,         // "パネルに表示"
  // Why a settings file is neither read nor written, after its path and ": ".
  NoCp932Before,     // "UTF-8 の文字 " then U+XXXX
  NoCp932Line,       // "（" then the line number
  NoCp932After,      // " 行目）は Shift-JIS にないため、このファイルを読み込みも書き換えもしません"
  NotRegularFile,    // "通常のファイルではないため、設定ファイルとして読み込みも書き込みもしません"
  Count_
};
// clang-format on

const std::string& Sjis(Txt id);

}  // namespace zumbrelo
