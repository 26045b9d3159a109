/*
 * Builds the row of channel labels and carries out the choice of a track and its instrument. A
 * label click runs Label8_Click, then TrackSel_Click, then Command9_Click, which gives the track
 * its instrument; the toolbar is told afterwards. The two combo handlers change the instrument of
 * the current track directly, one for tracks 0 to 7 and the other for 8 to 12. They all meet in
 * Module1::CurrentTrack.
 */
#include "core/Form1.h"

#include "frame/Form3.h"
#include "platform/ControlTable.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"

#include <QFont>

namespace {

// The lefts step by 300 twips, the width of a label, so neighbours touch; the step of 500 from
// track 7 to track 8 sets the melodic tracks apart from the percussion ones.
struct LabelDesign {
  int32_t back;
  QColor text;
  int left;  // twips
};

// Index = track; track 9 has no label.
const std::array<LabelDesign, 13> kLabels{{
    {0x000000FF, Qt::white, 100},  {0x00FF0000, Qt::white, 400},  {0x0000FF00, Qt::black, 700},
    {0x00FF00FF, Qt::white, 1000}, {0x00FFFF00, Qt::black, 1300}, {0x000080FF, Qt::black, 1600},
    {0x0080FFFF, Qt::black, 1900}, {0x00FFC0C0, Qt::black, 2200}, {0x00C000C0, Qt::white, 2700},
    {0, Qt::black, 0},             {0x000000C0, Qt::white, 3000}, {0x00C00000, Qt::white, 3300},
    {0x0000C0C0, Qt::black, 3600},
}};

// The channel number shown for a track: tracks 0..9 count from 1, the lanes 10..12 by number.
int16_t channelNumber(int16_t index) { return static_cast<int16_t>(index <= 9 ? index + 1 : index); }

QString labelStyle(int32_t back, const QColor& text, bool border) {
  return QStringLiteral("background: %1; color: %2;%3")
      .arg(platform::toQColor(back).name(), text.name(),
           border ? QStringLiteral(" border: 1px solid black;") : QString());
}

// A stored instrument choice; a text that is no number gives the key's default too.
int16_t storedInstrument(platform::SettingKeyId key) {
  const int declared = QString::fromLatin1(platform::settingKey(key).defaultText).toInt();
  return static_cast<int16_t>(platform::settingInt(key).value_or(declared));
}

}  // namespace

void Form1::createChannelLabels() {
  // Without Pic2 the form itself is the bar. The panel starts 420 twips in, which is 28 pixels at
  // 15 twips each, so a bar 400 pixels wide gives 372 * 15 = 5580 twips.
  QWidget* bar = Pic2 ? Pic2 : static_cast<QWidget*>(this);
  using namespace platform::rows;
  // As wide as the bar, less the caption's room on the left.
  platform::buildControls(bar, {panel("Picture4", {}, {420, 210, std::max(1, bar->width() - 28) * 15, 300}, Picture4)});
  Picture4->setAutoFillBackground(true);
  QPalette pal = Picture4->palette();
  pal.setColor(QPalette::Window, platform::toQColor(0x00808080));
  Picture4->setPalette(pal);
  QFont bold(QStringLiteral("Sans Serif"));
  bold.setPointSizeF(8.25);
  bold.setBold(true);
  for (int16_t t = 0; t <= 12; ++t) {
    if (t == 9) continue;
    const LabelDesign& d = kLabels[static_cast<size_t>(t)];
    platform::Label* l = nullptr;
    platform::buildControls(bar, {label(QStringLiteral("Label8(%1)").arg(t), "Picture4", {d.left, 0, 300, 420},
                                        QString::number(channelNumber(t)), l)
                                      .tip(QStringLiteral("Ch %1 ").arg(channelNumber(t)))
                                      .tracking()});
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(labelStyle(d.back, d.text, t == 11));
    l->setCursor(Qt::PointingHandCursor);
    // The track is captured by value, as the loop variable is gone by the time of a click.
    l->Click = [this, t] { Label8_Click(t); };
    l->MouseMove = [this, t](int b, int s, float x, float y) { Label8_MouseMove(t, b, s, x, y); };
    Label8[static_cast<size_t>(t)] = l;
    // Kept as a number beside the label, so that Label8_Click can colour LblTrk without reading a
    // style sheet back.
    Label8BackColor[static_cast<size_t>(t)] = d.back;
  }
  platform::Label* caption = nullptr;
  platform::buildControls(bar, {
      label("ChCaption", {}, {90, 15, 270, 195}, "Ch", caption),
      label("LblTrk", {}, {75, 255, 225, 195}, {}, LblTrk),
  });
  QFont narrow = bold;
  narrow.setStretch(QFont::Condensed);
  caption->setFont(narrow);
  LblTrk->setFont(bold);
  LblTrk->setAlignment(Qt::AlignCenter);
  // The caption starts as track 0, channel 1, matching what a click on the first label would show.
  LblTrkBackColor = kLabels[0].back;
  LblTrk->setStyleSheet(labelStyle(LblTrkBackColor, Qt::white, false));
  LblTrk->SetCaption(QStringLiteral("1"));
}

void Form1::Label8_Click(int16_t Index) {
  if (Index < 0 || Index > 12 || !Label8[static_cast<size_t>(Index)]) return;  // track 9 has no label
  LblTrkBackColor = Label8BackColor[static_cast<size_t>(Index)];
  LblTrk->setStyleSheet(labelStyle(LblTrkBackColor, Qt::white, false));
  Module1::CurrentTrack = Index;
  const int16_t n = channelNumber(Index);
  LblTrk->SetCaption(QString::number(n));
  TrackSel_Click(Module1::CurrentTrack);
  Form3* toolbar = Form3::instance();
  toolbar->TrackSel_MouseDown(Index, 1, 0, 0, 0);
  // The toolbar's handler has just run, so its controls are touched only if it is still loaded,
  // and the track is read afresh from CurrentTrack.
  if (!Form3::isLoaded()) return;
  const int16_t track = Module1::CurrentTrack;
  if (track >= 0 && track <= 12) toolbar->Label2->SetCaption(QString::number(Module1::ChannelVolume[static_cast<size_t>(track)]));
  toolbar->Label15->SetCaption(QStringLiteral("Ch #%1 Volume").arg(n));
  DrawPolynoteStrip();
}

void Form1::Label8_MouseMove(int16_t Index, int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  if (Index < 0 || Index > 12 || !Label8[static_cast<size_t>(Index)]) return;
  // Agrees with channelNumber wherever a label exists; the two formulas differ at track 9 alone.
  const int n = Index <= 8 ? Index + 1 : Index;
  Label8[static_cast<size_t>(Index)]->setToolTip(QStringLiteral("Click to change to Channel %1").arg(n));
}

// Makes a track current, redraws its half of the score and applies the chosen instrument to it.
void Form1::TrackSel_Click(int16_t Index) {
  if (Index < 0 || Index > 12) return;
  Module1::CurrentTrack = Index;
  // Only melodic tracks count, and the mark only rises: with TracksUsed at 3, choosing track 5
  // makes it 5, and going back to track 2 leaves it there.
  if (Module1::CurrentTrack < 8 && Module1::CurrentTrack > TracksUsed) TracksUsed = Module1::CurrentTrack;
  NoteTrack = Index;
  CurrentColour = TrackColours[static_cast<size_t>(Index)];
  TrackNumber = static_cast<int16_t>(Index + 1);
  if (Index > 7) DrawBeatArray();
  else DrawNoteArray();
  // Choosing a track therefore also replaces its stored instrument and rewrites the instrument
  // cells of notes in the selected columns.
  Command9_Click();
}

namespace {
// The selected columns' notes (starts and held cells) of a track take the instrument.
void instrumentSelection(int16_t track, int16_t instrument) {
  // A start of -1 means nothing is selected. The end column is included, so 4 to 6 covers three
  // columns, and empty cells among them keep their instrument.
  if (Module1::SelectionStart < 0) return;
  for (int c = Module1::SelectionStart; c <= Module1::SelectionEnd; ++c)
    if (Module1::NoteArray.get(track, c, Module1::EmptyCell) > -1) Module1::InstrumentArray.set(track, c, instrument);
}
}  // namespace

void Form1::Command9_Click() {
  const int16_t track = Module1::CurrentTrack;
  if (track < 0 || track > 12) return;
  // Tracks 0 to 7 share one chosen instrument and 8 to 12 the other, so the track alone decides
  // which is applied.
  const int16_t i = track < 8 ? Module1::MelodyInstrument : Module1::PercussionInstrument;
  instrumentSelection(track, i);
  TrackInstrument[static_cast<size_t>(track)] = i;
  NoteTrack = track;
  ChangeInstrument(TrackInstrument[static_cast<size_t>(track)], NoteTrack);
}

void Form1::Combo1_Click() {
  // With no instrument name chosen yet, the number comes from the stored setting, or from its
  // declared default.
  if (Module1::MelodyInstrumentName.isEmpty()) Module1::MelodyInstrument = storedInstrument(platform::keys::Intrumentval);
  ActiveInstrument = Module1::MelodyInstrument;
  const int16_t track = Module1::CurrentTrack;
  // On a percussion track the choice is still remembered in ActiveInstrument, but no track or note
  // changes.
  if (track < 0 || track >= 8) return;
  instrumentSelection(track, Module1::MelodyInstrument);
  TrackInstrument[static_cast<size_t>(track)] = Module1::MelodyInstrument;
  NoteTrack = track;
  int16_t channel = track;
  ChangeInstrument(TrackInstrument[static_cast<size_t>(track)], channel);
}

// The percussion counterpart of Combo1_Click: it also sets ActiveDrum, and it leaves the score
// alone unless the current track is 8 to 12.
void Form1::Combo5_Click() {
  if (Module1::PercussionInstrumentName.isEmpty())
    Module1::PercussionInstrument = storedInstrument(platform::keys::Intrumentval2);
  ActiveInstrument = Module1::PercussionInstrument;
  ActiveDrum = Module1::PercussionInstrument;
  const int16_t track = Module1::CurrentTrack;
  if (track <= 7 || track > 12) return;
  instrumentSelection(track, Module1::PercussionInstrument);
  TrackInstrument[static_cast<size_t>(track)] = Module1::PercussionInstrument;
  NoteTrack = track;
  ChangeInstrument(TrackInstrument[static_cast<size_t>(track)], NoteTrack);
}
