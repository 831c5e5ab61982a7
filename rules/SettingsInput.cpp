// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/SettingsInput.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/Texts.h"
#include "counter/DateTime.h"
#include "counter/NumberText.h"
#include "settings/ValueSyntax.h"

namespace zumbrelo {

namespace {

// Carries the current settings along unchanged, so a failed outcome still holds a complete record
// with none of the dialog's edits.
DialogOutcome Failure(DialogOutcome::Kind kind, std::string message, const TSettings& current) {
  DialogOutcome out;
  out.kind = kind;
  out.message = std::move(message);
  out.settings = current;
  return out;
}

// The conversion error, with the whole text unchanged; the default error display adds the period.
DialogOutcome NotInteger(const std::string& text, const TSettings& current) {
  return Failure(DialogOutcome::ConversionError, "'" + text + "'" + Sjis(Txt::NotInteger), current);
}

}  // namespace

// Overwrites just the five date and time fields. Seconds are not shown, and DialogToSettings
// encodes them as 0, so storing an untouched dialog cuts the start time to the whole minute.
void ShowStartTime(TDateTime value, DialogFields& fields) {
  const TPastTime split = SplitDateTime(value);
  fields.Year = IntToStr(split.Year);
  fields.Month = IntToStr(split.Month);
  fields.Day = IntToStr(split.Day);
  fields.Hour = IntToStr(split.Hour);
  fields.Minute = IntToStr(split.Min);
}

DialogFields SettingsToDialog(const TSettings& settings, const CaptionTexts& shownCaptions,
                              const std::string& shownClipCaption) {
  DialogFields f;
  ShowStartTime(settings.StartTime, f);
  f.CigPerDay = IntToStr(settings.CigsPerDay);
  f.YenPerBox = IntToStr(settings.YensPerBox);
  f.Captions = shownCaptions;
  f.Hide = settings.HideWindow;
  f.ShowAgain = IntToStr(settings.BackAfter);
  f.OnTop = settings.StayOnTop;
  f.SmallTitle = settings.TitleBarSmall;
  f.TaskBarVis = settings.TaskBarVisualize;
  f.TaskBarTime = settings.TaskBarShowTime;
  // Any text other than exactly "Conf" selects index 1, which DialogToSettings then stores as
  // "Clip".
  f.DefButtonIndex = settings.DefaultButton == "Conf" ? 0 : 1;
  // Taken from the caption on show, not from settings.ClipCapt, because ClipButtonCaption leaves
  // the caption alone for values other than 0 and 1.
  f.ClipCaptIndex = shownClipCaption == Sjis(Txt::ClipHalfWidth) ? 0 : 1;
  f.Clip2ch = settings.CopyToBBS;
  f.CopyAndExit = settings.ExitProgram;
  return f;
}

// The order of the checks decides which problem is reported when there are several: unreadable
// date numbers, then the leap day, then the date and time ranges, then the two counts.
DialogOutcome DialogToSettings(const DialogFields& fields, const TSettings& current) {
  // Every field is converted and checked first; the record is built only when all pass.
  std::uint16_t date[5] = {};  // year, month, day, hour, minute: low 16 bits of each integer
  const std::string* const dateTexts[5] = {&fields.Year, &fields.Month, &fields.Day, &fields.Hour,
                                           &fields.Minute};
  for (int i = 0; i < 5; ++i) {
    const std::optional<std::int32_t> v = ParseInteger(*dateTexts[i]);
    // Stops at the first unreadable field, in the order year to minute, and quotes that field's
    // text.
    if (!v) return NotInteger(*dateTexts[i], current);
    // Keeps the value modulo 65536: 67560 becomes 2024 and -1 becomes 65535. The checks below see
    // just the reduced number.
    date[i] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(*v));
  }
  const auto [year, month, day, hour, minute] = date;

  // Must come before EncodeDate, whose failure gives only the general message; here the message
  // can name the year, as for 29 February 2023.
  if (month == 2 && day == 29 && !IsLeapYear(year))
    return Failure(DialogOutcome::DateMessage,
                   Sjis(Txt::DateMissing) + "\r\n" + Sjis(Txt::LeapOpen) + IntToStr(year) +
                       Sjis(Txt::LeapClose),
                   current);

  const std::optional<TDateTime> datePart = EncodeDate(year, month, day);
  const std::optional<TDateTime> timePart = EncodeTime(hour, minute, 0, 0);
  if (!datePart || !timePart)
    return Failure(DialogOutcome::DateMessage, Sjis(Txt::DateInvalid), current);

  const std::optional<std::int32_t> cigs = ParseInteger(fields.CigPerDay);
  if (!cigs) return NotInteger(fields.CigPerDay, current);
  const std::optional<std::int32_t> yens = ParseInteger(fields.YenPerBox);
  if (!yens) return NotInteger(fields.YenPerBox, current);

  DialogOutcome out;
  out.kind = DialogOutcome::Stored;
  TSettings& s = out.settings;
  // Start from the current record, so whatever is not assigned below keeps its value.
  s = current;
  s.StartTime = *timePart + *datePart;
  // A negative count is stored as 0 rather than refused: "-3" gives 0. The next line does the same
  // for the price.
  s.CigsPerDay = *cigs < 0 ? 0 : *cigs;
  s.YensPerBox = *yens < 0 ? 0 : *yens;
  // A caption pasted with a line break stays one caption on one line of the file.
  CaptionTexts captions = fields.Captions;
  // Works on a copy and swaps character for character, so "a\r\nb" becomes "a", two spaces, "b".
  // It has to run before EncodeCaptions joins the captions into one setting.
  for (std::string& caption : captions)
    std::replace_if(
        caption.begin(), caption.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; },
        ' ');
  s.LabelCaptions = EncodeCaptions(captions);
  s.HideWindow = fields.Hide;
  // Unlike the other numbers, unreadable text here is no error and counts as 5. A readable "0" or
  // "-2" is raised to 1, so BackAfter is at least 1.
  const std::int32_t backAfter = ParseInteger(fields.ShowAgain).value_or(5);
  s.BackAfter = backAfter <= 0 ? 1 : backAfter;
  s.StayOnTop = fields.OnTop;
  s.TitleBarSmall = fields.SmallTitle;
  s.TaskBarVisualize = fields.TaskBarVis;
  s.TaskBarShowTime = fields.TaskBarTime;
  // With an index other than 0 or 1, DefaultButton keeps the value copied from current.
  if (fields.DefButtonIndex == 0)
    s.DefaultButton = "Conf";
  else if (fields.DefButtonIndex == 1)
    s.DefaultButton = "Clip";
  // The index is the stored value: 0 and 1 are the two cases that ClipButtonCaption turns into a
  // caption.
  s.ClipCapt = fields.ClipCaptIndex;
  s.CopyToBBS = fields.Clip2ch;
  s.ExitProgram = fields.CopyAndExit;
  return out;
}

// Compares what the fields hold, not what it would convert to, so "5" against "05" counts as a
// change. The result follows the order of the checks and is empty when both sides match.
std::vector<SettingsField> ChangedFields(const DialogFields& a, const DialogFields& b) {
  std::vector<SettingsField> changed;
  auto check = [&](bool differs, SettingsField field) {
    if (differs) changed.push_back(field);
  };
  // The five date and time fields feed one setting, so changing several of them still lists
  // StartTime once.
  check(a.Year != b.Year || a.Month != b.Month || a.Day != b.Day || a.Hour != b.Hour ||
            a.Minute != b.Minute,
        &TSettings::StartTime);
  check(a.CigPerDay != b.CigPerDay, &TSettings::CigsPerDay);
  check(a.YenPerBox != b.YenPerBox, &TSettings::YensPerBox);
  check(a.Captions != b.Captions, &TSettings::LabelCaptions);
  check(a.Hide != b.Hide, &TSettings::HideWindow);
  check(a.ShowAgain != b.ShowAgain, &TSettings::BackAfter);
  check(a.OnTop != b.OnTop, &TSettings::StayOnTop);
  check(a.SmallTitle != b.SmallTitle, &TSettings::TitleBarSmall);
  check(a.TaskBarVis != b.TaskBarVis, &TSettings::TaskBarVisualize);
  check(a.TaskBarTime != b.TaskBarTime, &TSettings::TaskBarShowTime);
  check(a.DefButtonIndex != b.DefButtonIndex, &TSettings::DefaultButton);
  check(a.ClipCaptIndex != b.ClipCaptIndex, &TSettings::ClipCapt);
  check(a.Clip2ch != b.Clip2ch, &TSettings::CopyToBBS);
  check(a.CopyAndExit != b.CopyAndExit, &TSettings::ExitProgram);
  return changed;
}

}  // namespace zumbrelo
