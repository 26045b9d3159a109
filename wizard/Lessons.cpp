// The seven lessons' step tables and the closing sentences of their tips. Each step is a caption,
// its tip and a list of actions that the one runner in Wiz.cpp performs in order.
#include <QApplication>
#include <QCursor>
#include <QTabWidget>
#include <initializer_list>

#include "core/Form1.h"
#include "core/Module1.h"
#include "frame/Form2.h"
#include "frame/Form3.h"
#include "frame/FrmInst.h"
#include "frame/Modwindow.h"
#include "platform/Clock.h"
#include "core/FileHelpers.h"
#include "platform/ProgramFolder.h"
#include "recorder/Record.h"
#include "wizard/MediaFiles.h"
#include "wizard/Wiz.h"

namespace WizLessons {
namespace {

using Action = std::function<void(Wiz&)>;

// Turns tutorial steps into data: small factories return closures over their arguments, seq()
// folds a list of them into one closure, and the lesson functions store it in a map from step
// number to Step. No window is touched while the maps are built; main(), setup(), editing() and
// recorder() look their window up when an action runs, and throw when there is none. Steps() hands
// out a lesson's map by reference from an array built on first use. Many steps work on what
// earlier ones left in the windows and in Module1, so their order matters.
const QString kCrLf = QStringLiteral("\r\n");

// The actions of a step, run one after another; a failing one is skipped, and once the wizard
// closes or the program ends the rest are left undone.
std::function<void(Wiz&)> seq(std::initializer_list<Action> actions) {
  // The list is copied because the array behind an initializer_list dies with the full expression
  // that made it, while the returned closure is kept in a step table and runs much later.
  std::vector<Action> list(actions);
  // Capturing the vector by value makes the closure self-contained, so a Step can be copied or
  // moved without tying it to anything in this function.
  return [list](Wiz& w) {
    for (const Action& a : list) {
      // Tested before each action and not just once, since an earlier action may have pumped
      // messages and let the wizard close. When sequences are nested, this return leaves the inner
      // one, and the outer one stops at its own test before its next action.
      if (!w.Alive()) return;
      // Each action gets an Attempt of its own, so a throw costs the rest of that action and not
      // the actions after it. In a nested seq() the inner actions are attempted one by one, so the
      // inner list also goes on after a failure. The lambda captures by reference and so has to
      // run before Attempt returns.
      Wiz::Attempt([&] { a(w); });
    }
  };
}

Step step(const char* caption, const QString& tip, bool closingAfterLineBreak, std::function<void(Wiz&)> actions,
          std::function<void(Wiz&)> beforeTip = nullptr) {
  // Step takes beforeTip ahead of actions, the reverse of the parameters above. Both have the same
  // type, so swapping them would still compile. Without a beforeTip argument the member is an
  // empty std::function, which throws if it is called untested.
  return Step{QString::fromUtf8(caption), tip, closingAfterLineBreak, std::move(beforeTip), std::move(actions)};
}

// Tip parts, each followed by a line break.
QString lines(std::initializer_list<const char*> parts) {
  QString out;
  // The last part gets its line break too, so the result already ends in one. The steps whose tip
  // is built here all pass closingAfterLineBreak as false. For example, two parts "a" and "b" give
  // "a\r\nb\r\n".
  for (const char* p : parts) out += QString::fromUtf8(p) + kCrLf;
  return out;
}
QString text(const char* t) { return QString::fromUtf8(t); }

// ---- The windows the steps drive. A window that cannot be had skips the action.
Form1* main() {
  // Throwing in place of returning null lets the actions chain straight on the result. It also
  // means that this may be called only from inside an action, where seq() catches the throw; a
  // call made while the tables are being built would break off the building. The enclosing
  // namespace keeps the function apart from the program's entry point.
  Form1* f = Form1::instance();
  if (!f) throw std::runtime_error("no main window");
  return f;
}
Form3* setup() {
  Form3* f = Form3::instance();
  if (!f) throw std::runtime_error("no setup toolbar");
  return f;
}
Form2* editing() {
  Form2* f = Form2::instance();
  if (!f) throw std::runtime_error("no editing toolbar");
  return f;
}
Record* recorder() {
  Record* r = Record::instance();
  if (!r) throw std::runtime_error("no recorder");
  return r;
}

// ---- Plain actions.
Action wait() {
  // As the pause is a list entry of its own, seq() tests Alive() again right after it, before the
  // next action touches a window.
  return [](Wiz& w) { w.pause1(); };
}
Action messages() {
  // Handles the window messages that are waiting, without the wizard's pause that wait() makes.
  return [](Wiz&) { platform::DoEvents(); };
}
Action press(int16_t n) {
  return [n](Wiz&) { main()->Cmd2_Click(n); };
}
Action channel(int16_t t) {
  // Track numbers count from 0, while the tips count from 1: channel(1) opens the tip's Channel 2.
  // The percussion lesson opens its Channels 1, 2 and 3 with 8, 10 and 11, so the percussion
  // numbers are not consecutive, and 9 is not used here.
  return [t](Wiz&) { main()->Label8_Click(t); };
}
Action trackSel(int16_t i, bool on) {
  // The index uses the same track numbers as channel(), and it is not checked here: a negative one
  // would become a huge size_t. The lessons pass 1 and 8.
  return [i, on](Wiz&) { setup()->TrackSel[static_cast<size_t>(i)]->SetValue(on); };
}
Action setupTab(int k) {
  // Going by the tips, tab 0 holds channels and instruments, tab 1 the chords and tab 2 the setup
  // page with the Midi device and the tempo.
  return [k](Wiz&) { setup()->SSTab1->setCurrentIndex(k); };
}
Action showSetup() {
  return [](Wiz&) { setup()->Show(); };
}
Action hideSetup() {
  return [](Wiz&) { setup()->Hide(); };
}
Action setupToFront() {
  // Raising changes the stacking order and does not make a hidden window visible, so a step that
  // follows hideSetup() needs showSetup() before this.
  return [](Wiz&) { setup()->raise(); };
}
Action setupTopmost() {
  return [](Wiz&) { Modwindow::SetTopmost(setup(), -1); };
}
Action wizToFront() {
  return [](Wiz& w) { w.raise(); };
}
Action wizTopmost() {
  return [](Wiz& w) { Modwindow::SetTopmost(&w, -1); };
}
Action play() {
  return [](Wiz&) { main()->PlayAndStop_Click(0); };
}
Action save() {
  return [](Wiz& w) { w.SaveWithDialog(); };
}
Action sample(int16_t n) {
  return [n](Wiz& w) { w.LoadSampleScore(n); };
}
Action beatHeight(int h) {
  return [h](Wiz&) {
    Form1* f = main();
    // The height alone changes; the present width is passed back in. The percussion lesson sets 48
    // before its drum rows at y 12, 24 and 36, and the editing lesson shrinks the box to 12 before
    // it draws on the staff.
    f->Beatbox->resize(f->Beatbox->width(), h);
  };
}
Action unloadEditing() {
  // Goes through the static function and not through editing(), so a missing toolbar does not make
  // this action throw.
  return [](Wiz&) { Form2::unloadForm(); };
}
Action hourglass() {
  return [](Wiz& w) { w.SetWaitPointer(true); };
}
Action defaultPointer() {
  return [](Wiz& w) { w.SetWaitPointer(false); };
}
Action click(float x, float y) {
  // The last argument is the mouse button: 1 here for the left one, which draws a note, and 2 in
  // rightClick(), which the editing lesson uses to delete one. Both take the same coordinates, so
  // a note is found again by repeating the point it was drawn at.
  return [x, y](Wiz& w) { w.ClickTablet(x, y, 1); };
}
Action rightClick(float x, float y) {
  return [x, y](Wiz& w) { w.ClickTablet(x, y, 2); };
}
Action drag(float x, float y, float u, float v) {
  // The first pair is where the drag starts and the second where it ends. The editing lesson keeps
  // y the same in both, so its drags run straight along the columns.
  return [x, y, u, v](Wiz& w) { w.DragTablet(x, y, u, v); };
}
// A row of drums at y, with a wait between two drums.
Action drums(float y, std::initializer_list<float> xs) {
  // Copied for the same reason as in seq(): the list is gone by the time the row is clicked.
  std::vector<float> v(xs);
  return [y, v](Wiz& w) {
    for (size_t i = 0; i < v.size(); ++i) {
      // The pause comes before a drum and is left out for the first, so five drums make four
      // pauses and none trails after the last. An empty list does nothing.
      if (i) w.pause1();
      // The wizard can be closed during the pause above, and seq() cannot test for that in the
      // middle of a row, so the row does it itself before clicking again.
      if (!w.Alive()) return;
      // Attempted drum by drum, so a click that fails loses one drum and not the rest of the row.
      Wiz::Attempt([&] { w.ClickPercussion(v[i], y); });
    }
  };
}
Action mode(int16_t n) {
  // The lessons use 0, which is draw mode, and 2, which they set before selecting, pasting or
  // inserting.
  return [n](Wiz&) { main()->FunctionBut_Click(n); };
}
// The editing toolbar to select mode, unless it shows it already.
Action selectMode() {
  return [](Wiz&) {
    Form2* f = editing();
    // Button 11 is pressed only while ToolbarDrawMode is 1. At another value nothing is pressed,
    // so steps can ask for select mode without knowing what an earlier step left behind.
    if (f->ToolbarDrawMode == 1) f->Cmd2_Click(11);
  };
}
Action showEditing() {
  return [](Wiz&) { editing()->Show(); };
}
Action editingLeftEdge0() {
  return [](Wiz&) {
    Form2* f = editing();
    // Passes the present top back in, so the toolbar moves sideways only.
    f->Move(0, f->Top());
  };
}
Action editingToFront() {
  return [](Wiz&) { editing()->raise(); };
}
Action editingBox(platform::TextBox* Form2::*box, const char* value) {
  // The member pointer names which text box to fill, and the box is looked up in the toolbar that
  // exists when the action runs, not when the table is built. The value is kept as a bare pointer,
  // so it must outlive the table; the callers pass string literals.
  return [box, value](Wiz&) { (editing()->*box)->SetText(QString::fromLatin1(value)); };
}

// Shows the Setup toolbar, picks an instrument from its list and applies it to the channel.
Action pickMelody() {
  // The double click picks the instrument and the main window's Combo1_Click then applies it, so
  // the two must stay in this order. The toolbar is hidden in between and stays hidden afterwards.
  // If the toolbar is missing, its actions are skipped one by one, but Combo1_Click still runs
  // with whatever is chosen at that moment.
  return [](Wiz& w) {
    seq({showSetup(), setupToFront(), wait(), setupTab(0), wait(), [](Wiz&) { setup()->LblInst1_DblClick(); },
         hideSetup(), [](Wiz&) { main()->Combo1_Click(); }})(w);
  };
}
Action pickPercussion() {
  // The same path as pickMelody() with the percussion pair, LblInst2 and Combo5. Nothing here
  // names a channel, so the choice goes to what the steps before have opened.
  return [](Wiz& w) {
    seq({showSetup(), setupToFront(), wait(), setupTab(0), wait(), [](Wiz&) { setup()->LblInst2_DblClick(); },
         hideSetup(), [](Wiz&) { main()->Combo5_Click(); }})(w);
  };
}

Action recorderToFront() {
  return [](Wiz&) { recorder()->raise(); };
}
Action showRecorder() {
  return [](Wiz&) { recorder()->Show(); };
}
Action record() {
  // The recorder is raised on both sides of the click, so it ends up in front whatever the click
  // does to the stacking order. If the click fails, the second raise still happens.
  return [](Wiz& w) { seq({recorderToFront(), [](Wiz&) { recorder()->Cmdrecord_Click(); }, recorderToFront()})(w); };
}

// ---- Lesson "Before you begin...Setup"

std::map<int16_t, Step> setupLesson() {
  // The keys start at 1 here, but at 0 in the composition and chords lessons, and the recording
  // lesson leaves one out. Look a step up by its key and do not count on 0 or on an unbroken run;
  // operator[] with a missing key would add an empty step to the map.
  std::map<int16_t, Step> s;
  // The tip keeps the current Midi device, so no action selects one: the step just brings up tab 2
  // and closes the editing toolbar.
  s[1] = step("1. Open the Setup tab....",
              text("Click the Setup tab in the Setup toolbar. For each of the steps in this list, there is a default "
                   "setting. So you don't really have to set anything to begin a composing session. First, there is the "
                   "requirement for a Midi device, which gives you your sound output. You may keep the default Midi "
                   "device, or select another, provided your system is equipped with more than one. These devices "
                   "sound different, so choose the one you prefer. In this example, we'll keep your current Midi "
                   "device."),
              false, seq({showSetup(), wait(), setupTab(2), setupToFront(), unloadEditing()}));
  s[2] = step("2. Select the Tempo.......",
              text("Now we select the Tempo. This is the speed at which single notes are played. The range is between "
                   "10 and 100. The default setting is 80. \r\nTo change the tempo to 70, move the scroll bar to the "
                   "left with your mouse or click the '<' button once. "),
              false,
              seq({showSetup(), setupTab(2), [](Wiz&) { setup()->TempoLabel->SetCaption(QStringLiteral("70")); }, wait(),
                   setupToFront(), unloadEditing()}));
  s[3] = step("3. Select the Channel......",
              text("When you open the program, the default channel is always Channel 1.  Draw a few notes on the "
                   "staff, with Channel 1 open.\r\nTo change channels, Click Channel 2 in the Instrument group, to "
                   "open it."),
              true, seq({channel(1), trackSel(1, true), setupTab(0), wait(), setupToFront(), unloadEditing()}));
  s[4] = step("4. Select the Instrument....",
              text("Open the Channels, Instruments tab in the Setup toolbar. Select an instrument from the Instrument "
                   "group (upper drop-down list). "),
              true, seq({pickMelody(), unloadEditing()}));
  s[5] = step("5. Select the Percussion Instrument....",
              text("Open the Channels, Instruments tab in the Setup toolbar. Select an instrument from the Percussion "
                   "group (bottom selector). "),
              true, seq({pickPercussion(), unloadEditing()}));
  // The order matters: the score is loaded first, then channel(1) opens the tips' Channel 2, and
  // the instrument is written last. Written before the load, it would be replaced by the cells
  // that come with the score.
  s[6] = step("6. Add notes.....",
              text("You add notes after everything has been set up, not before. Otherwise the setup changes will not "
                   "apply to new notes added afterwards."),
              true, seq({hideSetup(), press(1), sample(301), channel(1), [](Wiz& w) {
                           // The loaded melody takes the melody instrument last picked. Only a
                           // program is written there: no selection leaves the cells as loaded.
                           const int inst = FrmInst::instance()->LstInstruments->ListIndex();
                           // Rejects everything outside 0 to 127, the range of Midi program
                           // numbers. A list index of -1, meaning no selection, returns here,
                           // while 0 and 127 are both written.
                           if (inst < 0 || inst > 127) return;
                           // Columns 0 to 35, so 36 cells. Alive() is part of the condition
                           // because the loop pumps messages on each turn and the wizard can close
                           // between two cells.
                           for (int i = 0; i <= 35 && w.Alive(); ++i) {
                             // Read anew for each column, since the messages handled below may
                             // change the current track halfway. The range test then guards the
                             // row index of that very write, and the remaining columns go to the
                             // new track.
                             const int t = Module1::CurrentTrack;
                             if (t >= 0 && t < Module1::TrackCount) Module1::InstrumentArray.set(t, i, static_cast<int16_t>(inst));
                             // Keeps the windows responding while the cells are filled. This is
                             // also why the loop cannot rely on the track or the wizard staying as
                             // they were.
                             platform::DoEvents();
                           }
                         }}));
  s[7] = step("7. Test the output quality.....", text("To play the notes, click button #5 (Play). "), true,
              seq({play(), unloadEditing()}));
  return s;
}

// ---- Lesson "Composing a score"

std::map<int16_t, Step> compositionLesson() {
  // The keys here run one behind the captions: caption "1." is key 0 and caption "8." is key 7.
  std::map<int16_t, Step> s;
  s[0] = step("1. Open a blank music tablet....",
              text("Click the first button on the toolbar to clear all notes from the music tablet.."), true,
              seq({press(1), wizToFront()}));
  // showSetup() comes after the action list in this call but fills beforeTip, so the toolbar is
  // brought up ahead of the tip, while the sample is loaded with the step's own actions.
  s[1] = step("2. Add  notes to the staff on Channel 1.......",
              text("Drawing notes is an intuitive process with Mellora J4. \r\nIn this instance, we'll use the default "
                   "instrument (whichever one is currently open).To draw a note, place the cursor on the staff (white "
                   "area), click the left mousebutton, and drag to the right to form a tail. The length of the tail "
                   "shows you how long the note will play. "),
              true, seq({sample(101), wizToFront()}), showSetup());
  s[2] = step("3. Open Channel 2........",
              text("Select channels using the Setup toolbar (Button #9 on the main toolbar), which is normally always "
                   "open.\r\nClick Channel 2 in the Instrument group, to open it."),
              true, seq({channel(1), trackSel(1, true), setupToFront()}));
  s[3] = step("4. Add  notes to the staff on Channel 2....",
              text("Now you add notes on Channel 2 in the same way you did on Channel 1, to create a melody."), true,
              seq({sample(102), setupToFront()}));
  // The box is enlarged first. Then Channel 2's selector, set two steps earlier, is released
  // before track 8 is opened and selected, so that the melody channel is not left selected beside
  // the percussion one.
  s[4] = step("5. Open Percussion Channel 1........",
              text("On the Setup toolbar (Button #9 on the main toolbar)\r\nClick Channel 1 in the Percussion group, "
                   "to open it."),
              true, seq({beatHeight(48), trackSel(1, false), channel(8), trackSel(8, true), setupToFront()}));
  s[5] = step("6. Add percussion beat to the composition.....",
              text("Draw percussion notes in the light green area in the upper part of the music tablet.In this "
                   "instance, we'll use the default percussion instrument (Nylon Guitar). \r\nNow you must add notes "
                   "on other channels to create a melody. First, open Channel 2."),
              true, seq({sample(104), setupToFront()}));
  s[6] = step("7. Test the finished composition.......",
              text("To play the composition, click button #5 (Play). \r\nNow sit back and listen."), true,
              seq({play(), setupToFront()}));
  s[7] = step("8. Save the composition.......",
              text("To save the composition, click button #3 (Save). \r\nYou will be prompted to enter a file name and "
                   "to click 'OK'.\r\nIf you don't want to save the composition, click 'Cancel'."),
              true, seq({save(), setupToFront()}));
  return s;
}

// ---- Lesson "Creating Chords"

std::map<int16_t, Step> chordsLesson() {
  // The steps build on one another: key 2 loads the notes, key 4 switches the chord button on, key
  // 5 writes the chord type, key 6 plays the result, and key 7 switches the button off and plays
  // again for comparison.
  std::map<int16_t, Step> s;
  s[0] = step("1. Open a blank music tablet....",
              text("Polyphonics means multiple sounds played simultaneously \r\nChords are combinations of notes played "
                   "simultaneously on a single instrument.The only trick is to select a group of notes which, when "
                   "played, sound harmonious, and not discordant.\r\nIt's all done for you automatically in Mellora "
                   "J4. All you need to do is to select the name of the chord you want to play.\r\nThe first step is "
                   "to clear the drawing interface, and return to the default channel (#1)."),
              true, seq({press(1), showSetup(), wait(), setupToFront()}));
  s[1] = step("2. select the instrument.......",
              text("Now we select the instrument for all notes on Channel 1. \r\nIn this instance, we'll select the "
                   "nylon guitar. Chords are best demonstrated on a stringed instrument, like a guitar. While chords "
                   "can be played on any instrument using this program, in reality, some instruments, such as wind "
                   "instruments, aren't designed to play chords, so if you want to stay faithful to real orchestral "
                   "sounds, you need to know when you should, and should not, play chords."),
              false,
              seq({showSetup(), setupToFront(), setupTab(0), setupTopmost(), [](Wiz&) { setup()->LblInst1_DblClick(); },
                   hideSetup(), [](Wiz&) { main()->Combo1_Click(); }}));
  s[2] = step("3. Add  notes to the staff on Channel 1.......", text("Draw a few notes on the staff, on Channel 1."),
              true, seq({sample(101)}));
  s[3] = step("4. Select the Chords Tab in the Setup toolbar........",
              text("Open the Polyphonics tab in the Setup toolbar, and select Channel 1 (red button #1) \r\nThen select "
                   "the name of the chord. We'll select 'major'. "),
              true, seq({showSetup(), setupTopmost(), setupTab(1), wait(), setupToFront()}));
  // Ch counts from 0, so Ch[0] is the tip's red button #1.
  s[4] = step("5. Enable Chord on Channel 1 (red button #1)....",
              text("Select Channel 1 (red button #1). Now all notes on Channel 1 are polyphonic notes of the selected "
                   "type. "),
              true,
              seq({showSetup(), wait(), setupToFront(), [](Wiz&) { setup()->Ch[0]->SetValue(1); }, wizTopmost()}));
  // Choosing the list entry and writing the marks are separate actions, and the choice must come
  // first, because the second action reads the type back from Combo3. Entry 0 is the "major" of
  // the tip.
  s[5] = step("6. Select chord name - \"Major\"........",
              text("Select the name of the chord. We'll select 'major'. \r\nYou may also want to adjust the volume when "
                   "playing chords. Do this by clicking the 'Setup' tab and using the slider to adjust the active "
                   "channel volume. "),
              true, seq({showSetup(), wait(), setupToFront(), [](Wiz&) { setup()->Combo3->SetListIndex(0); },
                         [](Wiz&) {
                           // A percussion track has no chord row: the lesson's channel 1 gets the marks.
                           const int t = Module1::CurrentTrack;
                           // Rows of PolyArray are the track number plus one: track 0 uses row 1
                           // and track 2 uses row 3. A track that is not melodic, such as
                           // percussion track 8, would give a row that is no chord row, so it
                           // falls back to row 1.
                           const int row = Module1::IsMelodicTrack(t) ? t + 1 : 1;
                           // The stored type is the list index plus one, so "major" at index 0 is
                           // stored as 1. It is read before the loop, so if the toolbar is missing
                           // the action throws before any cell has been changed.
                           const auto type = static_cast<int16_t>(setup()->Combo3->ListIndex() + 1);
                           // MaxColumn is itself a valid column, hence the <=. The whole row is
                           // marked, not just the columns that hold notes.
                           for (int i = 0; i <= Module1::MaxColumn; ++i) Module1::PolyArray.set(row, i, type);
                         },
                         wizTopmost()}));
  s[6] = step("7. Test the composition.......",
              text("Now let's test it. You may repeat the above steps on other channels to create a harmonious melody. "
                   "To play the chord, click button #5 (Play). "),
              true, seq({hideSetup(), wait(), play()}));
  // messages() stands between switching the button off and playing, so whatever the change has
  // queued is handled before the play starts.
  s[7] = step("8. Compare the chord sound to single notes.......",
              text("Now let's play it again without chords to compare the sound. You may repeat the above steps on "
                   "other channels to create a harmonious melody. To play the chord, click button #5 (Play). "),
              true,
              seq({showSetup(), wait(), setupToFront(), [](Wiz&) { setup()->Ch[0]->SetValue(0); }, messages(),
                   wizTopmost(), play()}));
  return s;
}

// ---- Lesson "Create a MIDI file"

std::map<int16_t, Step> midiLesson() {
  // The steps share the recorder: key 3 shows it, key 4 lets the user choose the file there, and
  // key 5 plays whatever file name its Text6 then holds.
  std::map<int16_t, Step> s;
  s[1] = step("1. Open a score file (*.scr)....",
              text("Click the 'File open' button on the toolbar and select a *.sng score file to open.\r\n"
                   "Alternatively, compose a new score by drawing some notes on the music tableau.It isn't necessary "
                   "to use a saved file to create a MID file. However, you must be careful to save a score as an "
                   "'*.sng' file if you want to edit it later, since you can't edit a MID file directly."),
              true, seq({press(1), sample(104), wizToFront()}), showSetup());
  s[2] = step("2. Save score as MID.......",
              text("Now save the score in MID format. You will be prompted to enter a file name, then click 'OK'. \r\n"
                   "If you do not wish to save the file, click 'Cancel' "),
              false, seq({save()}));
  s[3] = step("3. Open the Recording Toolbar.......", text("To play from a file, open the Recording Toolbar. "), true,
              seq({showRecorder()}));
  s[4] = step("4. Open the MID file.......",
              text("Now select the file you just saved. You will be prompted to select a filename, and to click OK."),
              true, seq({[](Wiz&) { recorder()->C4_Click(); }}));
  s[5] = step("5. Play the MID file.......", text("Now  click button #2 (Play). "), true, seq({[](Wiz&) {
                Record* r = recorder();
                // The file dialog of the step before may have been cancelled or used for another
                // kind of file, so the step does nothing unless the name ends in "mid". Case is
                // ignored: "SONG.MID" is played, while "song.sng" and an empty box return here.
                if (r->Text6->Text().right(3).toLower() != QLatin1String("mid")) return;
                // Cleared before the play starts, so a stop asked for during an earlier play does
                // not carry over into this one.
                Module1::StopRequest = 0;
                // The button index counts from 0, so 1 is the tip's button #2.
                r->Cmd2_Click(1);
              }}));
  return s;
}

// ---- Lesson "Editing a score"

std::map<int16_t, Step> editingLesson() {
  // Every step ends with the tablet in draw mode and the default pointer.
  auto withEnding = [](std::initializer_list<Action> actions) {
    // seq() copies the list, which is why the closure can outlive the initializer_list passed in.
    auto body = seq(actions);
    return [body](Wiz& w) {
      body(w);
      // Runs even when actions of the body have failed, because seq() has already caught those. If
      // the wizard has closed, this second sequence stops at its own first test.
      seq({mode(0), defaultPointer()})(w);
    };
  };
  std::map<int16_t, Step> s;
  // The nine points drawn here are the material for the steps below, which click the same
  // coordinates again to delete or replace notes and drag across them to select. Moving a point
  // here means moving it there too.
  s[1] = step("1. Draw a few notes....",
              lines({"Click the second button on the toolbar to open a score file. You can simply draw some notes on "
                     "the tableau instead."}),
              false,
              withEnding({beatHeight(12), press(1), wait(), hourglass(), click(8, 87), click(23, 78), click(29, 66),
                          click(42, 51), wait(), click(68, 64), click(76, 92), click(89, 115), click(100, 134),
                          click(115, 163), defaultPointer()}));
  // A heading step with no actions of its own: the empty body does nothing, and just the ending
  // runs.
  s[2] = step("2. Editing one note at a time....",
              lines({"Editing one note at a time is a simple process of using the mouse to replace notes. "}), false,
              withEnding({}));
  // Right-clicks the last three points drawn in step 1: (89, 115), (100, 134) and (115, 163).
  s[3] = step("a. Delete single notes....",
              lines({"To delete an individual note, move your cursor into the column space occupied by the note tobe "
                     "deleted.",
                     "Then click the right mouse button to delete the note."}),
              false,
              withEnding({hourglass(), rightClick(89, 115), wait(), rightClick(100, 134), wait(), rightClick(115, 163),
                          wait(), defaultPointer()}));
  // Uses the same three x positions as the deletion before it, but with y 115 for all of them, so
  // the new notes lie on one level.
  s[4] = step("b. Edit single notes....",
              lines({"To edit an individual note, move your cursor into the column space occupied by the note to be "
                     "edited.",
                     "Then click the left mouse button to draw a new note to replace the old one. Notice that you can "
                     "replace a note completely, or partially, if it's a long note."}),
              false,
              withEnding({hourglass(), click(89, 115), wait(), click(100, 115), wait(), click(115, 115), wait(),
                          defaultPointer()}));
  // The instrument must be taken over from the setup toolbar before the clicks, since the notes
  // are drawn again at the same points as in the step before and should differ in their instrument
  // alone.
  s[5] = step("c. Change the instrument for single notes....",
              lines({"Select an instrument using the drop-down selector in the setup toolbar."}), false,
              withEnding({[](Wiz&) { setup()->Combo1_Click(); }, setupToFront(), hourglass(), click(89, 115), wait(),
                          click(100, 115), wait(), click(115, 115), wait(), defaultPointer(), setupToFront()}));
  s[6] = step("3. Edit groups of notes at a time.......",
              lines({"Editing a group of notes can be done effectively, by using the Editing toolbar.",
                     "First, open the Editing toolbar by clicking button # 10 on the main toolbar."}),
              false,
              withEnding({showEditing(), editingLeftEdge0(), wait(), mode(2), selectMode(), mode(0), editingToFront()}));
  s[7] = step("a. Activate Editing mode.......",
              lines({"First, activate the editing mode by clicking the first button in the upper row of the editing "
                     "toolbar.. ",
                     "Notice that the icon changes to a double sided arrow, replacing a pencil, indicating that the "
                     "editing mode is activated. Notice also that the five editing buttons to the right of the Mode "
                     "button have been enabled."}),
              false, withEnding({showEditing(), wait(), mode(2), selectMode(), wait(), editingToFront(), mode(0)}));
  // Going by the x values of step 1, the drag from 23 to 89 reaches from the second note to the
  // seventh. The next step copies this selection, so it has to last through the return to draw
  // mode that ends this one.
  s[8] = step("b. Select a group of notes.......",
              lines({"To select a group of notes to be edited, place the cursor on the starting note, click the right "
                     "mouse button, and drag the mouse over the tableau until the end note has been included. A "
                     "colored column shows the selected notes. Both the instument group and percussion group are "
                     "included, although only the instument selection is colored. "}),
              false, withEnding({hourglass(), mode(2), selectMode(), wait(), drag(23, 115, 89, 115), defaultPointer()}));
  // The copy is taken first, because the click at (145, 132) then marks where to paste. That point
  // lies to the right of 115, the last x drawn in step 1.
  s[9] = step("c. Copy/paste a group of notes.......",
              lines({"To paste a selection to another location, overwriting any other notes already there, place the "
                     "cursor on the starting point of the new location, and click the left mouse button. A colored "
                     "column shows the new starting point. "}) +
                  text("Next, click button #4, 'Paste/Overwrtie' to perform the function."),
              false,
              withEnding({mode(2), [](Wiz&) { main()->copyIt(); }, editingToFront(), wait(), click(145, 132), wait(),
                          [](Wiz&) { main()->PasteBut_Click(); }, editingToFront(), mode(0)}));
  // Cuts the stretch from x 8 to 76, where step 1 drew its first six notes. The short second drag
  // from 135 to 140 then marks the place to insert at, so it has to come after the cut and before
  // PasteIntoBut_Click.
  s[10] = step("d. Cut/paste a group of notes.......",
               lines({"To paste a selection to another location, inserting it between any other notes already there, "
                      "place the cursor on the starting point of the new location, and click the left mouse button. A "
                      "colored column shows the new starting point. "}),
               false,
               withEnding({hourglass(), mode(2), drag(8, 115, 76, 115), [](Wiz&) { main()->CutBut_Click(); },
                           editingToFront(), wait(), drag(135, 115, 140, 115), defaultPointer(),
                           [](Wiz&) { main()->PasteIntoBut_Click(); }, editingToFront(), mode(0)}));
  const QString duplicateTip = lines(
      {"You can create a rhythmic motif by duplicating a sequence of notes over and over. To duplicate or clone a "
       "sequence of notes many times over, create the motif you want to duplicate first.. ",
       "Next, set the total number of notes in the completed sequence in the window labelled 'Notes'. ",
       "Enter the length of the sequence in the window labelled 'Repeat'. ",
       "Enter the number of playable notes in the sequence in the window labelled 'Beats. ",
       "If this seems confusing, use the following example: You want to create a motif having 60 notes. It has a "
       "beat of 8 notes, which are repeated every 12th note. Thus, there is a silence having a 4 note duration.  "});
  // Fills the three boxes and also sets the matching Module1 values directly, and then calls
  // CopyNotes itself without pressing a toolbar button. Keep each pair equal when changing a
  // number. In the tip's example the silence is repeat minus beats, 12 - 8 = 4; with 8 and 8 here
  // it is 0.
  s[11] = step("e. Replicate a group of notes.......", duplicateTip, false,
               withEnding({hourglass(), mode(2), messages(), editingBox(&Form2::Text3, "70"),
                           [](Wiz&) { Module1::DuplicateTotal = 70; }, messages(), editingBox(&Form2::Text4, "8"),
                           [](Wiz&) { Module1::DuplicateCycle = 8; }, messages(), editingBox(&Form2::Text5, "8"),
                           [](Wiz&) { Module1::DuplicatePlayable = 8; }, messages(),
                           [](Wiz&) { main()->CopyNotes(0, 12); }, messages(), editingToFront(), mode(0),
                           defaultPointer()}));
  // The box takes the number of spaces, 10, and the click marks the column, so both must come
  // before InsertColumnBut_Click. The toolbar holding that box is closed last.
  s[12] = step("f. Insert space(s).......",
               lines({"Sometimes you would like to insert a space or two between notes, but you need to move all the "
                      "notes on the right-hand side over by the same number of spaces. In a short score, you can use "
                      "the cut/paste function, but in longer scores this would prove awkward.",
                      "But it's quite simple to insert one or more spaces by using the 'Insert Spaces' function. ",
                      "Enter the number of spaces in the window on the right-hand side of button # 6 ('Insert "
                      "Spaces'). ",
                      "Click button # 6 ('Insert Spaces'), to perform the function."}),
               false,
               withEnding({mode(2), editingBox(&Form2::Text1, "10"), hourglass(), click(33, 115), defaultPointer(),
                           [](Wiz&) { main()->InsertColumnBut_Click(); }, unloadEditing()}));
  return s;
}

// ---- Lesson "Create a Percussion section"

std::map<int16_t, Step> percussionLesson() {
  // Every step closes the editing toolbar at its end.
  auto withEnding = [](std::initializer_list<Action> actions) {
    // The wrapper works like the one in the editing lesson, but its ending closes the editing
    // toolbar and leaves the mode and the pointer alone. A step that needs that toolbar therefore
    // has to show it again itself.
    auto body = seq(actions);
    return [body](Wiz& w) {
      body(w);
      seq({unloadEditing()})(w);
    };
  };
  // Shared by keys 2, 5 and 8. Each of those steps follows one that opens a percussion channel,
  // and the instrument picked is meant for that channel.
  const QString pickTip = lines({"Select a percussion instrument using the drop-down selector in the setup toolbar."});
  std::map<int16_t, Step> s;
  s[1] = step("1. Open Percussion Channel 1........",
              lines({"Click the first button on the toolbar to clear all notes from the music tablet..",
                     "With your left mousebutton, click the Percussion section (the light green area in the upper part "
                     "of the music tablet). This is the simplest way to activate Percussion Channel 1. While your "
                     "cursor is in the Percussion section, click the right mouse button, and drag the cursor downward. "
                     "This will enlarge the Percussion tableau, to give you all the space you need to work in it.",
                     "Click Button #1 (Percussion Group) in the Setup Toolbar to activate Percussion Channel 1. "}),
              false, withEnding({press(1), wait(), beatHeight(48), wait(), channel(8), wizTopmost()}));
  s[2] = step("a. Select a Percussion Instrument........", pickTip, false, withEnding({pickPercussion()}));
  // Each percussion channel gets a row of its own, 12 apart: y 12 for track 8, 24 for track 10 and
  // 36 for track 11. The x values in all three rows are multiples of 12.
  s[3] = step("b. Add  Percussion notes........",
              lines({"Now you add notes on Percussion Channel 1 in the same way you did on Channel 1, to create a "
                     "rythm."}),
              false, withEnding({drums(12, {12, 24, 48, 60, 84}), defaultPointer(), wizTopmost()}));
  s[4] = step("2. Open Percussion Channel 2........",
              lines({"On the Setup toolbar (Button #9 on the main toolbar)",
                     "Click Channel 2 in the Percussion group, to open it."}),
              false, withEnding({beatHeight(48), channel(10), wizTopmost()}));
  s[5] = step("a. Select a Percussion Instrument........", pickTip, false, withEnding({pickPercussion()}));
  s[6] = step("b. Add  Percussion notes........",
              lines({"Now you add notes on Channel 2 in the same way you did on Channel 1, to create a melody."}), false,
              withEnding({drums(24, {12, 24, 48, 60, 84, 96, 120, 132}), defaultPointer(), wizTopmost()}));
  s[7] = step("3. Open Percussion Channel 3........",
              lines({"On the Setup toolbar (Button #9 on the main toolbar)",
                     "Click Channel 3 in the Percussion group, to open it."}),
              false, withEnding({beatHeight(48), channel(11), wizTopmost()}));
  s[8] = step("a. Select a Percussion Instrument........", pickTip, false, withEnding({pickPercussion()}));
  s[9] = step("b. Add  Percussion notes........",
              lines({"Now you add notes on Channel 3 in the same way you did on Channel 1, to create a melody."}), false,
              withEnding({drums(36, {36, 48, 60, 120, 132, 144, 204, 216}), defaultPointer(), wizTopmost()}));
  // The previous step's ending has closed the editing toolbar, so it is shown again first. The
  // boxes must be filled with 63, 8 and 8 before button 17 is pressed, as this lesson goes through
  // the toolbar and does not set the Module1 values itself.
  s[10] = step("4. Duplicate the notes........",
               lines({"You can create a rhythmic motif by duplicating a sequence of notes over and over. To duplicate "
                      "or clone a sequence of notes many times over, create the motif you want to duplicate first.. ",
                      "Next, set the total number of notes in the completed sequence in the window labelled 'Notes'. ",
                      "Enter the length of the sequence in the window labelled 'Repeat'. ",
                      "Enter the number of playable notes in the sequence in the window labelled 'Beats. ",
                      "If this seems confusing, use the following example: You want to create a motif having 60 "
                      "notes. It has a beat of 8 notes, which are repeated every 12th note. Thus, there is a silence "
                      "having a 4 note duration.  "}),
               false,
               withEnding({hourglass(), showEditing(), editingLeftEdge0(), wait(), editingToFront(), selectMode(), wait(),
                           mode(2), wait(), editingBox(&Form2::Text3, "63"), wait(), editingBox(&Form2::Text4, "8"),
                           wait(), editingBox(&Form2::Text5, "8"), wait(), [](Wiz&) { editing()->Cmd2_Click(17); },
                           wait(), [](Wiz&) { main()->RewindBut_Click(); }, beatHeight(48), defaultPointer()}));
  // ShowPlayPosition is 0 for the play and is then set to -1, whatever it was before. As these are
  // separate actions, a play that throws does not keep the value from being set back.
  s[11] = step("5. Test the finished composition.......",
               lines({"To play the composition, click button #5 (Play). "}), false,
               withEnding({[](Wiz&) { Module1::ShowPlayPosition = 0; }, play(),
                           [](Wiz&) { Module1::ShowPlayPosition = -1; }, [](Wiz&) { main()->RewindBut_Click(); },
                           wizTopmost()}));
  return s;
}

// ---- Lesson "Recording a score"

std::map<int16_t, Step> recordingLesson() {
  // Key 6 is not used: the first recording ends at key 5 and the part about Midi files begins at
  // key 7. Code that walks this lesson has to step over the gap.
  std::map<int16_t, Step> s;
  s[1] = step("1. Open the Recording Module.......",
              lines({"Click the 'Recording Toolbar'  button on the toolbar to open the Recording Toolbar."}), false,
              seq({press(1), showRecorder(), recorderToFront()}));
  // Tab 1 holds the preferences. The boxes follow the tip's three choices in order: Check2 and
  // Check3 go on, for MP3 and for deleting the WAV file, and Check4 goes off, for the note
  // position. Tab 0 is brought back at the end for the steps that follow.
  s[2] = step("2. Select Recording preferences....",
              lines({"Check your preferences. Click the 'Preferences'  tab in the Recording Toolbar. ",
                     "Select the options that you want. In this case, we'll encode our song to MP3, and delete the "
                     "intermediate WAV file.",
                     "We will also record without showing the note position. The note position indicator tends to use "
                     "resources and slow down the tempo somewhat.",
                     "All other options remain in their default positions.",
                     "Before starting to record, make sure that your system's Recording Control settings are enabled, "
                     "otherwise wave files you record will be muted. ",
                     "To Access the Recording Control, click the Volume Control button. Then click the Options, "
                     "Properties menu items.",
                     "Check the Recording option in the \"Adjust Volume for\" selection list.",
                     "In the Recording Control window, check the \"Select\" category for Recording, if available. ",
                     "This configuration may vary depending on the make of your sound card and driver. See the Help "
                     "file for a detailed review of Recording Preferences."}),
              false,
              seq({showRecorder(), recorderToFront(), wait(), [](Wiz&) { recorder()->SSTab1->setCurrentIndex(1); },
                   wait(), [](Wiz&) { recorder()->Check2->SetValue(1); }, wait(),
                   [](Wiz&) { recorder()->Check3->SetValue(1); }, wait(), [](Wiz&) { recorder()->Check4->SetValue(0); },
                   wait(), [](Wiz&) { recorder()->SSTab1->setCurrentIndex(0); }, recorderToFront()}));
  s[3] = step("3. To record from a score file (*.scr)....",
              lines({"You can record from an SNG file, a MID file, or from notes drawn on the tableau. "}), false,
              seq({recorderToFront()}));
  // The score is loaded into the main window and its name is put in the recorder before the file
  // is deleted, so the deletion must stay after OpenFile. The result of DestroyFile is dropped on
  // purpose: if it fails, the file just stays and is found next time.
  s[4] = step("a. Open a score file (*.scr)....",
              text("In this instance, we'll load an SNG file. In the Recording toolbar, click the 'Open File' button, "
                   "and follow the prompts to load a file for recording."),
              false, seq({[](Wiz& w) {
                            // The path is kept in the wizard because the actions are separate
                            // closures with no variables in common; the four actions that use it
                            // read it from there.
                            w.MediaFilePath = platform::joinPath(Module1::MediaFolder(), QStringLiteral("104.sng"));
                            // Extracts when the file is not there, which is the usual case after
                            // this step has run once, since it deletes the file at its end.
                            if (!Module1::FileExists(w.MediaFilePath)) Module1::ExtractMediaFiles();
                          },
                          [](Wiz& w) { main()->OpenFile(w.MediaFilePath); },
                          [](Wiz& w) { recorder()->Text6->SetText(w.MediaFilePath); },
                          [](Wiz& w) { (void)Module1::DestroyFile(w.MediaFilePath); },
                          [](Wiz&) { recorder()->Optsourcesng->SetValue(true); }, recorderToFront()}));
  const QString recordTip =
      text("In the Recording toolbar, click 'Start Recording'. Then wait until it stops at the end of the song.");
  s[5] = step("b. Click \"Record\".......", recordTip, false, seq({record()}));
  s[7] = step("4. To record from a Midi file (*.mid)....", lines({"Now we record from a MID file. "}), false,
              seq({recorderToFront()}));
  // Unlike the score file above, the MID file is neither opened in the main window nor deleted.
  // The recorder is given its name and set to the Midi source, so the file has to stay on disk for
  // the recording in the next step.
  s[8] = step("a. Open a Midi file (*.mid)....",
              text("First, we'll load a MID file. In the Recording toolbar, click the 'Open File' button, and follow "
                   "the prompts to load a file for recording."),
              false, seq({[](Wiz& w) {
                            w.MediaFilePath = platform::joinPath(Module1::MediaFolder(), QStringLiteral("333.mid"));
                            if (!Module1::FileExists(w.MediaFilePath)) Module1::ExtractMediaFiles();
                          },
                          [](Wiz& w) { recorder()->Text6->SetText(w.MediaFilePath); },
                          [](Wiz&) { recorder()->Optsourcemid->SetValue(true); }, recorderToFront()}));
  s[9] = step("b. Click \"Record\".......", recordTip, false, seq({record()}));
  return s;
}

// Filled by enumerator, so the order of the lines below does not have to follow the order of the
// Lesson values. A lesson that is added to the enumeration without a line here gets an empty map.
std::array<std::map<int16_t, Step>, LessonCount> builtIn() {
  std::array<std::map<int16_t, Step>, LessonCount> t;
  t[Composition] = compositionLesson();
  t[Polyphonics] = chordsLesson();
  t[Percussion] = percussionLesson();
  t[Editing] = editingLesson();
  t[Recording] = recordingLesson();
  t[Midi] = midiLesson();
  t[Setup] = setupLesson();
  return t;
}

std::array<std::map<int16_t, Step>, LessonCount>& tables() {
  // Built on the first call and kept until the program ends. The array is not const, as callers
  // may change the steps through the reference they get.
  static std::array<std::map<int16_t, Step>, LessonCount> t = builtIn();
  return t;
}

}  // namespace

// Returns the live table and not a copy, so a change made through the reference lasts until
// RestoreSteps().
std::map<int16_t, Step>& Steps(Lesson lesson) {
  const auto i = static_cast<size_t>(lesson);
  // A value out of range falls back to the table at index 0. A negative one is covered as well,
  // since the cast to size_t makes it larger than LessonCount.
  return tables()[i < LessonCount ? i : 0];
}

// Assigns new maps over the old ones in place: a reference from Steps() stays valid and shows the
// restored steps, but references and iterators to single steps do not survive. Do not call it from
// within a step's actions, because it destroys the closure that is running.
void RestoreSteps() { tables() = builtIn(); }

QString ClosingSentence(Lesson lesson) {
  // These two lessons get the short sentence, and any other value, even one out of range, gets the
  // longer one that also says how to close the window.
  if (lesson == Setup || lesson == Polyphonics)
    return QStringLiteral("This step will be performed automatically when you close this window.");
  return QStringLiteral(
      "Close this window to continue. (Double-click on it or click the X button).This step will then be performed "
      "automatically.");
}

}  // namespace WizLessons
