// The tick's texts, the title, the progress bars and the clipboard report, on an injected clock.

#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

#include "main_window_fixture.h"

namespace zumbrelo::mainwindowtest {
namespace {

// Drives a main window through chosen moments and compares what it then shows, saves and copies.
// Tests build a settings file with Counter or IniText, open the window on it with Create, and move
// the injected clock with TickAt. Refreshes pass a gate on the clock's second, so ticks that must
// each take effect on one window need differing seconds. Texts reads the thirteen edits in a fixed
// order, from years past down to the last life figure, and lists made by Expected must keep that
// order. ColourChanges judges a bar by its pixels, and ReportLines builds the clipboard text.
QStringList Texts(const TForm1& form) {
  QStringList texts;
  for (QLineEdit* edit : {form.EdtPastY, form.EdtPastM, form.EdtPastD, form.EdtPastH, form.EdtPastN,
                          form.EdtPastS, form.EdtFreeCigs, form.EdtFreeYens, form.EdtLifeD,
                          form.EdtLifeH, form.EdtLifeN, form.EdtLifeS, form.EdtLifeL})
    texts << edit->text();
  return texts;
}

QStringList Expected(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* t : texts) list << QString::fromUtf8(t);
  return list;
}

// Start 45000 is the moment that Elapsed counts from, so a test's Elapsed(1, 0, 0, 0) shows one
// day.
IniText Counter(const char* cigs, const char* yens) {
  return std::move(IniText().Set("Start", "45000").Set("CigsPerDay", cigs).Set("YensPerBox", yens));
}

using MainWindowCounter = MainWindowFixture;

TEST_F(MainWindowCounter, RefreshWritesEveryFigure) {
  struct Case {
    const char *cigs, *yens;
    TDateTime now;
    QStringList texts;
  } const cases[] = {
      {"20", "280", Elapsed(0, 0, 0, 5),
       Expected({"0", "0", "0", "0", "0", "5", "0.0012", "0.016", "0", "0", "0", "0", "381"})},
      {"20", "280", Elapsed(1, 0, 0, 0),
       Expected({"0", "0", "1", "0", "0", "0", " 20.0000", "280.000", "0", "1", "50", "0", "000"})},
      {"15", "10", Elapsed(10, 0, 0, 1),
       Expected(
           {"0", "0", "10", "0", "0", "1", "150.0002", "75.000", "0", "13", "45", "0", "057"})},
      {"20", "280", Elapsed(14, 13, 20, 45),
       Expected({"0", "0", "14", "13", "20", "45", " 291.1215", "4075.701", "1", "2", "41", "10",
                 "104"})},
  };
  for (const Case& c : cases) {
    TForm1& form = Create(Counter(c.cigs, c.yens));
    TickAt(c.now);
    EXPECT_EQ(Texts(form), c.texts);
  }
}

// Both values count as no start. The two ticks fall in different seconds, so the seconds gate
// cannot be what keeps the figures still.
TEST_F(MainWindowCounter, NoStartLeavesTheDesignedTexts) {
  for (const char* start : {"36892", "0"}) {
    TForm1& form = Create(IniText().Set("Start", start));
    TickAt(Elapsed(3, 1, 2, 3));
    TickAt(Elapsed(3, 1, 2, 4));
    EXPECT_EQ(Texts(form),
              Expected({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "000"}))
        << start;
    EXPECT_EQ(form.Progress1D->value(), 0);
  }
}

TEST_F(MainWindowCounter, OnlyChangedTextsAreTouched) {
  TForm1& form = Create(Counter("20", "280"));
  TickAt(Elapsed(14, 13, 20, 45));
  // A user's selection in a figure that does not change survives the next refresh.
  form.EdtPastD->setSelection(0, 2);
  // A text that no refresh would write serves as a marker: it stays while the gate holds and gives
  // way to the figure once a refresh runs.
  form.EdtFreeYens->setText(QStringLiteral("typed"));
  TickAt(Elapsed(14, 13, 20, 45) + 0.5 / 86400);  // same second: the gate holds
  EXPECT_EQ(form.EdtFreeYens->text(), QStringLiteral("typed"));
  TickAt(Elapsed(14, 13, 20, 46));
  EXPECT_EQ(form.EdtPastS->text(), QStringLiteral("46"));
  // QLineEdit drops its selection on setText, so a selection still there shows that the unchanged
  // 14 was not written again.
  EXPECT_EQ(form.EdtPastD->selectedText(), QStringLiteral("14"));
  EXPECT_EQ(form.EdtFreeYens->text(), QStringLiteral("4075.705"));
}

// The days appear only from one day on, and the hour has no leading zero while the minutes do. One
// second past the minute the plain title is expected again.
TEST_F(MainWindowCounter, TitleShowsTheElapsedTimeAtWholeMinutesOnlyWhenAsked) {
  struct Case {
    const char* option;
    TDateTime now;
    const char* title;
  } const cases[] = {
      {"1", Elapsed(14, 13, 20, 0), "１３：２０  [14d]"},
      {"1", Elapsed(0, 5, 7, 0), "５：０７"},
      {"1", Elapsed(14, 13, 20, 1), "禁煙カウンター"},
      {"0", Elapsed(14, 13, 20, 0), "禁煙カウンター"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TForm1& form = Create(Counter("20", "280").Set("TaskBarShowTime", c.option));
    TickAt(c.now);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(form.windowIconText(), QString::fromUtf8(c.title));
    EXPECT_EQ(ApplicationTitle(), QString::fromUtf8(c.title));
    // The window's own caption stays the first label caption.
    EXPECT_EQ(form.Caption(), QStringLiteral("禁煙カウンター"));
  }
}

// Colour changes along the middle row of the bar's filled part: a band has none inside, a row
// of segments has a gap after each one.
int ColourChanges(QProgressBar* bar) {
  const QImage image = bar->grab().toImage();
  const int y = image.height() / 2;
  // Multiplying before dividing keeps the integer result from falling to zero for a bar that is
  // partly full. The maximum of at least 1 avoids a division by zero.
  const int filled = image.width() * bar->value() / std::max(1, bar->maximum());
  int changes = 0;
  // Three pixels are left out at both ends, so the bar's frame and the edge of the filled part are
  // not counted. A bar filled too little for that gives 0.
  for (int x = 3; x < filled - 3; ++x)
    if (image.pixel(x, y) != image.pixel(x - 1, y)) ++changes;
  return changes;
}

// A day has 288 steps of five minutes and three days have 864, with unfinished steps dropped: 5:07
// is 307 minutes, or 61 steps. One minute short of three days is still 863 and segmented.
TEST_F(MainWindowCounter, BarsFillInFiveMinuteStepsAndTurnSmoothWhenFull) {
  struct Case {
    TDateTime now;
    int oneDay;
    bool oneDaySmooth;
    int threeDays;
    bool threeDaysSmooth;
  } const cases[] = {
      // Each row in another second, so that the seconds gate lets every refresh through.
      {Elapsed(0, 0, 4, 59), 0, false, 0, false},
      {Elapsed(0, 5, 7, 1), 61, false, 0, false},
      {Elapsed(0, 23, 59, 2), 287, false, 0, false},
      {Elapsed(1, 0, 0, 3), 288, true, 288, false},
      {Elapsed(2, 12, 30, 4), 288, true, 726, false},
      {Elapsed(2, 23, 59, 5), 288, true, 863, false},
      {Elapsed(3, 0, 0, 6), 288, true, 864, true},
      {Elapsed(40, 0, 0, 7), 288, true, 864, true},
  };
  // One window takes all rows in order, so a bar must change its style while running and keep it
  // once full.
  TForm1& form = Create(Counter("20", "280"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    TickAt(c.now);
    EXPECT_EQ(form.Progress1D->value(), c.oneDay);
    EXPECT_EQ(TForm1::IsSmooth(form.Progress1D), c.oneDaySmooth);
    EXPECT_EQ(form.Progress3Ds->value(), c.threeDays);
    EXPECT_EQ(TForm1::IsSmooth(form.Progress3Ds), c.threeDaysSmooth);
  }
  // A start in the future empties both bars and leaves their styles alone.
  Settings.StartTime = now_ + 1.0;
  // No clock second is 60, so the next tick cannot be taken for one already shown.
  Tick.LastSecond = 60;
  TickAt(now_ + 1.0 / 86400);
  EXPECT_EQ(form.Progress1D->value(), 0);
  EXPECT_EQ(form.Progress3Ds->value(), 0);
  EXPECT_TRUE(TForm1::IsSmooth(form.Progress1D));
  EXPECT_TRUE(TForm1::IsSmooth(form.Progress3Ds));
}

TEST_F(MainWindowCounter, SegmentedAndSmoothBarsLookDifferent) {
  TForm1& form = Create(Counter("20", "280").Set("H", "150"));
  Show();
  // Seconds other than those of the ticks that ran while the window came up.
  TickAt(Elapsed(2, 23, 59, 5));  // three-day bar nearly full, segmented
  ASSERT_FALSE(TForm1::IsSmooth(form.Progress3Ds));
  const int segmented = ColourChanges(form.Progress3Ds);
  TickAt(Elapsed(3, 0, 0, 6));  // full, smooth
  ASSERT_TRUE(TForm1::IsSmooth(form.Progress3Ds));
  const int smooth = ColourChanges(form.Progress3Ds);
  // A gap changes the colour on entering and again on leaving, so a segmented bar goes well past
  // 20, while a smooth one has next to none.
  EXPECT_GT(segmented, 20);
  EXPECT_LE(smooth, 2);
}

// --- The clipboard report ---

QString ReportLines(std::initializer_list<const char*> lines) {
  QString text;
  for (const char* line : lines) text += QString::fromUtf8(line) + QStringLiteral("\r\n");
  return text;
}

// Counts are cut to whole numbers: 4075.701 yen is reported as 4075. With CopyToBBS on, each pair
// of spaces becomes one full-width space and an odd one stays, so seven spaces turn into three
// wide ones and a plain one.
TEST_F(MainWindowCounter, ClipButtonPutsTheReportOnTheClipboard) {
  struct Case {
    const char* copyToBBS;
    QString report;
  } const cases[] = {
      {"0", ReportLines({"禁煙時間  0年 0月14日13時間20分", "吸わなかった煙草      291本",
                         "浮いたタバコ代       4075円", "延びた寿命　  1日 2時間41分"})},
      {"1", ReportLines({"禁煙時間　0年 0月14日13時間20分", "吸わなかった煙草　　　291本",
                         "浮いたタバコ代　　　 4075円", "延びた寿命　　1日 2時間41分"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copyToBBS);
    TForm1& form = Create(Counter("20", "280").Set("CopyToBBS", c.copyToBBS));
    Show();
    TickAt(Elapsed(14, 13, 20, 45));
    // Cleared so that the second case cannot pass on a report left by the first.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(form.BtnClip, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.report);
    EXPECT_TRUE(form.isVisible());
  }
}

TEST_F(MainWindowCounter, ReportTakesTheLifeFiguresAsTheEditsShowThem) {
  TForm1& form = Create(Counter("20", "280").Set("CopyToBBS", "0"));
  TickAt(Elapsed(14, 13, 20, 45));
  // Four digits outgrow the three-column field of the report and must come out whole. The number
  // fits no elapsed time here, so it can only have been read from the edit.
  form.EdtLifeD->setText(QStringLiteral("1234"));
  form.BtnClipClick();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(
      QStringLiteral("延びた寿命　1234日 2時間41分\r\n")));
}

TEST_F(MainWindowCounter, ExitProgramClosesTheWindowAfterTheCopyAndSaves) {
  TForm1& form = Create(Counter("20", "280").Set("ExitProgram", "1").Set("X", "222"));
  Show();
  TickAt(Elapsed(14, 13, 20, 45));
  // Changed in memory only, after the file was read with 280, so finding 300 in the file below
  // shows that closing saved the settings.
  Settings.YensPerBox = 300;
  QSignalSpy closed(&form, &TForm1::Closed);
  form.BtnClipClick();
  // No wait is needed: the window has closed by the time the click handler returns.
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("禁煙時間")));
  const std::string ini = ReadIni();
  EXPECT_NE(ini.find("\r\nYensPerBox=300\r\n"), std::string::npos);
  EXPECT_NE(ini.find("\r\nX=222\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zumbrelo::mainwindowtest
