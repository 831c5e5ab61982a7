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
  MenuSettings,      // "設定(&S)"
  MenuCopy,          // "クリップボードにコピー(&C)"
  MenuNotify,        // "節目を通知する(&M)"
  MenuExit,          // "終了(&X)"
  // Context menu of the panel icon: the window's items and this switch.
  MenuPanel,         // "パネルに表示(&P)"
  // Why a settings file is neither read nor written, after its path and ": ".
  NoCp932Before,     // "UTF-8 の文字 " then U+XXXX
  NoCp932Line,       // "（" then the line number
  NoCp932After,      // " 行目）は Shift-JIS にないため、このファイルを読み込みも書き換えもしません"
  NotRegularFile,    // "通常のファイルではないため、設定ファイルとして読み込みも書き込みもしません"
  // Health recovery: the window, its steps and the panel icon's line.
  HealthTitle,       // "健康の回復"
  HealthAfter,       // "禁煙してから"
  HealthWhat,        // "体の変化"
  HealthState,       // "状態"
  HealthRange,       // "～"
  HealthReachedAfter,// " に達成"
  HealthToGo,        // "あと "
  HealthNext,        // "次は "
  HealthStep0,       // "心拍数と血圧が下がります。"
  HealthStep1,       // "血液中の一酸化炭素とニコチンが半分以下に減り、酸素の量が正常に近づきます。"
  HealthStep2,       // "血液中の一酸化炭素が正常な値まで下がります。"
  HealthStep3,       // "一酸化炭素が体から抜けきり、肺が痰を出し始めます。味覚と嗅覚がよくなります。"
  HealthStep4,       // "気管支がゆるんで呼吸が楽になり、体力が高まります。"
  HealthStep5,       // "血液の循環がよくなり、肺の機能が高まります。"
  HealthStep6,       // "せきや息切れが減ります。"
  HealthStep7,       // "冠動脈性心疾患のリスクが、喫煙者の約半分になります。"
  HealthStep8,       // "脳卒中のリスクが、非喫煙者と同じになります。"
  HealthStep9,       // "肺がんのリスクが喫煙者の約半分になり、口・のど・食道・ぼうこう・子宮頸部・すい臓のがんのリスクも下がります。"
  HealthStep10,      // "冠動脈性心疾患のリスクが、非喫煙者と同じになります。"
  // Milestones reached while the program was not running, or while the clock jumped.
  MilestoneMissed,   // "を達成しました（前回の終了後）"
  MilestoneJumped,   // "を達成しました（中断の間に）"
  // History of attempts.
  HistoryTitle,      // "禁煙の記録"
  HistoryStart,      // "開始"
  HistoryEnd,        // "終了"
  HistoryLength,     // "期間"
  HistoryOngoing,    // "継続中"
  HistoryTotal,      // "禁煙した時間の合計"
  HistoryLongest,    // "最長の記録"
  HistoryCount,      // "記録の数"
  HistoryCountUnit,  // "回"
  HistoryDelete,     // "削除(&D)"
  HistoryDeleteAsk,  // "この記録を削除しますか？"
  HistoryClose,      // "閉じる"
  RestartAsk,        // "今の禁煙を記録に残して、今から数え直しますか？"
  Yes,               // "はい"
  No,                // "いいえ"
  // New items of both menus.
  MenuHealth,        // "健康の回復(&H)"
  MenuHistory,       // "禁煙の記録(&R)"
  MenuRestart,       // "禁煙をやり直す(&N)"
  MenuAutostart,     // "ログイン時に起動する(&L)"
  MenuAbout,         // "バージョン情報(&A)"
  // About box and autostart.
  AboutTitle,        // "バージョン情報"
  AboutVersion,      // "バージョン "
  AboutLicence,      // "このプログラムは GNU General Public License 第3版以降 (GPL-3.0-or-later) の下で配布されるフリーソフトウェアです。"
  AboutWarranty,     // "このプログラムは無保証です。"
  AboutSources,      // "健康の回復の出典: WHO「Tobacco: health benefits of smoking cessation」、NHS「Quit smoking: what happens when you quit」"
  AutostartFailed,   // "ログイン時の起動を設定できませんでした。"
  Count_
};
// clang-format on

const std::string& Sjis(Txt id);

}  // namespace zumbrelo
