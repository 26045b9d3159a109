// The sound panel: the fourteen drag sliders, the channel settings and their controller
// messages, the instrument choice, the note-type group and the MIDI output device.
#include <QGroupBox>
#include <QTabWidget>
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
struct SliderDef {
  const char* track;
  const char* thumb;
  const char* groove;
  bool vertical;
  float length;      // track length, twips
  float startThumb;  // the thumb's design place as a fraction of L - t
};
constexpr float kThumb = 105;  // thumb length, twips

const SliderDef kSliders[frmsynth::SliderCount] = {
    {"Lblbeats", "LblBeatsptr", "Label20", false, 2235, 120.f / 300.f},
    {"LblCh", "LblChPtr", "Label16", false, 945, 0},
    {"lblVolume", "lblVolumePtr", "Label13", false, 600, 1},
    {"LblMod", "lblModPtr", "Label1(7)", true, 450, 0},
    {"LblPan", "LblPanPtr", "Label1(1)", true, 450, 0.5f},
    {"LblReverb", "LblReverbPtr", "Label1(2)", true, 450, 0},
    {"LblChorus", "LblChorusPtr", "Label1(9)", true, 450, 0},
    {"LblOct", "LblOctPtr", "Label10", false, 720, 0.5f},
    {"LblCrd", "LblCrdPtr", "Label2", false, 1185, 0},
    {"LblStrum", "LblStrumPtr", "Label14", false, 705, 15.f / 600.f},
    {"LblSpeed", "LblSpeedPtr", "Label9", false, 945, 0.25f},
    {"LblPauses", "LblPausesPtr", "Label18", false, 945, 0},
    {"LblTempo", "LblTempoPtr", "Label12", false, 945, 0.4f},
    {"LblFileSpeed", "LblFileSpeedPtr", "Label19", false, 945, 0.25f},
};

constexpr int kThickness = 12;  // pixels across a slider

// A single-precision number as text, up to seven significant digits.
QString singleText(float v) { return QString::number(static_cast<double>(v), 'g', 7); }

int nearestInt(double v) { return static_cast<int>(modGeneral::RoundHalfEven(v)); }

platform::Label* caption(QWidget* parent, const QString& text, int x, int y, int w = -1) {
  auto* l = new platform::Label(parent);
  l->SetCaption(text);
  l->setText(text);
  l->move(x, y);
  if (w > 0) l->resize(w, 16);
  else l->adjustSize();
  return l;
}

platform::Label* readout(QWidget* parent, const char* name, const char* text, int x, int y, int w) {
  auto* l = new platform::Label(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->SetCaption(QString::fromLatin1(text));
  l->setText(l->Caption());
  l->setGeometry(x, y, w, 18);
  l->setAlignment(Qt::AlignCenter);
  l->setStyleSheet(QStringLiteral("background: white; border: 1px solid rgb(128, 128, 128);"));
  // The label shows whatever its caption becomes.
  l->Change = [l] { l->setText(l->Caption()); };
  return l;
}

const char* const kPushStyle =
    "QCheckBox, QRadioButton { background: rgb(224, 224, 224); border: 1px solid rgb(120, 120, 120);"
    " border-radius: 3px; padding: 1px 4px; }"
    "QCheckBox:checked, QRadioButton:checked { background: rgb(150, 190, 235); border: 1px solid rgb(17, 80, 160); }"
    "QCheckBox::indicator, QRadioButton::indicator { width: 0px; height: 0px; }";
}  // namespace

float frmsynth::ThumbOffset(int id) const {
  return id >= 0 && id < SliderCount ? Sliders[static_cast<size_t>(id)].thumbTwips : 0;
}

int frmsynth::StrumThumbOffset() const { return static_cast<int>(std::lround(ThumbOffset(SlStrum))); }

void frmsynth::setThumb(int id, float offset) {
  Slider& s = Sliders[static_cast<size_t>(id)];
  s.thumbTwips = offset;
  if (kSliders[id].vertical) s.thumb->move(s.thumb->x(), twipsToPixels(offset));
  else s.thumb->move(twipsToPixels(offset), s.thumb->y());
}

void frmsynth::createSoundPanel() {
  // Each slider: a borderless box holding the groove, the oval thumb and, over both, the track
  // that takes the mouse.
  auto makeSlider = [this](int id, QWidget* parent, int x, int y) {
    const SliderDef& d = kSliders[id];
    const int len = twipsToPixels(d.length);
    auto* box = new QWidget(parent);
    box->setGeometry(x, y, d.vertical ? kThickness : len, d.vertical ? len : kThickness);
    Slider& s = Sliders[static_cast<size_t>(id)];
    s.groove = new platform::Label(box);
    s.groove->setObjectName(QString::fromLatin1(d.groove));
    if (d.vertical) s.groove->setGeometry(kThickness / 2 - 2, 0, 4, len);
    else s.groove->setGeometry(0, kThickness / 2 - 2, len, 4);
    s.groove->setStyleSheet(QStringLiteral("background: rgb(150, 150, 150); border: 1px solid rgb(90, 90, 90);"));
    s.thumb = new platform::Label(box);
    s.thumb->setObjectName(QString::fromLatin1(d.thumb));
    const int t = twipsToPixels(kThumb);
    if (d.vertical) s.thumb->setGeometry(0, 0, kThickness, t);
    else s.thumb->setGeometry(0, 0, t, kThickness);
    s.thumb->setStyleSheet(
        QStringLiteral("background: rgb(17, 113, 197); border: 1px solid rgb(0, 40, 90); border-radius: 3px;"));
    s.track = new platform::Label(box);
    s.track->setObjectName(QString::fromLatin1(d.track));
    s.track->setGeometry(0, 0, box->width(), box->height());
    s.track->setStyleSheet(QStringLiteral("background: transparent;"));
    s.track->setMouseTracking(true);
    s.track->MouseDown = [this, id](int b, int sh, float X, float Y) { SliderMouseDown(id, b, sh, X, Y); };
    s.track->MouseMove = [this, id](int b, int sh, float X, float Y) { SliderMouseMove(id, b, sh, X, Y); };
    s.track->MouseUp = [this, id](int b, int sh, float X, float Y) { SliderMouseUp(id, b, sh, X, Y); };
    s.track->raise();
    setThumb(id, d.startThumb * (d.length - kThumb));
  };
  auto text = [](QWidget* parent, const char* name, const char* value) {
    auto* t = new platform::TextBox(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->SetText(QString::fromLatin1(value));
    t->hide();
    return t;
  };
  auto shown = [](QWidget* parent, const char* name, const char* value, int x, int y, int w) {
    auto* t = new platform::TextBox(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->SetText(QString::fromLatin1(value));
    t->setReadOnly(true);
    t->setAlignment(Qt::AlignCenter);
    t->setGeometry(x, y, w, 20);
    return t;
  };

  // "Sound 1": beats per minute and the metronome, channel, volume, and four effect sliders.
  caption(Frame7, QStringLiteral("Beats Per Minute"), 6, 2);
  makeSlider(SlBeats, Frame7, 6, 20);
  LblBeatsptr = Sliders[SlBeats].thumb;
  txtValue = shown(Frame7, "txtValue", "120", 160, 16, 36);
  caption(Frame7, QStringLiteral("Channel"), 212, 2);
  makeSlider(SlCh, Frame7, 212, 20);
  LblChannel = readout(Frame7, "LblChannel", " Ch 0", 278, 16, 44);
  caption(Frame7, QStringLiteral("Volume"), 212, 40);
  makeSlider(SlVolume, Frame7, 212, 58);
  Label11 = readout(Frame7, "Label11", "127", 256, 54, 32);
  auto* effects = new QWidget(Frame7);
  effects->setObjectName(QStringLiteral("EffectSliders"));
  effects->setGeometry(326, 0, 212, 80);
  struct Effect {
    int id;
    const char* caption;
    const char* readout;
    const char* design;
    platform::Label** into;
    int width;
  };
  const Effect fx[4] = {{SlMod, " Modulation", "LMod", "000", &LMod, 72},
                        {SlPan, "Pan", "LPan", "00", &LPan, 38},
                        {SlReverb, "Reverb", "LReverb", "000", &LReverb, 50},
                        {SlChorus, "Chorus", "LChorus", "000", &LChorus, 50}};
  int fxX = 0;
  for (const Effect& e : fx) {
    caption(effects, QString::fromLatin1(e.caption), fxX, 0, e.width)->setAlignment(Qt::AlignCenter);
    makeSlider(e.id, effects, fxX + (e.width - kThickness) / 2, 18);
    *e.into = readout(effects, e.readout, e.design, fxX + (e.width - 34) / 2, 52, 34);
    fxX += e.width;
  }

  // "Sound  2": transposition, chord type, strum, instrument and the note-type group.
  caption(Frame2, QStringLiteral("Octave"), 6, 2);
  makeSlider(SlOct, Frame2, 6, 20);
  LblOctave = readout(Frame2, "LblOctave", "Oct  0", 60, 16, 50);
  caption(Frame2, QStringLiteral("Note Type"), 6, 40);
  makeSlider(SlCrd, Frame2, 6, 58);
  LblChord = readout(Frame2, "LblChord", "Note", 90, 54, 100);
  caption(Frame2, QStringLiteral("Strum Notes"), 204, 2);
  makeSlider(SlStrum, Frame2, 204, 20);
  LblStrumPtr = Sliders[SlStrum].thumb;
  caption(Frame2, QStringLiteral("< ||||  |  |  | > "), 204, 34);
  Chkstrum = new platform::CheckBox(Frame2);
  Chkstrum->setObjectName(QStringLiteral("Chkstrum"));
  Chkstrum->setText(QStringLiteral("Strum"));
  Chkstrum->setToolTip(QStringLiteral("Strum Notes"));
  Chkstrum->setStyleSheet(QString::fromLatin1(kPushStyle));
  Chkstrum->setGeometry(204, 54, 56, 20);
  LblInstrument = readout(Frame2, "LblInstrument", "Nylon Guitar", 300, 16, 150);
  LblInstrument->Change = nullptr;
  LblInstrument->DblClick = [this] { LblInstrument_DblClick(); };
  Command5 = new platform::CommandButton(Frame2);
  Command5->setObjectName(QStringLiteral("Command5"));
  Command5->SetCaption(QStringLiteral("Select"));
  Command5->setToolTip(QStringLiteral("Instrument:  Click to select"));
  Command5->setGeometry(456, 15, 60, 22);
  Command5->Click = [this] { Command5_Click(); };
  Picture3 = new platform::PictureBox(Frame2);
  Picture3->setObjectName(QStringLiteral("Picture3"));
  Picture3->SetBackColor(platform::RGB(207, 207, 207));
  Picture3->setGeometry(300, 48, 96, 26);
  Picture3->setFocusPolicy(Qt::ClickFocus);
  auto noteType = [this](const char* name, const char* cap, const char* tip, int x) {
    auto* c = new platform::CheckBox(Picture3);
    c->setObjectName(QString::fromLatin1(name));
    c->setText(QString::fromLatin1(cap));
    c->setToolTip(QString::fromLatin1(tip));
    c->setStyleSheet(QString::fromLatin1(kPushStyle));
    c->setGeometry(x, 3, 28, 20);
    return c;
  };
  Check10 = noteType("Check10", "1", "Single Notes", 2);
  Check2 = noteType("Check2", "2", "Polynotes on Spacebar down", 34);
  Check8 = noteType("Check8", "3", "Always play polynotes", 66);
  Check10->SetValue(1);
  Check10->Click = [this] { Check10_Click(); };
  Check2->Click = [this] { Check2_Click(); };
  Check8->Click = [this] { Check8_Click(); };
  auto* chordFrame = new QWidget(Frame2);
  chordFrame->hide();
  for (size_t t = 0; t < optChord.size(); ++t) {
    optChord[t] = new platform::OptionButton(chordFrame);
    optChord[t]->setObjectName(QStringLiteral("optChord(%1)").arg(t));
  }
  Text1 = text(Frame2, "Text1", "1");
  Text4 = text(Frame2, "Text4", "0");
  Text7 = text(Frame2, "Text7", "");
  Text14 = text(Frame2, "Text14", "");
  Label5 = new platform::Label(Frame2);
  Label5->setObjectName(QStringLiteral("Label5"));
  Label5->hide();

  // "Compose": the composer's timing and file sliders, right of the composer's own buttons.
  caption(Frame9, QStringLiteral("Playing Speed"), 214, 2);
  makeSlider(SlSpeed, Frame9, 214, 20);
  caption(Frame9, QStringLiteral("Pauses"), 214, 36);
  makeSlider(SlPauses, Frame9, 214, 54);
  caption(Frame9, QStringLiteral("< ||||"), 214, 66);
  caption(Frame9, QStringLiteral("| | | >"), 254, 66);
  auto* fileBox = new QGroupBox(QStringLiteral("File Saving Options"), Frame9);
  fileBox->setObjectName(QStringLiteral("Frame10"));
  fileBox->setGeometry(304, 0, 226, 84);
  Frame10 = fileBox;
  caption(fileBox, QStringLiteral("Tempo"), 8, 16);
  makeSlider(SlTempo, fileBox, 8, 34);
  Text8 = shown(fileBox, "Text8", "200", 8, 50, 40);
  caption(fileBox, QStringLiteral("Compression"), 82, 16);
  makeSlider(SlFileSpeed, fileBox, 82, 34);
  caption(fileBox, QStringLiteral("< ||||"), 82, 50);
  caption(fileBox, QStringLiteral("| | | >"), 122, 50);
  Text2 = text(Frame9, "Text2", "10");
  Text11 = text(Frame9, "Text11", "13");
  Text12 = text(Frame9, "Text12", "2.5");
  Text2->Change = [this] { Text2_Change(); };
  Text11->Change = [this] { Text11_Change(); };
}

void frmsynth::SliderMouseDown(int id, int Button, int Shift, float X, float Y) {
  if (id < 0 || id >= SliderCount) return;
  Sliders[static_cast<size_t>(id)].tag = QStringLiteral("1");
  SliderMouseMove(id, Button, Shift, X, Y);
}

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
    return;
  }
  if (Button == 1) {
    float p = (d.vertical ? Y : X) * 15.0f - t / 2;
    p = std::clamp(p, 0.0f, L - t);
    setThumb(id, p);
    const float r = p / (L - t);
    auto whole = [r](float scale) { return static_cast<int>(std::floor(scale * r)); };
    switch (id) {
      case SlBeats: txtValue->SetText(QString::number(whole(300))); break;
      case SlCh:
        ModSynth::SynthChannel = static_cast<int16_t>(whole(8));
        LblChannel->SetCaption(QStringLiteral(" Ch ") + QStringLiteral("%1").arg(ModSynth::SynthChannel + 1, 2, 10, QLatin1Char('0')));
        UpdateControls();
        break;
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
      case SlStrum: Text1->SetText(QString::number(whole(10) + 1)); break;
      case SlSpeed: Text2->SetText(singleText(13.0f - 12.0f * r)); break;
      case SlPauses: Text11->SetText(singleText(13.0f - 12.0f * r)); break;
      case SlTempo: {
        const int tempo = 4 * nearestInt(125.0 * static_cast<double>(r));
        Module1::Tempo = static_cast<int16_t>(tempo);
        Text8->SetText(QString::number(tempo));
        break;
      }
      case SlFileSpeed: Text12->SetText(singleText(6.0f * r + 1.0f)); break;
      default: break;
    }
  } else if (Button == 2) {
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
      case SlPauses: Text11->SetText(QStringLiteral("1")); setThumb(id, L - t); break;
      case SlTempo: Text8->SetText(QStringLiteral("200")); setThumb(id, (L - t) * 50 / 125); break;
      case SlFileSpeed: Text12->SetText(QStringLiteral("2.5")); setThumb(id, (L - t) * 2.5f / 7); break;
      default: break;
    }
  }
  if (id == SlVolume || id == SlPan || id == SlReverb || id == SlChorus || id == SlMod) storeAndSend(id);
}

void frmsynth::storeAndSend(int id) {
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
  midiOutShortMsg(Module1::MidiOutHandle, static_cast<uint32_t>(data) * 65536u + static_cast<uint32_t>(controller) * 256u +
                                              0xB0u + (static_cast<uint32_t>(ModSynth::SynthChannel) & 0x0Fu));
  if (id == SlVolume) Label11->SetCaption(QString::number(NoteVolume));
}

void frmsynth::SliderMouseUp(int id, int Button, int Shift, float X, float Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  if (id < 0 || id >= SliderCount) return;
  Sliders[static_cast<size_t>(id)].tag = QStringLiteral("0");
  if (id == SlBeats && chkRunning->Value() == 1) chkRunning_Click();
  if (id == SlPan || id == SlReverb || id == SlChorus || id == SlMod) UpdateControls();
}

void frmsynth::UpdateControls() {
  const ModSynth::ChannelSetting& c = ModSynth::ChannelSettings[static_cast<size_t>(ModSynth::SynthChannel & 0x0F)];
  LPan->SetCaption(QString::number(c.Pan));
  LReverb->SetCaption(QString::number(c.Reverb));
  LChorus->SetCaption(QString::number(c.Chorus));
  LMod->SetCaption(QString::number(c.Modulation));
}

void frmsynth::InitChannelSettings() {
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
    const uint32_t msgs[7] = {static_cast<uint32_t>(c.Program) * 256u + 0xC0u + i, 0x6407B0u + i, 0x400AB0u + i,
                              0x5BB0u + i, 0x5DB0u + i, 0x1B0u + i, 0x40B0u + i};
    for (uint32_t m : msgs) midiOutShortMsg(Module1::MidiOutHandle, m);
  }
  UpdateControls();
}

void frmsynth::LblInstrument_DblClick() {
  FrmInst::instance()->ShowModal();
  if (!isLoaded()) return;
  if (Module1::MelodyInstrumentName.isEmpty()) return;
  applyMelodyInstrument();
}

void frmsynth::applyMelodyInstrument() {
  // A percussion choice is no program change; only a program 0..127 goes out.
  const int program = Module1::MelodyInstrument;
  if (program >= 0 && program <= 127)
    midiOutShortMsg(Module1::MidiOutHandle, static_cast<uint32_t>(program) * 256u + 0xC0u +
                                                (static_cast<uint32_t>(ModSynth::SynthChannel) & 0x0Fu));
  ModSynth::ChannelSetting& c = ModSynth::ChannelSettings[static_cast<size_t>(ModSynth::SynthChannel & 0x0F)];
  c.Program = Module1::MelodyInstrument;
  c.InstName = Module1::MelodyInstrumentName;
  LblInstrument->SetCaption(Module1::MelodyInstrumentName);
  LblInstrument->setText(Module1::MelodyInstrumentName);
  platform::saveSetting(platform::keys::Intrumentval, QString::number(Module1::MelodyInstrument));
  platform::saveSetting(platform::keys::InstName, Module1::MelodyInstrumentName);
}

void frmsynth::Command5_Click() {
  LblInstrument_DblClick();
  if (isLoaded()) UpdateControls();
}

// The note-type boxes act as one group: a ticked box clears the other two.
void frmsynth::NoteTypeClicked(platform::CheckBox* box) {
  if (box->Value() == 1)
    for (platform::CheckBox* other : {Check10, Check2, Check8})
      if (other != box) other->SetValue(0);
  if (isVisible()) Picture3->setFocus();
}

void frmsynth::Check10_Click() { NoteTypeClicked(Check10); }
void frmsynth::Check2_Click() { NoteTypeClicked(Check2); }
void frmsynth::Check8_Click() { NoteTypeClicked(Check8); }

void frmsynth::FillDeviceList() {
  // Filling selects nothing: only the stored device's selection below raises the device choice.
  Combo1->Clear();
  Combo1->AddItem(QStringLiteral("MIDI Mapper"));
  for (uint32_t id = 0; id < ModSynth::MidiOutDeviceCount; ++id) {
    MidiOutCaps caps;
    midiOutGetDevCaps(static_cast<int32_t>(id), caps);
    Combo1->AddItem(caps.szPname.section(QChar(0), 0, 0));
  }
  MidiDeviceId = nearestInt(platform::settingNumber(platform::keys::Devices).value_or(-1));
  Combo1->SetListIndex(MidiDeviceId + 1);
}

void frmsynth::OpenDevice(bool select) {
  MidiOpenResult = midiOutClose(Module1::MidiOutHandle);
  MidiOpenResult = midiOutOpen(Module1::MidiOutHandle, MidiDeviceId);
  if (MidiOpenResult != MMSYSERR_NOERROR) {
    midiOutClose(Module1::MidiOutHandle);
    if (MidiDeviceId < INT32_MAX) midiOutOpen(Module1::MidiOutHandle, MidiDeviceId + 1);
    return;
  }
  if (select) Combo1->SetListIndex(MidiDeviceId + 1);
  midiOutShortMsg(Module1::MidiOutHandle, 0xC9);
}

void frmsynth::openOutputFromSetting() { OpenDevice(false); }

void frmsynth::Combo1_Click() {
  if (Combo1->ListIndex() < 0) return;
  MidiDeviceId = Combo1->ListIndex() - 1;
  platform::saveSetting(platform::keys::Devices, QString::number(MidiDeviceId));
  OpenDevice(true);
  if (!Module1::MelodyInstrumentName.isEmpty()) applyMelodyInstrument();
  // A hidden window (its load) gives no focus: the keys then reach the window, not "Select".
  if (isVisible()) Command5->setFocus();
}

void frmsynth::Form_Activate() {
  if (LoadFailed) return;
  update();
  if (auto v = platform::settingNumber(platform::keys::Devices, 0.0)) MidiDeviceId = nearestInt(*v);
  OpenDevice(true);
}
