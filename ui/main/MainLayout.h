// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's designed controls: the one table the window is built from and its tests read.
#pragma once

#include <string_view>

namespace zumbrelo {

enum class MainControlKind { Panel, Label, Edit, Button, Bar };

struct MainControl {
  const char* name;
  const char* parent;  // "Form1" is the window's client area
  MainControlKind kind;
  const char* text;  // caption in UTF-8; nullptr when the window gives it
  int l, t, w, h;    // in the parent, at the designed client width of 338
  int max = 0;       // a bar's range
};

// In the order the controls are made, which is also their stacking order.
// clang-format off
inline constexpr MainControl kMainLayout[] = {
    {"Panel1", "Form1", MainControlKind::Panel, nullptr, 1, 1, 340, 21},
    {"LblByeTimes", "Panel1", MainControlKind::Label, "禁煙継続時間", 0, 3, 72, 12},
    {"Label1", "Panel1", MainControlKind::Label, "年", 108, 4, 12, 12},
    {"Label2", "Panel1", MainControlKind::Label, "月", 140, 4, 12, 12},
    {"Label3", "Panel1", MainControlKind::Label, "日", 176, 4, 12, 12},
    {"Label4", "Panel1", MainControlKind::Label, "時", 216, 4, 12, 12},
    {"Label5", "Panel1", MainControlKind::Label, "分", 252, 4, 12, 12},
    {"Label6", "Panel1", MainControlKind::Label, "秒", 292, 4, 12, 12},
    {"EdtPastY", "Panel1", MainControlKind::Edit, "0", 86, 0, 21, 18},
    {"EdtPastM", "Panel1", MainControlKind::Edit, "0", 122, 0, 19, 18},
    {"EdtPastD", "Panel1", MainControlKind::Edit, "0", 156, 0, 19, 18},
    {"EdtPastH", "Panel1", MainControlKind::Edit, "0", 196, 0, 19, 18},
    {"EdtPastN", "Panel1", MainControlKind::Edit, "0", 232, 0, 19, 18},
    {"EdtPastS", "Panel1", MainControlKind::Edit, "0", 272, 0, 19, 18},
    {"Panel2", "Form1", MainControlKind::Panel, nullptr, 1, 22, 204, 40},
    {"LblFreeCigs", "Panel2", MainControlKind::Label, "吸わなかった煙草", 0, 4, 92, 12},
    {"Label7", "Panel2", MainControlKind::Label, "本", 188, 4, 12, 12},
    {"LblFreeYens", "Panel2", MainControlKind::Label, "浮いたタバコ代", 0, 24, 77, 12},
    {"Label8", "Panel2", MainControlKind::Label, "円", 188, 24, 12, 12},
    {"EdtFreeCigs", "Panel2", MainControlKind::Edit, "0", 108, 0, 77, 20},
    {"EdtFreeYens", "Panel2", MainControlKind::Edit, "0", 108, 20, 77, 20},
    {"Panel3", "Form1", MainControlKind::Panel, nullptr, 1, 64, 340, 20},
    {"LblLongerLife", "Panel3", MainControlKind::Label, "延びた寿命", 0, 4, 59, 12},
    {"Label9", "Panel3", MainControlKind::Label, "日", 131, 5, 12, 12},
    {"Label10", "Panel3", MainControlKind::Label, "時間", 176, 5, 24, 12},
    {"Label11", "Panel3", MainControlKind::Label, "分", 236, 5, 12, 12},
    {"Label12", "Panel3", MainControlKind::Label, "秒", 291, 5, 12, 12},
    {"EdtLifeD", "Panel3", MainControlKind::Edit, "0", 100, 0, 29, 19},
    {"EdtLifeH", "Panel3", MainControlKind::Edit, "0", 148, 0, 25, 19},
    {"EdtLifeN", "Panel3", MainControlKind::Edit, "0", 208, 0, 26, 19},
    {"EdtLifeS", "Panel3", MainControlKind::Edit, "0", 263, 0, 26, 19},
    {"EdtLifeL", "Panel3", MainControlKind::Edit, "000", 307, 0, 30, 19},
    {"Panel4", "Form1", MainControlKind::Panel, nullptr, 278, 22, 62, 40},
    {"BtnGoConf", "Panel4", MainControlKind::Button, "設定", 2, 0, 50, 19},
    // Its caption is one of the window's texts (the full-width one).
    {"BtnClip", "Panel4", MainControlKind::Button, nullptr, 2, 19, 50, 20},
    {"Progress1D", "Form1", MainControlKind::Bar, nullptr, 0, 88, 338, 9, 288},
    {"Progress3Ds", "Form1", MainControlKind::Bar, nullptr, 0, 101, 338, 11, 864},
};
// clang-format on

// The entry of a control, nullptr for a name the table lacks.
constexpr const MainControl* FindMainControl(std::string_view name) {
  for (const MainControl& control : kMainLayout)
    if (name == control.name) return &control;
  return nullptr;
}

}  // namespace zumbrelo
