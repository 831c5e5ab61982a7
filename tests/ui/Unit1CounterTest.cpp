// SPDX-License-Identifier: GPL-3.0-or-later
// The tick's texts, the title, the progress bars and the clipboard report, on an injected clock.

#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "counter/Schedule.h"
#include "tests/ui/Unit1Fixture.h"
#include "ui/shared/AppTitle.h"

namespace zumbrelo::mainwindowtest {
namespace {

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
  form.EdtFreeYens->setText(QStringLiteral("typed"));
  TickAt(Elapsed(14, 13, 20, 45) + 0.5 / 86400);  // same second: the gate holds
  EXPECT_EQ(form.EdtFreeYens->text(), QStringLiteral("typed"));
  TickAt(Elapsed(14, 13, 20, 46));
  EXPECT_EQ(form.EdtPastS->text(), QStringLiteral("46"));
  EXPECT_EQ(form.EdtPastD->selectedText(), QStringLiteral("14"));
  EXPECT_EQ(form.EdtFreeYens->text(), QStringLiteral("4075.705"));
}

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

// --- One wake a second ---

// The clock `ms` milliseconds on from a reading.
TDateTime Later(TDateTime now, double ms) {
  return now + ms / 86'400'000.0;
}

TEST_F(MainWindowCounter, EachTickArmsOneWakeJustPastTheNextSecond) {
  TForm1& form = Create(Counter("20", "280"));
  EXPECT_TRUE(form.Timer1->isSingleShot());
  EXPECT_EQ(form.Timer1->timerType(), Qt::PreciseTimer);
  TickAt(Later(Elapsed(14, 13, 20, 45), 300));
  EXPECT_EQ(form.EdtPastS->text(), QStringLiteral("45"));
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(form.Timer1->interval(), 702);
  // Each wake, when the clock has gone on by the armed time, shows the next second and arms a
  // whole second, over a minute, an hour and a day.
  const struct { const char *h, *n, *s; } seconds[] = {{"13", "20", "46"}, {"13", "20", "47"}};
  for (const auto& want : seconds) {
    TickAt(Later(now_, form.Timer1->interval()));
    EXPECT_EQ(form.EdtPastH->text(), QLatin1String(want.h));
    EXPECT_EQ(form.EdtPastN->text(), QLatin1String(want.n));
    EXPECT_EQ(form.EdtPastS->text(), QLatin1String(want.s));
    EXPECT_EQ(form.Timer1->interval(), 1000);
  }
  TickAt(Later(Elapsed(14, 23, 59, 58), 2));
  for (const char* s : {"59", "0", "1"}) {
    TickAt(Later(now_, form.Timer1->interval()));
    EXPECT_EQ(form.EdtPastS->text(), QLatin1String(s));
    EXPECT_EQ(form.Timer1->interval(), 1000);
  }
  EXPECT_EQ(form.EdtPastD->text(), QStringLiteral("15"));
  EXPECT_EQ(form.EdtPastH->text(), QStringLiteral("0"));
  EXPECT_EQ(form.EdtFreeYens->text(), QStringLiteral("4200.003"));
}

TEST_F(MainWindowCounter, AJumpOfTheClockIsFollowedAtTheNextWake) {
  struct Case {
    const char* name;
    double jumpMs;  // how far the clock jumps just after a wake
    const char* days;
    QStringList hms;
    int nextInterval;
  } const cases[] = {
      {"back", -(3600.0 + 2 * 60 + 3.5) * 1000, "14", {"12", "18", "42"}, 500},
      {"forward", (2 * 86400.0 + 5 * 3600 + 7.25) * 1000, "16", {"18", "20", "53"}, 750},
      {"back a day", -86400.0 * 1000 - 1100, "13", {"13", "20", "44"}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm1& form = Create(Counter("20", "280"));
    TickAt(Later(Elapsed(14, 13, 20, 45), 2));
    // However soon after this wake the clock jumps, the next comes within a second and shows
    // the new time.
    ASSERT_LE(form.Timer1->interval(), 1000 + kSecondMarginMs);
    TickAt(Later(now_, form.Timer1->interval() + c.jumpMs));
    EXPECT_EQ(form.EdtPastD->text(), QLatin1String(c.days));
    EXPECT_EQ(QStringList({form.EdtPastH->text(), form.EdtPastN->text(), form.EdtPastS->text()}),
              c.hms);
    // Armed anew from the jumped clock's own second.
    EXPECT_EQ(form.Timer1->interval(), c.nextInterval);
  }
}

TEST_F(MainWindowCounter, SecondsGateAndStartGuardHoldBetweenWakes) {
  TForm1& form = Create(Counter("20", "280"));
  TickAt(Later(Elapsed(14, 13, 20, 45), 2));
  form.EdtFreeYens->setText(QStringLiteral("typed"));
  // A wake in the same second (the clock ran slow) refreshes nothing and arms the rest.
  TickAt(Later(now_, 600));
  EXPECT_EQ(form.EdtFreeYens->text(), QStringLiteral("typed"));
  EXPECT_EQ(form.Timer1->interval(), 400);
  // A jump of whole minutes keeps the seconds: nothing is refreshed, not even the minutes.
  TickAt(Later(Elapsed(14, 13, 25, 45), 500));
  EXPECT_EQ(form.EdtPastN->text(), QStringLiteral("20"));
  EXPECT_EQ(form.EdtFreeYens->text(), QStringLiteral("typed"));
  TickAt(Later(Elapsed(14, 13, 25, 46), 2));
  EXPECT_EQ(form.EdtPastN->text(), QStringLiteral("25"));
  EXPECT_EQ(form.EdtPastS->text(), QStringLiteral("46"));

  // No start: the ticks touch nothing, and the timer stays armed for when one is set.
  for (const char* start : {"36892", "0"}) {
    TForm1& unset = Create(IniText().Set("Start", start));
    for (int ms : {2, 1002, 1500}) {
      TickAt(Later(Elapsed(3, 1, 2, 3), ms));
      EXPECT_EQ(unset.EdtPastS->text(), QStringLiteral("0")) << start;
      EXPECT_TRUE(unset.Timer1->isActive());
      EXPECT_EQ(unset.Timer1->interval(), ms == 1500 ? 502 : 1000);
    }
    EXPECT_EQ(Tick.LastSecond, 60);
    Settings.StartTime = kStart;
    TickAt(Later(now_, unset.Timer1->interval()));
    EXPECT_EQ(unset.EdtPastS->text(), QStringLiteral("5"));
  }
}

TEST_F(MainWindowCounter, TheArmedTimerWakesTheTick) {
  TForm1& form = Create(Counter("20", "280"));
  TickAt(Later(Elapsed(14, 13, 20, 45), 995));
  EXPECT_EQ(form.Timer1->interval(), 7);
  now_ = Later(Elapsed(14, 13, 20, 46), 2);  // where the clock will be when it fires
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.EdtPastS->text() == QLatin1String("46"); }));
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(form.Timer1->interval(), 1000);
}

// Colour changes along the middle row of the bar's filled part: a band has none inside, a row
// of segments has a gap after each one.
int ColourChanges(QProgressBar* bar) {
  const QImage image = bar->grab().toImage();
  const int y = image.height() / 2;
  const int filled = image.width() * bar->value() / std::max(1, bar->maximum());
  int changes = 0;
  for (int x = 3; x < filled - 3; ++x)
    if (image.pixel(x, y) != image.pixel(x - 1, y)) ++changes;
  return changes;
}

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
  EXPECT_GT(segmented, 20);
  EXPECT_LE(smooth, 2);
}

// --- The clipboard report ---

QString ReportLines(std::initializer_list<const char*> lines) {
  QString text;
  for (const char* line : lines) text += QString::fromUtf8(line) + QStringLiteral("\r\n");
  return text;
}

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
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(form.BtnClip, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.report);
    EXPECT_TRUE(form.isVisible());
  }
}

TEST_F(MainWindowCounter, ReportTakesTheLifeFiguresAsTheEditsShowThem) {
  TForm1& form = Create(Counter("20", "280").Set("CopyToBBS", "0"));
  TickAt(Elapsed(14, 13, 20, 45));
  form.EdtLifeD->setText(QStringLiteral("1234"));
  form.BtnClipClick();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(
      QStringLiteral("延びた寿命　1234日 2時間41分\r\n")));
}

TEST_F(MainWindowCounter, ExitProgramClosesTheWindowAfterTheCopyAndSaves) {
  TForm1& form = Create(Counter("20", "280").Set("ExitProgram", "1").Set("X", "222"));
  Show();
  TickAt(Elapsed(14, 13, 20, 45));
  Settings.YensPerBox = 300;
  QSignalSpy closed(&form, &TForm1::Closed);
  form.BtnClipClick();
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("禁煙時間")));
  const std::string ini = ReadIni();
  EXPECT_NE(ini.find("\r\nYensPerBox=300\r\n"), std::string::npos);
  EXPECT_NE(ini.find("\r\nX=222\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zumbrelo::mainwindowtest
