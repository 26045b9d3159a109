// The sound panel: the fourteen drag sliders, the channel settings and their controller
// messages, the instrument choice, the note-type group and the MIDI output device.
#include <QGroupBox>
#include <QTabWidget>
#include <array>
#include <algorithm>
#include <cmath>

#include "core/Module1.h"
#include "core/modGeneral.h"
#include "frame/FrmInst.h"
#include "platform/ControlTable.h"
#include "platform/MidiOut.h"
#include "platform/SettingKeys.h"
#include "synth/ModSynth.h"
#include "synth/frmsynth.h"

using platform::twipsToPixels;

namespace {
// One row per slider: the names of its three labels, its box in twips, its direction and its first
// thumb place. createSoundPanel builds the controls from these rows, and SliderMouseMove uses the
// same rows to turn a mouse position into a value. Only the geometry is held here; the value
// scales are in SliderMouseMove.
struct SliderDef {
  const char* track;
  const char* thumb;
  const char* groove;
  bool vertical;
  float length;      // track length, twips
  // Must agree with the text the value's box starts with, because placing the thumb writes no
  // value. For LblSpeed 0.25 stands for 13 - 12 * 0.25 = 10, the first text of Text2; for LblTempo
  // 0.4 stands for 4 * 50 = 200, as in Text8.
  float startThumb;  // the thumb's design place as a fraction of L - t
  const char* parent;
  int left, top;     // twips
};
// Must stay below the shortest track (450), since L - t is the thumb's travel and the divisor when
// a position becomes a fraction.
constexpr float kThumb = 105;  // thumb length, twips

// Indexed by slider id, like Sliders, so the row order must follow the Sl... ids; a row out of
// place would give one slider's geometry to another's value.
const SliderDef kSliders[frmsynth::SliderCount] = {
    {"Lblbeats", "LblBeatsptr", "Label20", false, 2235, 120.f / 300.f, "Frame7", 90, 300},
    {"LblCh", "LblChPtr", "Label16", false, 945, 0, "Frame7", 3180, 300},
    {"lblVolume", "lblVolumePtr", "Label13", false, 600, 1, "Frame7", 3180, 870},
    {"LblMod", "lblModPtr", "Label1(7)", true, 450, 0, "EffectSliders", 450, 270},
    {"LblPan", "LblPanPtr", "Label1(1)", true, 450, 0.5f, "EffectSliders", 1275, 270},
    {"LblReverb", "LblReverbPtr", "Label1(2)", true, 450, 0, "EffectSliders", 1935, 270},
    {"LblChorus", "LblChorusPtr", "Label1(9)", true, 450, 0, "EffectSliders", 2685, 270},
    {"LblOct", "LblOctPtr", "Label10", false, 720, 0.5f, "Frame2", 90, 300},
    {"LblCrd", "LblCrdPtr", "Label2", false, 1185, 0, "Frame2", 90, 870},
    {"LblStrum", "LblStrumPtr", "Label14", false, 705, 15.f / 600.f, "Frame2", 3060, 300},
    {"LblSpeed", "LblSpeedPtr", "Label9", false, 945, 0.25f, "Frame9", 3210, 300},
    {"LblPauses", "LblPausesPtr", "Label18", false, 945, 0, "Frame9", 3210, 810},
    {"LblTempo", "LblTempoPtr", "Label12", false, 945, 0.4f, "Frame10", 120, 510},
    {"LblFileSpeed", "LblFileSpeedPtr", "Label19", false, 945, 0.25f, "Frame10", 1230, 510},
};

// At 15 twips to the pixel this is 180 twips, the unit the layout rows use.
constexpr int kThickness = 12;  // pixels across a slider

// A single-precision number as text, up to seven significant digits.
QString singleText(float v) { return QString::number(static_cast<double>(v), 'g', 7); }

int nearestInt(double v) { return static_cast<int>(modGeneral::RoundHalfEven(v)); }

// The indicator is shrunk to nothing, so the background and border colours alone show whether a
// box is ticked.
const char* const kPushStyle =
    "QCheckBox, QRadioButton { background: rgb(224, 224, 224); border: 1px solid rgb(120, 120, 120);"
    " border-radius: 3px; padding: 1px 4px; }"
    "QCheckBox:checked, QRadioButton:checked { background: rgb(150, 190, 235); border: 1px solid rgb(17, 80, 160); }"
    "QCheckBox::indicator, QRadioButton::indicator { width: 0px; height: 0px; }";
}  // namespace

// Gives the place in twips as last passed to setThumb, before rounding to pixels; an id outside
// the table gives 0.
float frmsynth::ThumbOffset(int id) const {
  return id >= 0 && id < SliderCount ? Sliders[static_cast<size_t>(id)].thumbTwips : 0;
}

int frmsynth::StrumThumbOffset() const { return static_cast<int>(std::lround(ThumbOffset(SlStrum))); }

// Moves the thumb along the slider's own axis and leaves the other coordinate alone. It neither
// checks the id, nor limits the offset, nor changes the slider's value: callers do all three. The
// exact offset is kept in twips because the widget itself only holds whole pixels.
void frmsynth::setThumb(int id, float offset) {
  Slider& s = Sliders[static_cast<size_t>(id)];
  s.thumbTwips = offset;
  if (kSliders[id].vertical) s.thumb->move(s.thumb->x(), twipsToPixels(offset));
  else s.thumb->move(twipsToPixels(offset), s.thumb->y());
}

// Works in three stages that depend on their order: the captions, readouts and inner frames, then
// the sliders, whose parents include EffectSliders and Frame10 from the first stage, then styles
// and handlers, which need the pointers that buildControls filled in. Frame7, Frame2 and Frame9
// must exist before the call.
void frmsynth::createSoundPanel() {
  using namespace platform::rows;
  std::array<platform::Label*, 4> effectCaptions{};  // centred over their sliders
  // "Sound 1": beats per minute and the metronome, channel, volume, and four effect sliders.
  platform::buildControls(this, {
      label("BeatsCaption", "Frame7", {90, 30}, "Beats Per Minute").fit(),
      textBox("txtValue", "Frame7", {2400, 240, 540, 300}, "120", txtValue),
      label("ChannelCaption", "Frame7", {3180, 30}, "Channel").fit(),
      label("LblChannel", "Frame7", {4170, 240, 660, 270}, " Ch 0", LblChannel),
      label("VolumeCaption", "Frame7", {3180, 600}, "Volume").fit(),
      label("Label11", "Frame7", {3840, 810, 480, 270}, "127", Label11),
      panel("EffectSliders", "Frame7", {4890, 0, 3180, 1200}),
      label("ModCaption", "EffectSliders", {0, 0, 1080, 240}, " Modulation", effectCaptions[0]),
      label("LMod", "EffectSliders", {285, 780, 510, 270}, "000", LMod),
      label("PanCaption", "EffectSliders", {1080, 0, 570, 240}, "Pan", effectCaptions[1]),
      label("LPan", "EffectSliders", {1110, 780, 510, 270}, "00", LPan),
      label("ReverbCaption", "EffectSliders", {1650, 0, 750, 240}, "Reverb", effectCaptions[2]),
      label("LReverb", "EffectSliders", {1770, 780, 510, 270}, "000", LReverb),
      label("ChorusCaption", "EffectSliders", {2400, 0, 750, 240}, "Chorus", effectCaptions[3]),
      label("LChorus", "EffectSliders", {2520, 780, 510, 270}, "000", LChorus),
      // "Sound  2": transposition, chord type, strum, instrument and the note-type group.
      label("OctaveCaption", "Frame2", {90, 30}, "Octave").fit(),
      label("LblOctave", "Frame2", {900, 240, 750, 270}, "Oct  0", LblOctave),
      label("NoteTypeCaption", "Frame2", {90, 600}, "Note Type").fit(),
      label("LblChord", "Frame2", {1350, 810, 1500, 270}, "Note", LblChord),
      label("StrumCaption", "Frame2", {3060, 30}, "Strum Notes").fit(),
      label("StrumMarks", "Frame2", {3060, 510}, "< ||||  |  |  | > ").fit(),
      checkBox("Chkstrum", "Frame2", {3060, 810, 840, 300}, "Strum", Chkstrum).tip("Strum Notes"),
      label("LblInstrument", "Frame2", {4500, 240, 2250, 270}, "Nylon Guitar", LblInstrument),
      button("Command5", "Frame2", {6840, 225, 900, 330}, "Select", Command5).tip("Instrument:  Click to select"),
      picture("Picture3", "Frame2", {4500, 720, 1440, 390}, Picture3),
      checkBox("Check10", "Picture3", {30, 45, 420, 300}, "1", Check10).tip("Single Notes"),
      checkBox("Check2", "Picture3", {510, 45, 420, 300}, "2", Check2).tip("Polynotes on Spacebar down"),
      checkBox("Check8", "Picture3", {990, 45, 420, 300}, "3", Check8).tip("Always play polynotes"),
      panel("optChordFrame", "Frame2", Unplaced).hidden(),
      textBox("Text1", "Frame2", Unplaced, "1", Text1).hidden(),
      textBox("Text4", "Frame2", Unplaced, "0", Text4).hidden(),
      textBox("Text7", "Frame2", Unplaced, {}, Text7).hidden(),
      textBox("Text14", "Frame2", Unplaced, {}, Text14).hidden(),
      label("Label5", "Frame2", Unplaced, {}, Label5).hidden(),
      // "Compose": the composer's timing and file sliders, right of the composer's own buttons.
      label("SpeedCaption", "Frame9", {3210, 30}, "Playing Speed").fit(),
      label("PausesCaption", "Frame9", {3210, 540}, "Pauses").fit(),
      label("PausesSlow", "Frame9", {3210, 990}, "< ||||").fit(),
      label("PausesFast", "Frame9", {3810, 990}, "| | | >").fit(),
      group("Frame10", "Frame9", {4560, 0, 3390, 1260}, "File Saving Options", Frame10),
      label("TempoCaption", "Frame10", {120, 240}, "Tempo").fit(),
      textBox("Text8", "Frame10", {120, 750, 600, 300}, "200", Text8),
      label("CompressionCaption", "Frame10", {1230, 240}, "Compression").fit(),
      label("CompressionSlow", "Frame10", {1230, 750}, "< ||||").fit(),
      label("CompressionFast", "Frame10", {1830, 750}, "| | | >").fit(),
      textBox("Text2", "Frame9", Unplaced, "10", Text2).hidden(),
      textBox("Text11", "Frame9", Unplaced, "13", Text11).hidden(),
      textBox("Text12", "Frame9", Unplaced, "2.5", Text12).hidden(),
  });
  for (size_t t = 0; t < optChord.size(); ++t)
    platform::buildControls(this, {option(QStringLiteral("optChord(%1)").arg(t), "optChordFrame", Unplaced, {},
                                          optChord[t])});

  // Each slider: a borderless box holding the groove, the oval thumb and, over both, the track
  // that takes the mouse.
  for (int id = 0; id < SliderCount; ++id) {
    const SliderDef& d = kSliders[id];
    const int length = static_cast<int>(d.length), across = kThickness * 15, thumb = static_cast<int>(kThumb);
    const int width = d.vertical ? across : length, height = d.vertical ? length : across;
    // The three labels name this box as their parent, so its row comes first in the list below.
    const QString box = QString::fromLatin1(d.track) + QStringLiteral("Box");
    Slider& s = Sliders[static_cast<size_t>(id)];
    // Centres the 60-twip groove across the slider: 180 / 2 - 30 = 60, so it covers 60 to 120.
    const int groove = across / 2 - 30;
    platform::buildControls(this, {
        panel(box, d.parent, {d.left, d.top, width, height}),
        label(d.groove, box, d.vertical ? platform::Twips{groove, 0, 60, length} : platform::Twips{0, groove, length, 60},
              {}, s.groove),
        label(d.thumb, box, {0, 0, d.vertical ? across : thumb, d.vertical ? thumb : across}, {}, s.thumb),
        label(d.track, box, {0, 0, width, height}, {}, s.track).tracking(),
    });
    s.groove->setStyleSheet(QStringLiteral("background: rgb(150, 150, 150); border: 1px solid rgb(90, 90, 90);"));
    s.thumb->setStyleSheet(
        QStringLiteral("background: rgb(17, 113, 197); border: 1px solid rgb(0, 40, 90); border-radius: 3px;"));
    // The track lies on top of the groove and thumb, so any fill here would hide them.
    s.track->setStyleSheet(QStringLiteral("background: transparent;"));
    // The id is captured by value because the handlers run long after the loop variable is gone.
    s.track->MouseDown = [this, id](int b, int sh, float X, float Y) { SliderMouseDown(id, b, sh, X, Y); };
    s.track->MouseMove = [this, id](int b, int sh, float X, float Y) { SliderMouseMove(id, b, sh, X, Y); };
    s.track->MouseUp = [this, id](int b, int sh, float X, float Y) { SliderMouseUp(id, b, sh, X, Y); };
    // Only the picture is set here; the matching values are the initial texts and captions given
    // above.
    setThumb(id, d.startThumb * (d.length - kThumb));
  }
  // Second pointers to the same thumb labels. Moving a thumb through them would leave thumbTwips,
  // and so ThumbOffset, at the old place.
  LblBeatsptr = Sliders[SlBeats].thumb;
  LblStrumPtr = Sliders[SlStrum].thumb;

  for (platform::Label* l : effectCaptions) l->setAlignment(Qt::AlignCenter);
  // The readouts show whatever their captions become.
  for (platform::Label* l : {LblChannel, Label11, LMod, LPan, LReverb, LChorus, LblOctave, LblChord, LblInstrument}) {
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("background: white; border: 1px solid rgb(128, 128, 128);"));
    l->Change = [l] { l->setText(l->Caption()); };
  }
  for (platform::TextBox* t : {txtValue, Text8}) {
    t->setReadOnly(true);
    t->setAlignment(Qt::AlignCenter);
  }
  // This readout is taken out of the caption-to-text copying set up above, so
  // applyMelodyInstrument sets both its caption and its text.
  LblInstrument->Change = nullptr;
  LblInstrument->DblClick = [this] { LblInstrument_DblClick(); };
  Command5->Click = [this] { Command5_Click(); };
  Picture3->SetBackColor(platform::RGB(207, 207, 207));
  Picture3->setFocusPolicy(Qt::ClickFocus);
  for (platform::CheckBox* c : {Chkstrum, Check10, Check2, Check8}) c->setStyleSheet(QString::fromLatin1(kPushStyle));
  // Single notes is the starting choice. It is ticked before the Click handlers are attached, so
  // NoteTypeClicked does not run for it.
  Check10->SetValue(1);
  Check10->Click = [this] { Check10_Click(); };
  Check2->Click = [this] { Check2_Click(); };
  Check8->Click = [this] { Check8_Click(); };
  Text2->Change = [this] { Text2_Change(); };
  Text11->Change = [this] { Text11_Change(); };
}

// The tag "1" marks the slider as pressed and must be set before the move handler is called;
// otherwise the press would be taken for hovering. Passing the press on as a move makes a plain
// click act at once, without a drag.
void frmsynth::SliderMouseDown(int id, int Button, int Shift, float X, float Y) {
  if (id < 0 || id >= SliderCount) return;
  Sliders[static_cast<size_t>(id)].tag = QStringLiteral("1");
  SliderMouseMove(id, Button, Shift, X, Y);
}

// Turns a mouse position into a slider value. Without a press it only updates tooltips; with the
// left button it moves the thumb and sets the value from its place; with the right button it
// resets the slider. X and Y arrive in pixels, while the geometry is in twips, hence the factor
// 15.
void frmsynth::SliderMouseMove(int id, int Button, int Shift, float X, float Y) {
  (void)Shift;
  if (id < 0 || id >= SliderCount) return;
  Slider& s = Sliders[static_cast<size_t>(id)];
  const SliderDef& d = kSliders[id];
  const float L = d.length, t = kThumb;
  if (s.tag != QStringLiteral("1")) {
    // Hover: what a press there would choose.
    const float x = X * 15.0f;
    const int v = static_cast<int>(std::floor(10.0f * x / (L - t / 2)));
    if (id == SlCrd) s.track->setToolTip(ModSynth::ChordName(static_cast<int16_t>(v)));
    if (id == SlOct) s.track->setToolTip(QStringLiteral(" Oct  ") + QString::number(v < 5 ? v - 6 : v - 5));
    // Leaving here keeps hovering from changing a value or sending a MIDI message.
    return;
  }
  if (Button == 1) {
    // Taking off half a thumb centres it on the mouse. On the pan slider (L = 450, t = 105) a
    // press at Y = 15 pixels gives 225 - 52.5 = 172.5 of 345 twips of travel, so r = 0.5 and pan
    // is 128 * 0.5 - 64 = 0. Vertical sliders therefore grow downwards.
    float p = (d.vertical ? Y : X) * 15.0f - t / 2;
    // A drag can leave the track; the limit holds r within 0 to 1, so the value stops at the end
    // of its range.
    p = std::clamp(p, 0.0f, L - t);
    setThumb(id, p);
    const float r = p / (L - t);
    // Rounds down, so the full scale value is reached only with the thumb at the very end: volume
    // 127 needs r = 1.
    auto whole = [r](float scale) { return static_cast<int>(std::floor(scale * r)); };
    switch (id) {
      case SlBeats: txtValue->SetText(QString::number(whole(300))); break;
      case SlCh:
        // Gives 0 to 8, shown one higher as 01 to 09; the drum channel, index 9, cannot be reached
        // with this slider.
        ModSynth::SynthChannel = static_cast<int16_t>(whole(8));
        LblChannel->SetCaption(QStringLiteral(" Ch ") + QStringLiteral("%1").arg(ModSynth::SynthChannel + 1, 2, 10, QLatin1Char('0')));
        // The effect captions must switch to the new channel's stored values, because storeAndSend
        // later reads its value from them.
        UpdateControls();
        break;
      // The readout is not written here; storeAndSend sets Label11 from NoteVolume at the end of
      // this call.
      case SlVolume: NoteVolume = static_cast<int16_t>(whole(127)); break;
      case SlPan: LPan->SetCaption(QString::number(static_cast<int>(std::floor(128 * r - 64)))); break;
      case SlReverb: LReverb->SetCaption(QString::number(whole(127))); break;
      case SlChorus: LChorus->SetCaption(QString::number(whole(127))); break;
      case SlMod: LMod->SetCaption(QString::number(whole(127))); break;
      case SlOct:
        ModSynth::NoteOffset = static_cast<int16_t>(whole(10));
        LblOctave->SetCaption(QString::number(ModSynth::NoteOffset - 5));
        break;
      case SlCrd: {
        const auto type = static_cast<int16_t>(whole(10));
        LblChord->SetCaption(ModSynth::SelectChordName(type));
        Text4->SetText(QString::number(type));
        break;
      }
      // The added 1 makes the range 1 to 11, so the strum value is never 0.
      case SlStrum: Text1->SetText(QString::number(whole(10) + 1)); break;
      // The scale runs backwards, from 13 at the left end to 1 at the right.
      case SlSpeed: Text2->SetText(singleText(13.0f - 12.0f * r)); break;
      case SlPauses: Text11->SetText(singleText(13.0f - 12.0f * r)); break;
      case SlTempo: {
        // Rounding before multiplying keeps the tempo in steps of 4, from 0 to 500. At r = 0.4
        // this is 4 * 50 = 200.
        const int tempo = 4 * nearestInt(125.0 * static_cast<double>(r));
        Module1::Tempo = static_cast<int16_t>(tempo);
        Text8->SetText(QString::number(tempo));
        break;
      }
      case SlFileSpeed: Text12->SetText(singleText(6.0f * r + 1.0f)); break;
      default: break;
    }
  } else if (Button == 2) {
    // The reset cases set value and thumb separately, since setThumb leaves the value alone; a
    // changed default needs both edited.
    switch (id) {
      case SlBeats:
        txtValue->SetText(QStringLiteral("120"));
        setThumb(id, L * 120 / 300 - t);
        break;
      case SlCh:
        ModSynth::SynthChannel = 0;
        LblChannel->SetCaption(QStringLiteral(" Ch 01"));
        UpdateControls();
        setThumb(id, 0);
        break;
      case SlVolume:
        NoteVolume = 127;
        setThumb(id, L - t);
        break;
      case SlPan:
        LPan->SetCaption(QStringLiteral("0"));
        // Half of L - t, the middle of the travel: 225 - 52.5 = 172.5, the place a drag reads as
        // pan 0.
        setThumb(id, L / 2 - t / 2);
        break;
      case SlReverb: LReverb->SetCaption(QStringLiteral("0")); setThumb(id, 0); break;
      case SlChorus: LChorus->SetCaption(QStringLiteral("0")); setThumb(id, 0); break;
      case SlMod: LMod->SetCaption(QStringLiteral("0")); setThumb(id, 0); break;
      case SlOct:
        ModSynth::NoteOffset = 0;
        LblOctave->SetCaption(QStringLiteral("0"));
        setThumb(id, L / 2 - t / 2);
        break;
      case SlCrd:
        LblChord->SetCaption(ModSynth::SelectChordName(0));
        Text4->SetText(QStringLiteral("0"));
        setThumb(id, 0);
        break;
      case SlStrum: Text1->SetText(QStringLiteral("1")); setThumb(id, 0); break;
      case SlSpeed: Text2->SetText(QStringLiteral("9")); setThumb(id, (L - t) * 3 / 12 + 1); break;
      // The right end belongs to the value 1, since 13 - 12 * 1 = 1.
      case SlPauses: Text11->SetText(QStringLiteral("1")); setThumb(id, L - t); break;
      case SlTempo: Text8->SetText(QStringLiteral("200")); setThumb(id, (L - t) * 50 / 125); break;
      case SlFileSpeed: Text12->SetText(QStringLiteral("2.5")); setThumb(id, (L - t) * 2.5f / 7); break;
      default: break;
    }
  }
  // These five sliders hold per-channel settings. This runs for each move during a press, whether
  // or not the value changed, and must come after the switch, which sets the caption or NoteVolume
  // that storeAndSend reads.
  if (id == SlVolume || id == SlPan || id == SlReverb || id == SlChorus || id == SlMod) storeAndSend(id);
}

// Saves one slider's value in the current channel's settings and sends it as a control change
// message. The value comes from NoteVolume or from the readout's caption, so the caller must
// update that first. Sliders without a controller return without sending.
void frmsynth::storeAndSend(int id) {
  // The mask keeps the index within the 16 channels whatever SynthChannel holds, negative numbers
  // included.
  ModSynth::ChannelSetting& c = ModSynth::ChannelSettings[static_cast<size_t>(ModSynth::SynthChannel & 0x0F)];
  int value = 0, controller = 0;
  switch (id) {
    case SlVolume: value = NoteVolume; c.Volume = NoteVolume; controller = 7; break;
    case SlPan: value = nearestInt(modGeneral::Val(LPan->Caption())); c.Pan = static_cast<int16_t>(value); controller = 10; break;
    case SlReverb: value = nearestInt(modGeneral::Val(LReverb->Caption())); c.Reverb = static_cast<int16_t>(value); controller = 91; break;
    case SlChorus: value = nearestInt(modGeneral::Val(LChorus->Caption())); c.Chorus = static_cast<int16_t>(value); controller = 93; break;
    case SlMod: value = nearestInt(modGeneral::Val(LMod->Caption())); c.Modulation = static_cast<int16_t>(value); controller = 1; break;
    default: return;
  }
  // Pan is shown -64..64 with 0 in the middle; on the wire the middle is 64.
  const int data = std::clamp(id == SlPan ? value + 64 : value, 0, 127);
  // The message is packed with the status and channel in the low byte, then the controller, then
  // the data. Volume 100 on channel index 2 becomes 0x6407B2. Pan at its top reading, 64, would
  // give 128, and the limit above brings it to 127 so that it fits the seven data bits.
  midiOutShortMsg(Module1::MidiOutHandle, static_cast<uint32_t>(data) * 65536u + static_cast<uint32_t>(controller) * 256u +
                                              0xB0u + (static_cast<uint32_t>(ModSynth::SynthChannel) & 0x0Fu));
  if (id == SlVolume) Label11->SetCaption(QString::number(NoteVolume));
}

// Ends the press: with the tag back at "0", further moves are hovering again.
void frmsynth::SliderMouseUp(int id, int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  if (id < 0 || id >= SliderCount) return;
  Sliders[static_cast<size_t>(id)].tag = QStringLiteral("0");
  // With the metronome ticked, its click handler runs once on release instead of at each step of
  // the drag.
  if (id == SlBeats && chkRunning->Value() == 1) chkRunning_Click();
  if (id == SlPan || id == SlReverb || id == SlChorus || id == SlMod) UpdateControls();
}

// Shows the current channel's stored settings in the four effect readouts. It changes neither the
// thumbs nor the volume readout, and it sends nothing.
void frmsynth::UpdateControls() {
  const ModSynth::ChannelSetting& c = ModSynth::ChannelSettings[static_cast<size_t>(ModSynth::SynthChannel & 0x0F)];
  LPan->SetCaption(QString::number(c.Pan));
  LReverb->SetCaption(QString::number(c.Reverb));
  LChorus->SetCaption(QString::number(c.Chorus));
  LMod->SetCaption(QString::number(c.Modulation));
}

// Overwrites the settings of all 16 channels with the built-in defaults and sends a matching set
// of messages to the output under MidiOutHandle. Earlier instrument choices in ChannelSettings are
// lost.
void frmsynth::InitChannelSettings() {
  // Indexed by channel. Slot 9 is the tenth MIDI channel, which General MIDI keeps for drums, so
  // it bears a percussion name instead of a melodic one.
  static const struct {
    int16_t program;
    const char* name;
  } defaults[16] = {{0, "Acoustic Grand Piano"}, {16, "Drawbar Organ"},    {24, "Nylon Guitar"},
                    {34, "Pick Electric Bass"},  {48, "String Ensemble 1"}, {50, "Synth Strings 1"},
                    {52, "Choir Aahs"},          {61, "Brass Section"},     {80, "Lead 1 (square)"},
                    {0, "Percussion"},           {85, "Lead 6 (voice)"},    {89, "Pad 2 (warm)"},
                    {91, "Pad 4 (choir)"},       {97, "FX 2 (soundtrack)"}, {115, "Woodblock"},
                    {102, "FX 7 (echoes)"}};
  for (size_t i = 0; i < 16; ++i) {
    ModSynth::ChannelSettings[i].Program = defaults[i].program;
    ModSynth::ChannelSettings[i].InstName = QString::fromLatin1(defaults[i].name);
  }
  for (uint32_t i = 0; i < 16; ++i) {
    ModSynth::ChannelSetting& c = ModSynth::ChannelSettings[i];
    c.Volume = 127;
    c.Pan = 64;
    c.Reverb = c.Chorus = c.Modulation = c.Hold = c.Mute = 0;
    // Adding i fills the channel half of the status byte; i stays below 16, so it cannot spill
    // into the message type. For channel index 2 the program change is 24 * 256 + 0xC2 = 0x18C2.
    // The last four messages set reverb (91), chorus (93), modulation (1) and the hold pedal (64)
    // to 0.
    const uint32_t msgs[7] = {static_cast<uint32_t>(c.Program) * 256u + 0xC0u + i, 0x6407B0u + i, 0x400AB0u + i,
                              0x5BB0u + i, 0x5DB0u + i, 0x1B0u + i, 0x40B0u + i};
    for (uint32_t m : msgs) midiOutShortMsg(Module1::MidiOutHandle, m);
  }
  UpdateControls();
}

void frmsynth::LblInstrument_DblClick() {
  FrmInst::instance()->ShowModal();
  // The window may have been unloaded while the dialog was open, and its controls must not be
  // touched then.
  if (!isLoaded()) return;
  // An empty name means that no instrument is chosen, so the current one stays.
  if (Module1::MelodyInstrumentName.isEmpty()) return;
  applyMelodyInstrument();
}

// Makes the chosen melody instrument the current channel's: sends it, records it with the channel,
// shows it and saves it. Both the instrument dialog and a device change end here.
void frmsynth::applyMelodyInstrument() {
  // A percussion choice is no program change; only a program 0..127 goes out.
  const int program = Module1::MelodyInstrument;
  if (program >= 0 && program <= 127)
    midiOutShortMsg(Module1::MidiOutHandle, static_cast<uint32_t>(program) * 256u + 0xC0u +
                                                (static_cast<uint32_t>(ModSynth::SynthChannel) & 0x0Fu));
  ModSynth::ChannelSetting& c = ModSynth::ChannelSettings[static_cast<size_t>(ModSynth::SynthChannel & 0x0F)];
  // Recorded even when no program change was sent, so Program may lie outside 0 to 127 for a
  // percussion choice.
  c.Program = Module1::MelodyInstrument;
  c.InstName = Module1::MelodyInstrumentName;
  LblInstrument->SetCaption(Module1::MelodyInstrumentName);
  LblInstrument->setText(Module1::MelodyInstrumentName);
  platform::saveSetting(platform::keys::Intrumentval, QString::number(Module1::MelodyInstrument));
  platform::saveSetting(platform::keys::InstName, Module1::MelodyInstrumentName);
}

void frmsynth::Command5_Click() {
  LblInstrument_DblClick();
  // Checked again because the call above also returns when the window was unloaded during the
  // dialog.
  if (isLoaded()) UpdateControls();
}

// The note-type boxes act as one group: a ticked box clears the other two.
void frmsynth::NoteTypeClicked(platform::CheckBox* box) {
  // Unticking a box leaves the others as they are, so all three can be off. The test also stops
  // any chain of clicks: a box cleared here holds 0 and would clear nothing further.
  if (box->Value() == 1)
    for (platform::CheckBox* other : {Check10, Check2, Check8})
      if (other != box) other->SetValue(0);
  // A check box with the focus toggles on the space bar, so the focus is moved to the surrounding
  // picture. A hidden window is left alone.
  if (isVisible()) Picture3->setFocus();
}

void frmsynth::Check10_Click() { NoteTypeClicked(Check10); }
void frmsynth::Check2_Click() { NoteTypeClicked(Check2); }
void frmsynth::Check8_Click() { NoteTypeClicked(Check8); }

// Lists the mapper first and then the devices by id, so a list row is always the device id plus 1
// and the mapper is id -1. MidiOutDeviceCount must be set before the call.
void frmsynth::FillDeviceList() {
  // Filling selects nothing: only the stored device's selection below raises the device choice.
  Combo1->Clear();
  Combo1->AddItem(QStringLiteral("MIDI Mapper"));
  for (uint32_t id = 0; id < ModSynth::MidiOutDeviceCount; ++id) {
    MidiOutCaps caps;
    midiOutGetDevCaps(static_cast<int32_t>(id), caps);
    // Keeps the name only up to its first null character, dropping any padding after it.
    Combo1->AddItem(caps.szPname.section(QChar(0), 0, 0));
  }
  // With no stored number the id is -1, which selects row 0, the mapper.
  MidiDeviceId = nearestInt(platform::settingNumber(platform::keys::Devices).value_or(-1));
  Combo1->SetListIndex(MidiDeviceId + 1);
}

// Closes the current output and opens MidiDeviceId. If that fails, the next id is tried once, so a
// failing mapper (-1) leads to device 0; MidiDeviceId and the list keep the original choice, and
// MidiOpenResult keeps the first error. With select set, success also brings the list into line.
void frmsynth::OpenDevice(bool select) {
  MidiOpenResult = midiOutClose(Module1::MidiOutHandle);
  MidiOpenResult = midiOutOpen(Module1::MidiOutHandle, MidiDeviceId);
  if (MidiOpenResult != MMSYSERR_NOERROR) {
    midiOutClose(Module1::MidiOutHandle);
    // The limit prevents signed overflow when 1 is added.
    if (MidiDeviceId < INT32_MAX) midiOutOpen(Module1::MidiOutHandle, MidiDeviceId + 1);
    return;
  }
  // When called from Combo1_Click this is the row already selected, so the selection does not
  // change.
  if (select) Combo1->SetListIndex(MidiDeviceId + 1);
  // Selects program 0 on channel index 9, the drum channel; sent only when the first open
  // succeeded.
  midiOutShortMsg(Module1::MidiOutHandle, 0xC9);
}

// Opens whatever id MidiDeviceId holds, without reading the setting here or touching the list, so
// the id must be loaded beforehand.
void frmsynth::openOutputFromSetting() { OpenDevice(false); }

void frmsynth::Combo1_Click() {
  // No selected row would otherwise become device id -2.
  if (Combo1->ListIndex() < 0) return;
  MidiDeviceId = Combo1->ListIndex() - 1;
  platform::saveSetting(platform::keys::Devices, QString::number(MidiDeviceId));
  OpenDevice(true);
  // The program change must follow the open so that it reaches the newly chosen device.
  if (!Module1::MelodyInstrumentName.isEmpty()) applyMelodyInstrument();
  // A hidden window (its load) gives no focus: the keys then reach the window, not "Select".
  if (isVisible()) Command5->setFocus();
}

void frmsynth::Form_Activate() {
  if (LoadFailed) return;
  update();
  // If the lookup yields no number, the present device id stays in use.
  if (auto v = platform::settingNumber(platform::keys::Devices, 0.0)) MidiDeviceId = nearestInt(*v);
  // Runs on each activation after a successful load, so the output is closed and reopened even
  // when the device is the same.
  OpenDevice(true);
}
