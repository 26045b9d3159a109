// The metronome on the "Sound 1" tab: start and stop, tempo presets, the four beat lamps in the
// top bar and the click notes on MIDI channel 15.
#include <algorithm>
#include <cmath>

#include "core/Module1.h"
#include "core/modGeneral.h"
#include "platform/ControlTable.h"
#include "platform/MidiOut.h"
#include "synth/ModSynth.h"
#include "synth/frmsynth.h"

namespace {
// Colour values keep red in the low byte, so 0x8000 is a half-bright green and 0x80 a half-bright
// red.
constexpr int32_t kDarkGreen = 0x8000;
constexpr int32_t kDarkRed = 0x80;
// One note for each beat in order; ModSynth::NoteOffset is added when a beat sounds.
constexpr int kClickNotes[4] = {54, 64, 70, 72};
const char* const kPushStyle =
    "QCheckBox, QRadioButton { background: rgb(224, 224, 224); border: 1px solid rgb(120, 120, 120);"
    " border-radius: 3px; padding: 0px; }"
    "QCheckBox:checked, QRadioButton:checked { background: rgb(150, 190, 235); border: 1px solid rgb(17, 80, 160); }"
    "QCheckBox::indicator, QRadioButton::indicator { width: 0px; height: 0px; }";
}  // namespace

// The rows name "Frame7" and "Frame1" as parents, so the tab pages and the toolbar strip must be
// built before this runs.
void frmsynth::createMetronome() {
  cMetronome1 = std::make_unique<cMetronome>();
  cMetronome1->onBeat = [this](int32_t& beat) { cMetronome1_onBeat(beat); };
  using namespace platform::rows;
  platform::buildControls(this, {
      checkBox("chkRunning", "Frame7", {90, 540, 1260, 300}, "Metronome", chkRunning).tip("Metronome On/Off"),
      checkBox("Check9", "Frame7", {1410, 540, 720, 300}, "Tone", Check9),
      panel("OptbeatFrame", "Frame7", {90, 900, 3000, 330}),  // the option buttons' own group
  });
  chkRunning->Click = [this] { chkRunning_Click(); };
  static const char* const caps[5] = {"30", "60", "120", "180", "240"};
  for (int i = 0; i < 5; ++i) {
    const QString caption = QString::fromLatin1(caps[i]);
    platform::buildControls(this, {option(QStringLiteral("Optbeat(%1)").arg(i), "OptbeatFrame", {i * 570, 0, 540, 300},
                                          caption, Optbeat[static_cast<size_t>(i)])
        .tip(i < 4 ? QStringLiteral("%1 beats per minute").arg(caption) : QString())});
    Optbeat[static_cast<size_t>(i)]->Click = [this, i] { Optbeat_Click(static_cast<int16_t>(i)); };
  }
  for (platform::CheckBox* c : {chkRunning, Check9}) c->setStyleSheet(QString::fromLatin1(kPushStyle));
  for (platform::OptionButton* o : Optbeat) o->setStyleSheet(QString::fromLatin1(kPushStyle));
  // Selected at start without running its handler: the tempo is already 120.
  Optbeat[2]->Click = nullptr;
  Optbeat[2]->SetValue(true);
  Optbeat[2]->Click = [this] { Optbeat_Click(2); };

  // Four beat lamps, 435 twips apart, in a frame one pixel wider than them on each side.
  platform::buildControls(
      this, {picture("Picmetro", "Frame1", {3400, 120, 3 * 435 + 350 + 30, 350 + 30}, Picmetro)});
  Picmetro->SetBackColor(static_cast<int32_t>(0xC0C0C0));
  // Lamps start at 15, 450, 885 and 1320 twips; the last ends at 1670 in a frame 1685 wide, which
  // leaves the 15-twip margin on the right.
  for (int i = 0; i < 4; ++i)
    platform::buildControls(this, {picture(QStringLiteral("pctBeat(%1)").arg(i), "Picmetro",
                                           {15 + i * 435, 15, 350, 350}, pctBeat[static_cast<size_t>(i)])});
  Picmetro->hide();
}

// Runs for a click on the box and again from Optbeat_Click, which uses it to restart a running
// metronome at a new tempo.
void frmsynth::chkRunning_Click() {
  if (chkRunning->Value() == 1) {
    Picmetro->show();
    // The tempo must be set before the start. The text can hold any number, so it is clamped to
    // the int32_t range first: casting a double outside that range is undefined.
    cMetronome1->SetBeatsPerMinute(static_cast<int32_t>(
        std::clamp(modGeneral::RoundHalfEven(modGeneral::Val(txtValue->Text())), -2147483648.0, 2147483647.0)));
    cMetronome1->StartMetronome();
  } else {
    Picmetro->hide();
    cMetronome1->StopMetronome();
  }
}

void frmsynth::Optbeat_Click(int16_t Index) {
  if (Index < 0 || Index > 4) return;
  platform::OptionButton* o = Optbeat[static_cast<size_t>(Index)];
  // Only the button that is now selected may set the tempo.
  if (!o->Value()) return;
  txtValue->SetText(o->text());
  const float track = 2235, thumb = 105;
  // The track's 2235 twips stand for 300 beats per minute, less the thumb's 105: 120 gives 894 -
  // 105 = 789.
  setThumb(SlBeats, track * static_cast<float>(modGeneral::Val(o->text())) / 300 - thumb);
  // A stopped metronome just keeps the new tempo in txtValue until it is started.
  if (chkRunning->Value() == 1) chkRunning_Click();
}

void frmsynth::cMetronome1_onBeat(int32_t& Beat) {
  ResetColors();
  // A beat outside 1 to 4 leaves the lamps at their resting colours and plays nothing.
  if (Beat < 1 || Beat > 4) return;
  const auto lamp = static_cast<size_t>(Beat - 1);
  pctBeat[lamp]->SetBackColor(pctBeatTag[lamp]);
  if (Check9->Value() != 1) return;
  // Adding 3 modulo 4 steps back one beat, so beat 1 (lamp 0) releases the note of beat 4, which
  // is 72.
  const int before = kClickNotes[(lamp + 3) % 4] + ModSynth::NoteOffset;
  const int now = kClickNotes[lamp] + ModSynth::NoteOffset;
  // The status is the low byte, the note the second and the velocity the third. With no offset,
  // beat 1 sends 0x488E to release note 72, then 0x7F369E to strike note 54. Notes outside 0 to
  // 127 are skipped, since they would spill into the neighbouring byte.
  if (before >= 0 && before <= 127) midiOutShortMsg(Module1::MidiOutHandle, static_cast<uint32_t>(before) * 256u + 0x8Eu);
  if (now >= 0 && now <= 127) midiOutShortMsg(Module1::MidiOutHandle, static_cast<uint32_t>(now) * 256u + 0x7F009Eu);
}

// The first lamp rests green and the others red, which marks the start of the bar even when no
// lamp is lit.
void frmsynth::ResetColors() {
  for (size_t i = 0; i < pctBeat.size(); ++i) pctBeat[i]->SetBackColor(i == 0 ? kDarkGreen : kDarkRed);
}
