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
    "設定(&S)",
    "クリップボードにコピー(&C)",
    "節目を通知する(&M)",
    "終了(&X)",
    "パネルに表示(&P)",
    "UTF-8 の文字 ",
    "（",
    " 行目）は Shift-JIS にないため、このファイルを読み込みも書き換えもしません",
    "通常のファイルではないため、設定ファイルとして読み込みも書き込みもしません",
    // Health recovery: the window, its steps and the panel icon's line.
    "健康の回復",
    "禁煙してから",
    "体の変化",
    "状態",
    "～",
    " に達成",
    "あと ",
    "次は ",
    "心拍数と血圧が下がります。",
    "血液中の一酸化炭素とニコチンが半分以下に減り、酸素の量が正常に近づきます。",
    "血液中の一酸化炭素が正常な値まで下がります。",
    "一酸化炭素が体から抜けきり、肺が痰を出し始めます。味覚と嗅覚がよくなります。",
    "気管支がゆるんで呼吸が楽になり、体力が高まります。",
    "血液の循環がよくなり、肺の機能が高まります。",
    "せきや息切れが減ります。",
    "冠動脈性心疾患のリスクが、喫煙者の約半分になります。",
    "脳卒中のリスクが、非喫煙者と同じになります。",
    "肺がんのリスクが喫煙者の約半分になり、口・のど・食道・ぼうこう・子宮頸部・すい臓のがんのリスクも下がります。",
    "冠動脈性心疾患のリスクが、非喫煙者と同じになります。",
    // Milestones reached while the program was not running, or while the clock jumped.
    "を達成しました（前回の終了後）",
    "を達成しました（中断の間に）",
    // History of attempts.
    "禁煙の記録",
    "開始",
    "終了",
    "期間",
    "継続中",
    "禁煙した時間の合計",
    "最長の記録",
    "記録の数",
    "回",
    "削除(&D)",
    "この記録を削除しますか？",
    "閉じる",
    "今の禁煙を記録に残して、今から数え直しますか？",
    "はい",
    "いいえ",
    // New items of both menus.
    "健康の回復(&H)",
    "禁煙の記録(&R)",
    "禁煙をやり直す(&N)",
    "ログイン時に起動する(&L)",
    "バージョン情報(&A)",
    // About box and autostart.
    "バージョン情報",
    "バージョン ",
    "このプログラムは GNU General Public License 第3版以降 (GPL-3.0-or-later) の下で配布されるフリーソフトウェアです。",
    "このプログラムは無保証です。",
    "健康の回復の出典: WHO「Tobacco: health benefits of smoking cessation」、NHS「Quit smoking: what happens when you quit」",
    "ログイン時の起動を設定できませんでした。",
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
