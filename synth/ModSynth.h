#pragma once
// Opening the keyboard window from the composer, and the keyboard's shared state.
#include <QString>
#include <array>
#include <cstdint>

class QWidget;

namespace ModSynth {

inline int16_t NoteOffset = 0;     // transposition in semitones, 0 to 10
inline int16_t SynthChannel = 0;   // channel index added to every status byte
inline int16_t MouseChordType = 0;
inline uint32_t MidiOutDeviceCount = 0;

// The sound of each MIDI channel as the keyboard window set it.
struct ChannelSetting {
  QString InstName;
  int16_t Program = 0;
  int16_t Volume = 0;
  int16_t Pan = 0;  // as the pan slider shows it, -64 to 64 (64 from the channel defaults)
  int16_t Reverb = 0;
  int16_t Chorus = 0;
  int16_t Modulation = 0;
  int16_t Hold = 0;
  int16_t Mute = 0;
};
inline std::array<ChannelSetting, 16> ChannelSettings{};

// Shows the keyboard window, unless a second copy of the program is running (it then ends) or
// the system has no MIDI output device (told to the user; the program goes on).
void OpenSynthesizer();
bool MidiOutPresent();
// Left = (screen width - width) \ 2, top = (screen height - height) \ 3, in twips.
void CentreForm(QWidget* window);

// Chord types 0 to 10: name (with its leading blank) and the semitones above the root.
struct ChordType {
  const char* name;
  int count;
  int intervals[4];
};
const ChordType* KeyboardChord(int type);  // nullptr outside 0 to 10
// The chord type a text names ("0" to "10" exactly), or -1.
int ChordTypeOf(const QString& text);
QString ChordName(int16_t type);
QString SelectChordName(int16_t type);

}  // namespace ModSynth
