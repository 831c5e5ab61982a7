// SPDX-License-Identifier: GPL-3.0-or-later
// Layout of the settings dialog: places, sizes, texts, stacking and the tab order.

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "tests/ui/Unit2Fixture.h"

namespace zumbrelo::dialogtest {
namespace {

using LayoutTest = DialogFixture;

// Works by trying casts in turn. QAbstractButton covers push buttons and check boxes alike, and
// the QGroupBox cast also has to serve the radio group rows, whose expected text is their title.
// Line edits, plain frames and the cover fall through to a null QString, which compares equal to
// the `{}` text of their rows.
QString TextOf(const QWidget* w) {
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  if (auto* group = qobject_cast<const QGroupBox*>(w)) return group->title();
  return {};
}

// Table-driven: each row pairs a control with its designed geometry and text, and one loop
// compares them all. A control added to the dialog is not noticed here until it gets a row.
TEST_F(LayoutTest, EveryControlHasItsPlaceSizeAndText) {
  TForm2* d = Open();
  struct Row {
    // Serves just the failure trace; the lookup has already happened when the row is built.
    const char* name;
    QWidget* widget;
    // In the parent's coordinates, as QWidget::geometry() reports it. The rows for ChkBoxHide,
    // LbShowAgain and EdShowAgain therefore count from the corner of GroupHide: ChkBoxHide at (12,
    // 0) lies at (36, 288) in the dialog.
    QRect rect;
    QString text;
  };
  // clang-format off
  const Row rows[] = {
      {"Label1", Named<QLabel>(d, "Label1"), {16, 20, 72, 12}, QStringLiteral("計時開始日時")},
      {"Label2", Named<QLabel>(d, "Label2"), {152, 24, 12, 12}, QStringLiteral("年")},
      {"Label3", Named<QLabel>(d, "Label3"), {208, 24, 12, 12}, QStringLiteral("月")},
      {"Label4", Named<QLabel>(d, "Label4"), {264, 24, 12, 12}, QStringLiteral("日")},
      {"Label5", Named<QLabel>(d, "Label5"), {332, 24, 12, 12}, QStringLiteral("時")},
      {"Label6", Named<QLabel>(d, "Label6"), {388, 24, 12, 12}, QStringLiteral("分")},
      {"Label7", Named<QLabel>(d, "Label7"), {16, 64, 80, 12}, QStringLiteral("１日の喫煙本数")},
      {"Label8", Named<QLabel>(d, "Label8"), {174, 64, 12, 12}, QStringLiteral("本")},
      {"Label9", Named<QLabel>(d, "Label9"), {224, 64, 115, 12}, QStringLiteral("煙草20本あたりの値段")},
      {"Label10", Named<QLabel>(d, "Label10"), {408, 64, 12, 12}, QStringLiteral("円")},
      {"Label11", Named<QLabel>(d, "Label11"), {32, 130, 39, 12}, QStringLiteral("タイトル")},
      {"Label12", Named<QLabel>(d, "Label12"), {32, 157, 24, 12}, QStringLiteral("時間")},
      {"Label13", Named<QLabel>(d, "Label13"), {32, 182, 24, 12}, QStringLiteral("本数")},
      {"Label14", Named<QLabel>(d, "Label14"), {32, 207, 24, 12}, QStringLiteral("金額")},
      {"Label15", Named<QLabel>(d, "Label15"), {32, 232, 24, 12}, QStringLiteral("寿命")},
      {"ButtonDlgOK", Named<QPushButton>(d, "ButtonDlgOK"), {304, 485, 75, 25}, QStringLiteral("OK")},
      {"ButtonDlgCancel", Named<QPushButton>(d, "ButtonDlgCancel"), {386, 485, 75, 25},
       QStringLiteral("キャンセル")},
      {"EdY", Named<QLineEdit>(d, "EdY"), {116, 18, 35, 20}, {}},
      {"EdM", Named<QLineEdit>(d, "EdM"), {172, 18, 35, 20}, {}},
      {"EdD", Named<QLineEdit>(d, "EdD"), {228, 18, 35, 20}, {}},
      {"EdH", Named<QLineEdit>(d, "EdH"), {296, 18, 35, 20}, {}},
      {"EdN", Named<QLineEdit>(d, "EdN"), {352, 18, 35, 20}, {}},
      {"BtnNow", Named<QPushButton>(d, "BtnNow"), {416, 19, 53, 20}, QStringLiteral("現在日時")},
      {"EdCigPerDay", Named<QLineEdit>(d, "EdCigPerDay"), {116, 60, 53, 20}, {}},
      {"EdYenPerBox", Named<QLineEdit>(d, "EdYenPerBox"), {350, 60, 53, 20}, {}},
      {"Panel1", Named<QFrame>(d, "Panel1"), {10, 108, 465, 3}, {}},
      {"EdCaptTitle", Named<QLineEdit>(d, "EdCaptTitle"), {80, 126, 150, 20}, {}},
      {"EdCaptTime", Named<QLineEdit>(d, "EdCaptTime"), {80, 153, 150, 20}, {}},
      {"EdCaptCig", Named<QLineEdit>(d, "EdCaptCig"), {80, 178, 150, 20}, {}},
      {"EdCaptYen", Named<QLineEdit>(d, "EdCaptYen"), {80, 203, 150, 20}, {}},
      {"EdCaptLife", Named<QLineEdit>(d, "EdCaptLife"), {80, 228, 150, 20}, {}},
      {"BtSetMaratDef", Named<QPushButton>(d, "BtSetMaratDef"), {272, 224, 105, 22}, QStringLiteral("初期値 に戻す")},
      {"Panel2", Named<QFrame>(d, "Panel2"), {44, 268, 391, 2}, {}},
      {"GroupHide", Named<TGroupBox>(d, "GroupHide"), {24, 288, 209, 53}, QStringLiteral("\u3000\u3000\u3000\u3000\u3000")},
      {"LbShowAgain", Named<QLabel>(d, "LbShowAgain"), {68, 27, 94, 12}, QStringLiteral("秒 経過したら復帰")},
      {"ChkBoxHide", Named<QCheckBox>(d, "ChkBoxHide"), {12, 0, 141, 17}, QStringLiteral("ウィンドウを自動で隠す")},
      {"EdShowAgain", Named<QLineEdit>(d, "EdShowAgain"), {36, 22, 29, 20}, {}},
      {"RadioGroupDefButton", Named<TRadioGroup>(d, "RadioGroupDefButton"), {24, 384, 133, 58},
       QStringLiteral("デフォルトのボタン")},
      {"CbClip2ch", Named<QCheckBox>(d, "CbClip2ch"), {28, 460, 200, 17}, QStringLiteral("クリップボードを HTML 対応にする")},
      {"CbCopyAndExit", Named<QCheckBox>(d, "CbCopyAndExit"), {28, 484, 200, 17}, QStringLiteral("コピーしたらプログラムを終了する")},
      {"RadioGroupClipBtnCapt", Named<TRadioGroup>(d, "RadioGroupClipBtnCapt"), {184, 384, 181, 58},
       QStringLiteral("「クリップ」ボタンのテキスト")},
      {"ChkBoxOnTop", Named<QCheckBox>(d, "ChkBoxOnTop"), {272, 288, 177, 17}, QStringLiteral("ウィンドウを最前面に表示する")},
      {"PnlCover", Named<TCoverPanel>(d, "PnlCover"), {8, 8, 471, 90}, {}},
      {"ChkBoxSmallTitle", Named<QCheckBox>(d, "ChkBoxSmallTitle"), {272, 310, 121, 17},
       QStringLiteral("小さなタイトルバー")},
      {"ChkBoxShowTaskBarTime", Named<QCheckBox>(d, "ChkBoxShowTaskBarTime"), {290, 352, 81, 17},
       QStringLiteral("時間を表示")},
      {"ChkBoxShowTaskBarVis", Named<QCheckBox>(d, "ChkBoxShowTaskBarVis"), {272, 336, 133, 13},
       QStringLiteral("タスクバーを使用する")},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The lines below dereference the widget, so a failed lookup has to end the test here; the
    // remaining rows are then not checked.
    ASSERT_NE(row.widget, nullptr);
    // A copy, because the rows are const and the width may have to be raised to that of the text.
    // Position and height stay as designed even for labels.
    QRect expected = row.rect;
    // Labels grow to their text when the face at hand is wider than the designed one.
    if (qobject_cast<QLabel*>(row.widget))
      expected.setWidth(
          std::max(expected.width(), row.widget->fontMetrics().horizontalAdvance(row.text)));
    EXPECT_EQ(row.widget->geometry(), expected);
    EXPECT_EQ(TextOf(row.widget), row.text);
    // isVisible() is true just when the ancestors are shown too, so this relies on Open()
    // returning a dialog already on screen. Being covered by a sibling does not make a widget
    // invisible, which is why the fields under PnlCover pass.
    EXPECT_TRUE(row.widget->isVisible());
    // Every control draws with the dialog's font.
    EXPECT_EQ(row.widget->font(), d->font());
  }
  // The group box's own children.
  EXPECT_EQ(Named<QCheckBox>(d, "ChkBoxHide")->parentWidget(), Named<TGroupBox>(d, "GroupHide"));
  // The parent matters for the table above as well: the small coordinates of these three rows give
  // the right place on the dialog only inside GroupHide.
  EXPECT_EQ(Named<QLineEdit>(d, "EdShowAgain")->parentWidget(), Named<TGroupBox>(d, "GroupHide"));
  EXPECT_EQ(Named<QLabel>(d, "LbShowAgain")->parentWidget(), Named<TGroupBox>(d, "GroupHide"));
}

TEST_F(LayoutTest, CoverShowsItsCaptionWithTheTUnderlinedAndAHandCursor) {
  TForm2* d = Open();
  QLabel* caption = Named<TCoverPanel>(d, "PnlCover")->CaptionLabel();
  // The replacement turns the mnemonic mark into markup, so the expected string ends in
  // "(<u>T</u>)" with no ampersand left. The underline shows only if the label reads its text as
  // rich text, hence the format check that follows.
  EXPECT_EQ(
      caption->text(),
      QStringLiteral("時刻設定 (&T)").replace(QStringLiteral("&T"), QStringLiteral("<u>T</u>")));
  EXPECT_EQ(caption->textFormat(), Qt::RichText);
  EXPECT_TRUE(caption->alignment().testFlag(Qt::AlignHCenter));
  EXPECT_TRUE(caption->alignment().testFlag(Qt::AlignVCenter));
  // geometry() is in the panel's coordinates and rect() starts at (0, 0), so equality means that
  // the caption fills the whole cover and its centring is centring on the cover.
  EXPECT_EQ(caption->geometry(), Named<TCoverPanel>(d, "PnlCover")->rect());
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->frameShape(), QFrame::NoFrame);
  // The maximum equals the designed height of the closed cover, 90. QWidget::resize() clamps to
  // it, which is what the attempt at 120 below shows.
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->maximumHeight(), 90);
  // A child widget without this flag lets what lies beneath show through; here that would be the
  // fields and labels under the cover.
  EXPECT_TRUE(Named<TCoverPanel>(d, "PnlCover")->autoFillBackground());
  // A larger height is refused.
  Named<TCoverPanel>(d, "PnlCover")->resize(471, 120);
  EXPECT_EQ(Named<TCoverPanel>(d, "PnlCover")->height(), 90);
}

// Checks texts and geometry of both groups first, then takes the selection through set, cleared
// and set again.
TEST_F(LayoutTest, RadioGroupsHoldTheirItemsOneBelowTheOther) {
  TForm2* d = Open();
  const struct {
    TRadioGroup* group;
    QString first, second;
  } groups[] = {
      {Named<TRadioGroup>(d, "RadioGroupDefButton"), QStringLiteral("「設定」"),
       QStringLiteral("「クリップ」")},
      {Named<TRadioGroup>(d, "RadioGroupClipBtnCapt"), QStringLiteral("ｸﾘｯﾌﾟ\u3000\u3000 （半角）"),
       QStringLiteral("クリップ\u3000（全角）")},
  };
  for (const auto& g : groups) {
    SCOPED_TRACE(g.group->title().toStdString());
    // An assertion rather than an expectation, because items 0 and 1 are used without further
    // checks.
    ASSERT_EQ(g.group->Count(), 2);
    EXPECT_EQ(g.group->Item(0)->text(), g.first);
    EXPECT_EQ(g.group->Item(1)->text(), g.second);
    // Character height 12: the two items share the 41 pixels below the caption line.
    EXPECT_EQ(g.group->Item(0)->geometry(), QRect(8, 13, g.group->width() - 10, 20));
    // The second item starts where the first ends, 13 + 20 = 33, and ends at 53 in a group 58
    // high. Halving the 41 pixels gives 20 each with one left over. The width follows the group:
    // 133 - 10 = 123 for the first group, 181 - 10 = 171 for the second.
    EXPECT_EQ(g.group->Item(1)->geometry(), QRect(8, 33, g.group->width() - 10, 20));
    g.group->SetItemIndex(1);
    EXPECT_EQ(g.group->ItemIndex(), 1);
    EXPECT_TRUE(g.group->Item(1)->isChecked());
    // -1 stands for no selection. Exclusive Qt radio buttons do not let the checked one be
    // unchecked directly, so clearing is a case of its own, and both items are looked at, not just
    // the index.
    g.group->SetItemIndex(-1);
    EXPECT_EQ(g.group->ItemIndex(), -1);
    EXPECT_FALSE(g.group->Item(0)->isChecked());
    EXPECT_FALSE(g.group->Item(1)->isChecked());
    // Selecting from the cleared state has to work too, not only switching from one item to the
    // other.
    g.group->SetItemIndex(0);
    EXPECT_EQ(g.group->ItemIndex(), 0);
  }
  // The item texts keep their spacing: two full-width spaces and one ASCII space, then one.
  EXPECT_EQ(Named<TRadioGroup>(d, "RadioGroupClipBtnCapt")->Item(0)->text().count(QChar(0x3000)),
            2);
  EXPECT_EQ(Named<TRadioGroup>(d, "RadioGroupClipBtnCapt")->Item(1)->text().count(QChar(0x3000)),
            1);
  // The title is blank but not empty: five full-width spaces. ChkBoxHide sits at y 0 of the group,
  // on this caption line, and brings the visible text.
  EXPECT_EQ(Named<TGroupBox>(d, "GroupHide")->title(), QString(5, QChar(0x3000)));
}

TEST_F(LayoutTest, DialogIsAFixedDialogWithOnlyACloseBoxCentredOverTheMainWindow) {
  // A main window within its size limits, low enough that the dialog fits above and below.
  main_->setGeometry(250, 250, 300, 100);
  // The main window has to be on screen at its final place before Open(), since the dialog takes
  // its own position from it.
  main_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
  TForm2* d = Open();
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Zumbrelo の設定"));
  // Size, minimum and maximum are all the same, which is what keeps the user from resizing the
  // dialog.
  EXPECT_EQ(d->size(), QSize(487, 523));
  EXPECT_EQ(d->minimumSize(), QSize(487, 523));
  EXPECT_EQ(d->maximumSize(), QSize(487, 523));
  const Qt::WindowFlags flags = d->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
  EXPECT_EQ(d->parentWidget(), main_.get());
  // Centred to the pixel (halves of odd sizes round either way).
  const QPoint offset = d->geometry().center() - main_->geometry().center();
  // Worked through for x: the main window spans 250 to 549, so its centre is 399 in whole pixels.
  // A dialog 487 wide would start at 156.5; starting at 156 its centre is 399, at 157 it is 400,
  // so the offset is 0 or 1. For y the top comes out at 38 or 39, still on the screen.
  EXPECT_LE(std::abs(offset.x()), 1);
  EXPECT_LE(std::abs(offset.y()), 1);

  // The named face leads only where it is installed; the installed Gothic follows.
  QStringList expected{QStringLiteral("IPAPGothic")};
  // The expected list depends on the machine: one family where the named face is missing, two with
  // the named face first where it is installed. The order counts, as Qt takes the first family
  // that it can use.
  if (QFontDatabase::hasFamily(QStringLiteral("ＭＳ Ｐゴシック")))
    expected.prepend(QStringLiteral("ＭＳ Ｐゴシック"));
  EXPECT_EQ(d->font().families(), expected);
  // A size in pixels, not points: pixelSize() gives -1 for a font set in points, and the designed
  // pixel positions need text that does not grow with the screen's resolution.
  EXPECT_EQ(d->font().pixelSize(), 12);
  // The main window and the dialog share one face.
  EXPECT_EQ(d->font(), main_->font());
}

TEST_F(LayoutTest, DisabledControlsAndDesignedStates) {
  // The callback changes the settings that the dialog opens with. With TaskBarVisualize off, the
  // time box is expected to be disabled; the two interval controls are disabled with no setting
  // touched for them.
  TForm2* d = Open([](TSettings& s) { s.TaskBarVisualize = false; });
  EXPECT_FALSE(Named<QLineEdit>(d, "EdShowAgain")->isEnabled());
  EXPECT_FALSE(Named<QLabel>(d, "LbShowAgain")->isEnabled());
  EXPECT_FALSE(Named<QCheckBox>(d, "ChkBoxShowTaskBarTime")->isEnabled());
  // Ticking the auto-hide box changes nothing about the interval.
  Named<QCheckBox>(d, "ChkBoxHide")->click();
  EXPECT_FALSE(Named<QLineEdit>(d, "EdShowAgain")->isEnabled());
  EXPECT_FALSE(Named<QLabel>(d, "LbShowAgain")->isEnabled());
}

// Stacking is checked in two ways: by hit-testing each covered control, and by comparing positions
// in the children lists of the dialog and of GroupHide.
TEST_F(LayoutTest, CoverLiesAboveTheFieldsAndLabelsBeneathEveryOtherControl) {
  TForm2* d = Open();
  const QList<QWidget*> covered = {Named<QLabel>(d, "Label1"), Named<QLabel>(d, "Label2"),
                                   Named<QLabel>(d, "Label3"), Named<QLabel>(d, "Label4"),
                                   Named<QLabel>(d, "Label5"), Named<QLabel>(d, "Label6"),
                                   Named<QLabel>(d, "Label7"), Named<QLabel>(d, "Label8"),
                                   Named<QLabel>(d, "Label9"), Named<QLabel>(d, "Label10")};
  for (QWidget* w : covered + Covered()) {
    // The x position tells controls apart in the trace should an object name be empty or shared.
    SCOPED_TRACE(w->objectName().toStdString() + " " + std::to_string(w->x()));
    // Containment comes first because the next check probes the centre alone; a control sticking
    // out at an edge would still pass that one.
    EXPECT_TRUE(Named<TCoverPanel>(d, "PnlCover")->geometry().contains(w->geometry()));
    // childAt() gives the topmost visible child at a point and descends into nested ones, skipping
    // those transparent to the mouse. The result has to be the panel itself, so the caption label
    // that fills it must not be hit.
    EXPECT_EQ(d->childAt(w->geometry().center()), Named<TCoverPanel>(d, "PnlCover"));
  }
  // Stacking order is the order of the children list, the last on top.
  const QObjectList& children = d->children();
  // Starting values that lose every comparison: -1 lies below any index and the size lies above
  // any.
  qsizetype highestLabel = -1, lowestOther = children.size();
  for (qsizetype i = 0; i < children.size(); ++i) {
    auto* w = qobject_cast<QWidget*>(children[i]);
    // The children list also holds objects that are no widgets, and possibly windows of their own;
    // neither takes part in the stacking inside the dialog.
    if (w == nullptr || w->isWindow()) continue;
    if (qobject_cast<QLabel*>(w))
      highestLabel = std::max(highestLabel, i);
    else
      lowestOther = std::min(lowestOther, i);
  }
  // Highest label against lowest other widget, so a single label above any other direct child
  // fails, whether or not the two overlap. The cover counts among the others; its own caption does
  // not appear, being no direct child of the dialog.
  EXPECT_LT(highestLabel, lowestOther);
  const QObjectList& inGroup = Named<TGroupBox>(d, "GroupHide")->children();
  // Children of GroupHide are stacked in a list of their own, which the loop over the dialog's
  // children does not reach.
  EXPECT_LT(inGroup.indexOf(Named<QLabel>(d, "LbShowAgain")),
            inGroup.indexOf(Named<QCheckBox>(d, "ChkBoxHide")));
  EXPECT_LT(inGroup.indexOf(Named<QLabel>(d, "LbShowAgain")),
            inGroup.indexOf(Named<QLineEdit>(d, "EdShowAgain")));
}

TEST_F(LayoutTest, TabOrderFollowsTheDesignAndSkipsTheCoveredFields) {
  TForm2* d = Open();
  // The dialog opens with the focus on the first field that the cover leaves free. The forward
  // walk further down starts from here without setting the focus itself.
  EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdCaptTitle"));
  for (QWidget* w : Covered()) {
    // ClickFocus leaves out Qt::TabFocus, so Tab passes over these fields, while a click or
    // setFocus() can still reach them.
    EXPECT_EQ(w->focusPolicy(), Qt::ClickFocus);
  }
  // The casts give the braced list one element type; with mixed pointer types the loop would not
  // compile.
  for (QWidget* w : {static_cast<QWidget*>(Named<TCoverPanel>(d, "PnlCover")),
                     static_cast<QWidget*>(Named<QFrame>(d, "Panel1")),
                     static_cast<QWidget*>(Named<QFrame>(d, "Panel2")),
                     static_cast<QWidget*>(Named<TGroupBox>(d, "GroupHide")),
                     static_cast<QWidget*>(Named<TRadioGroup>(d, "RadioGroupDefButton")),
                     static_cast<QWidget*>(Named<TRadioGroup>(d, "RadioGroupClipBtnCapt")),
                     static_cast<QWidget*>(Named<QLabel>(d, "Label11"))})
    EXPECT_FALSE(IsTabStop(w));

  // The whole chain, covered fields included, in the designed order.
  // clang-format off
  const QList<QWidget*> expected = {
      Named<QLineEdit>(d, "EdY"), Named<QLineEdit>(d, "EdM"), Named<QLineEdit>(d, "EdD"), Named<QLineEdit>(d, "EdH"), Named<QLineEdit>(d, "EdN"), Named<QPushButton>(d, "BtnNow"), Named<QLineEdit>(d, "EdCigPerDay"), Named<QLineEdit>(d, "EdYenPerBox"),
      Named<QLineEdit>(d, "EdCaptTitle"), Named<QLineEdit>(d, "EdCaptTime"), Named<QLineEdit>(d, "EdCaptCig"), Named<QLineEdit>(d, "EdCaptYen"), Named<QLineEdit>(d, "EdCaptLife"),
      Named<QPushButton>(d, "BtSetMaratDef"), Named<QCheckBox>(d, "ChkBoxHide"), Named<QLineEdit>(d, "EdShowAgain"), Named<QCheckBox>(d, "ChkBoxOnTop"), Named<QCheckBox>(d, "ChkBoxSmallTitle"),
      Named<QCheckBox>(d, "ChkBoxShowTaskBarVis"), Named<QCheckBox>(d, "ChkBoxShowTaskBarTime"), Named<TRadioGroup>(d, "RadioGroupDefButton")->Item(0),
      Named<TRadioGroup>(d, "RadioGroupDefButton")->Item(1), Named<TRadioGroup>(d, "RadioGroupClipBtnCapt")->Item(0),
      Named<TRadioGroup>(d, "RadioGroupClipBtnCapt")->Item(1), Named<QCheckBox>(d, "CbClip2ch"), Named<QCheckBox>(d, "CbCopyAndExit"), Named<QPushButton>(d, "ButtonDlgOK"),
      Named<QPushButton>(d, "ButtonDlgCancel")};
  // clang-format on
  QList<QWidget*> chain;
  // Qt's focus chain is a ring, so the walk can start anywhere and ends on coming back. It starts
  // at EdY because the expected list does; another start would give the same order rotated.
  QWidget* w = Named<QLineEdit>(d, "EdY");
  do {
    // The ring also runs through widgets that are no stops, such as labels and panels. Filtering
    // by the expected list drops them, and the comparison below still catches a missing control or
    // a wrong order.
    if (expected.contains(w)) chain.push_back(w);
    w = w->nextInFocusChain();
  } while (w != Named<QLineEdit>(d, "EdY"));
  EXPECT_EQ(chain, expected);

  // Tab walks the enabled tab stops; Shift+Tab from the first wraps past the covered fields.
  Named<QCheckBox>(d, "ChkBoxShowTaskBarVis")->setChecked(true);
  // EdShowAgain follows ChkBoxHide in the chain but is missing here: it is disabled, so Tab goes
  // straight on to ChkBoxOnTop.
  const QList<QWidget*> forward = {
      Named<QLineEdit>(d, "EdCaptTime"),      Named<QLineEdit>(d, "EdCaptCig"),
      Named<QLineEdit>(d, "EdCaptYen"),       Named<QLineEdit>(d, "EdCaptLife"),
      Named<QPushButton>(d, "BtSetMaratDef"), Named<QCheckBox>(d, "ChkBoxHide"),
      Named<QCheckBox>(d, "ChkBoxOnTop")};
  for (QWidget* next : forward) {
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
  // Back to the first reachable stop. The stops before it in the chain are the covered fields, so
  // going backwards has to pass them all and wrap round to the last button.
  Named<QLineEdit>(d, "EdCaptTitle")->setFocus();
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), Named<QPushButton>(d, "ButtonDlgCancel"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Named<QLineEdit>(d, "EdCaptTitle"));
}

// Runs all four combinations of checked items, so that each item of both groups is once the stop
// and once the one passed over.
TEST_F(LayoutTest, TabEntersEachRadioGroupAtItsCheckedItemOnly) {
  TForm2* d = Open();
  // ChkBoxShowTaskBarTime is the starting point of each walk and must be enabled for this, as a
  // disabled widget does not take the focus.
  Named<QCheckBox>(d, "ChkBoxShowTaskBarVis")->setChecked(true);
  for (const int def : {0, 1}) {
    // Counting down leaves the last round at def 1 and clip 0. The part after the loops builds on
    // that state.
    for (const int clip : {1, 0}) {
      SCOPED_TRACE(std::to_string(def) + std::to_string(clip));
      Named<TRadioGroup>(d, "RadioGroupDefButton")->SetItemIndex(def);
      Named<TRadioGroup>(d, "RadioGroupClipBtnCapt")->SetItemIndex(clip);
      Named<QCheckBox>(d, "ChkBoxShowTaskBarTime")->setFocus();
      Key(Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(),
                Named<TRadioGroup>(d, "RadioGroupDefButton")->Item(def));
      // One Tab leaves the group even when its first item is the checked one; the unchecked second
      // item is no stop.
      Key(Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(),
                Named<TRadioGroup>(d, "RadioGroupClipBtnCapt")->Item(clip));
      Key(Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), Named<QCheckBox>(d, "CbClip2ch"));
      // Two steps back from CbClip2ch: the first lands in the clip group, the second on the
      // checked item of the other group, also when that is not its last item.
      Key(Qt::Key_Backtab, Qt::ShiftModifier);
      Key(Qt::Key_Backtab, Qt::ShiftModifier);
      EXPECT_EQ(QApplication::focusWidget(),
                Named<TRadioGroup>(d, "RadioGroupDefButton")->Item(def));
    }
  }
  // A click on the other item moves the group's tab stop with the check.
  QRadioButton* first = Named<TRadioGroup>(d, "RadioGroupDefButton")->Item(0);
  // Item 1 is still checked from the last round, so this click changes the selection. The point is
  // near the left edge at half height, (6, 10) for an item 20 high.
  QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(6, first->height() / 2));
  // Had the click missed, the index would still be 1 and the focus checks below would say nothing
  // about moving the stop.
  ASSERT_EQ(Named<TRadioGroup>(d, "RadioGroupDefButton")->ItemIndex(), 0);
  Named<QCheckBox>(d, "ChkBoxShowTaskBarTime")->setFocus();
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Named<TRadioGroup>(d, "RadioGroupDefButton")->Item(0));
  Key(Qt::Key_Tab);
  // Item 0 because the last round left the clip group there; the click in the other group must not
  // have changed it.
  EXPECT_EQ(QApplication::focusWidget(), Named<TRadioGroup>(d, "RadioGroupClipBtnCapt")->Item(0));
}

}  // namespace
}  // namespace zumbrelo::dialogtest
