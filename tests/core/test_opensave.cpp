// The file dialogs and the open and save commands, answered by the scripted prompts.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <functional>

#include "core/Form1.h"
#include "core/ScoreFile.h"
#include "core/clsDialog.h"
#include "frame/Form3.h"
#include "frame/Modwindow.h"
#include "platform/Windowing.h"
#include "recorder/Record.h"
#include "wizard/Wiz.h"
#include "tests/testing.h"

using namespace Module1;
using platform::FileDialogAnswer;
using platform::PromptRecord;

class DialogTest : public StudioTest {};

// The text alternates name and pattern, split at each bar, and the pairs keep that order. A name
// without a pattern after it makes no pair, so "lonely|" gives an empty list.
TEST_F(DialogTest, FilterTextBecomesPairs) {
  using Pairs = std::vector<std::pair<QString, QString>>;
  // The blank before the bar stays in the name, and both spellings below, with and without a
  // closing bar, must give this same single pair.
  const Pairs score{{"Score Files (*.sng) ", "*.sng"}};
  EXPECT_EQ(clsDialog::FilterPairs("Score Files (*.sng) |*.sng|"), score);
  EXPECT_EQ(clsDialog::FilterPairs("Score Files (*.sng) |*.sng"), score);
  EXPECT_EQ(clsDialog::FilterPairs("Midi(*.mid)|*.mid|score(*.sng)|*.sng"),
            (Pairs{{"Midi(*.mid)", "*.mid"}, {"score(*.sng)", "*.sng"}}));
  // A semicolon joins patterns inside one entry, so two extensions still make one pair.
  EXPECT_EQ(clsDialog::FilterPairs("Sound|*.wav;*.mp3|"), (Pairs{{"Sound", "*.wav;*.mp3"}}));
  EXPECT_EQ(clsDialog::FilterPairs("a|*.a||b|*.b"), (Pairs{{"a", "*.a"}}));  // the list ends at an empty entry
  EXPECT_EQ(clsDialog::FilterPairs("lonely|"), Pairs{});
  EXPECT_EQ(clsDialog::FilterPairs(""), Pairs{});
}

// SaveDialog turns the chosen filter into SaveAsType: filter 1 gives 1, while filter 2 and a
// cancelled dialog both give 0. The returned path is the typed one, without an extension added.
TEST_F(DialogTest, RequestsAndAnswers) {
  clsDialog d;
  // Neither 0 nor 1, so the values checked below must have been written by the dialog call.
  SaveAsType = 7;
  // Each dialog call takes the next answer in turn; a default-built answer stands for a cancelled
  // dialog.
  prompts->fileAnswers = {FileDialogAnswer{"/songs/tune", 1}, FileDialogAnswer{"/songs/tune", 2}, FileDialogAnswer{}};
  EXPECT_EQ(d.SaveDialog(nullptr, "Midi(*.mid)|*.mid|score(*.sng)|*.sng", "Save music file", "/songs"), "/songs/tune");
  EXPECT_EQ(SaveAsType, 1);
  EXPECT_EQ(d.SaveDialog(nullptr, "Midi(*.mid)|*.mid|score(*.sng)|*.sng", "Save music file", "/songs"), "/songs/tune");
  EXPECT_EQ(SaveAsType, 0);
  // The previous call left 0, so it is set to 1 again to make the write on cancelling visible.
  SaveAsType = 1;
  EXPECT_EQ(d.SaveDialog(nullptr, "Midi(*.mid)|*.mid", "t", "/songs"), "");  // cancelled
  EXPECT_EQ(SaveAsType, 0);

  // A cancelled dialog is logged as well, which is why three calls leave three records.
  ASSERT_EQ(prompts->log.size(), 3u);
  const platform::FileDialogRequest& r = prompts->log[0].dialog;
  EXPECT_TRUE(r.save);
  EXPECT_TRUE(r.overwritePrompt);
  EXPECT_EQ(r.title, "Save music file");
  EXPECT_EQ(r.folder, "/songs");
  EXPECT_TRUE(r.defaultName.isEmpty());
  EXPECT_EQ(r.filters.size(), 2u);

  // The default name goes into the request; only the chosen path comes back, without the
  // blanks around it and cut at a NUL.
  prompts->log.clear();
  // The NUL is joined on as a QChar because one inside the literal would end the C string there
  // and drop the junk that the cut has to remove.
  prompts->fileAnswers = {FileDialogAnswer{"  /x/a.wav" + QString(QChar(0)) + "junk ", 1},
                          FileDialogAnswer{" /x/in.sng ", 1}, FileDialogAnswer{}};
  SaveAsType = 5;
  EXPECT_EQ(d.SaveDialog1(nullptr, "Wave|*.wav", "Save", "/x", "a very long default name.wav"), "/x/a.wav");
  EXPECT_EQ(SaveAsType, 5);  // only SaveDialog sets it
  EXPECT_EQ(d.OpenDialog(nullptr, "Score Files (*.sng) |*.sng|", "Open Score File", "/x"), "/x/in.sng");
  EXPECT_EQ(d.OpenDialog(nullptr, "Score Files (*.sng) |*.sng|", "Open Score File", "/x"), "");
  ASSERT_EQ(prompts->log.size(), 3u);
  EXPECT_EQ(prompts->log[0].kind, PromptRecord::SaveFile);
  EXPECT_EQ(prompts->log[0].dialog.defaultName, "a very long default name.wav");
  EXPECT_EQ(prompts->log[1].kind, PromptRecord::OpenFile);
  EXPECT_FALSE(prompts->log[1].dialog.overwritePrompt);
  EXPECT_EQ(prompts->log[1].dialog.filters, (std::vector<std::pair<QString, QString>>{{"Score Files (*.sng) ", "*.sng"}}));
}

namespace {
// Answers the real file dialog from a timer once it is up (one answerer alive per dialog): picks
// filter `filter` (1-based), types `name` and accepts, or cancels when `name` is empty. Anything
// else that turns up modal (a refusal's message box) is closed and a dialog that refused the
// answer is cancelled, so the test never waits for a person.
struct RealDialogAnswer {
  // An empty name means that the dialog is to be cancelled.
  QString name;
  int filter;
  // Set at the first tick that finds the dialog. If a later tick still finds one open, the answer
  // was refused and the dialog is rejected.
  bool answered = false;
  // What the dialog showed before the answer changed it; these stay empty when the answer is a
  // cancel.
  QStringList shownFilters, shownSelection;
  QString shownTitle, shownFolder;
  QTimer timer;
  // The dialog call blocks the test, so the answer has to come from timer ticks delivered while
  // the dialog runs its own event loop. The callback holds this object's address, so the object
  // must stay in place until the dialog has returned.
  RealDialogAnswer(QString typed, int chosenFilter) : name(std::move(typed)), filter(chosenFilter) {
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [this] { step(); });
    timer.start();
  }
  void step() {
    QWidget* w = QApplication::activeModalWidget();
    // Nothing modal is up yet, so the next tick looks again.
    if (!w) return;
    auto* d = qobject_cast<QFileDialog*>(w);
    if (!d) {
      w->close();
      return;
    }
    // Covers both the wanted cancel and a dialog left open after its answer, for example once a
    // refusal's message box was closed by an earlier tick.
    if (answered || name.isEmpty()) {
      answered = true;
      d->reject();
      return;
    }
    answered = true;
    shownFilters = d->nameFilters();
    // Read before selectFile below, so it holds the default name the caller offered and not the
    // typed one.
    shownSelection = d->selectedFiles();
    shownTitle = d->windowTitle();
    shownFolder = d->directory().absolutePath();
    // The filter number counts from 1 and the list from 0, so filter 2 picks entry 1,
    // "score(*.sng)" in the save test.
    d->selectNameFilter(shownFilters.value(filter - 1));
    d->selectFile(name);
    // Queued, so that a refusal's message box shows with this timer free to close it; the
    // dialog's own checks run as for its Open or Save button.
    QMetaObject::invokeMethod(d, [d] { static_cast<QDialog*>(d)->accept(); }, Qt::QueuedConnection);
  }
};
}  // namespace

TEST_F(DialogTest, RealDialogGivesTheTypedNameAndTheChosenFilter) {
  // Without scripted prompts the calls reach the real QFileDialog. The fixture's pointer is
  // cleared too, so that nothing goes on using the removed object.
  platform::setPrompts(nullptr);
  prompts = nullptr;
  const QString filter = "Midi(*.mid)|*.mid|score(*.sng)|*.sng";
  struct Case { QString typed; int filter; QString result; int16_t saveAsType; };
  for (const Case& c : {Case{tempPath("tune"), 1, tempPath("tune"), 1}, Case{tempPath("tune"), 2, tempPath("tune"), 0},
                        Case{"", 1, "", 0}}) {
    // Made anew for each case and destroyed at the end of the pass, so its timer has stopped
    // before the next dialog opens.
    RealDialogAnswer a(c.typed, c.filter);
    SaveAsType = 9;
    EXPECT_EQ(clsDialog().SaveDialog(nullptr, filter, "Save music file", dir->path()), c.result);
    EXPECT_EQ(SaveAsType, c.saveAsType) << c.filter;
    // A cancelled dialog is rejected before the shown fields are filled, so there is nothing to
    // compare.
    if (c.typed.isEmpty()) continue;
    EXPECT_EQ(a.shownFilters, QStringList({"Midi(*.mid)", "score(*.sng)"}));
    EXPECT_EQ(a.shownTitle, "Save music file");
    EXPECT_EQ(a.shownFolder, QDir(dir->path()).absolutePath());
  }

  {
    // The block ends this answerer before the next one is made; two live timers would both act on
    // the same dialog.
    RealDialogAnswer withDefault(tempPath("b.wav"), 1);
    EXPECT_EQ(clsDialog().SaveDialog1(nullptr, "Wave|*.wav", "Save", dir->path(), "a longer default name.wav"),
              tempPath("b.wav"));
    // The default name shows up joined to the start folder, although the result above is the typed
    // name.
    EXPECT_EQ(withDefault.shownSelection, QStringList{tempPath("a longer default name.wav")});
  }
  // The open dialog takes a typed name of a file that does not exist; the caller decides.
  RealDialogAnswer missing(tempPath("missing.sng"), 1);
  EXPECT_EQ(clsDialog().OpenDialog(nullptr, "Score Files (*.sng) |*.sng|", "Open Score File", dir->path()),
            tempPath("missing.sng"));
  // The real dialog lists the name without the trailing blank that FilterPairs keeps.
  EXPECT_EQ(missing.shownFilters, QStringList{"Score Files (*.sng)"});
}

class OpenSaveTest : public StudioTest {
 protected:
  // The score arrays, tempo and folders are globals that outlive a test, so each test starts from
  // cleared notes, full volume and tempo 100, with both folders pointing at its temporary
  // directory.
  void SetUp() override {
    StudioTest::SetUp();
    f = Form1::instance();
    Form3::instance();
    f->ClearNoteArrays();
    VolumeArray.fill(127);
    Tempo = 100;
    OpenFolder = SaveFolder = dir->path();
    f->TracksUsed = 1;
  }
  // Queues the reply to the next file dialog, so it must be called before the command that opens
  // it.
  void answer(const QString& path, int filter = 1) { prompts->fileAnswers.push_back(FileDialogAnswer{path, filter}); }
  // Rebuilds the MIDI data from the score as it is now, so the result matches a saved file only
  // while the score is unchanged since the save.
  QByteArray midiBytes() {
    f->BuildMidiFile();
    return f->MidiBytes();
  }
  Form1* f = nullptr;
};

TEST_F(OpenSaveTest, OpenReadsTheChosenFileByItsOwnName) {
  // The path has a blank, a dot in the folder name and an upper-case extension, so it must come
  // through the open command unaltered.
  QDir(dir->path()).mkpath("My Songs.v2");
  const QString path = tempPath("My Songs.v2/Tune One.SNG");
  NoteArray.set(2, 4, 61);
  Tempo = 180;
  f->ScorePath = path;
  ASSERT_TRUE(f->SaveScore());
  // Emptied after saving, so that the 61 found later can only come from reading the file.
  f->ClearNoteArrays();
  f->ScorePath = "before";

  prompts->fileAnswers.push_back(FileDialogAnswer{});  // cancel
  f->Command33_Click();
  EXPECT_EQ(f->ScorePath, "before");
  EXPECT_EQ(NoteArray.get(2, 4), EmptyCell);

  answer(tempPath("My Songs.v2/missing.sng"));  // a typed name of no file
  f->Command33_Click();
  EXPECT_EQ(NoteArray.get(2, 4), EmptyCell);

  // The blanks after the name are dropped, so ScorePath ends up equal to the plain path.
  answer(path + "  ");
  // Moved away from the saved 180, so the check below proves that the tempo was loaded too.
  Tempo = 100;
  f->Command33_Click();
  EXPECT_EQ(f->ScorePath, path);
  EXPECT_EQ(NoteArray.get(2, 4), 61);
  EXPECT_EQ(Tempo, 180);

  // Three commands leave exactly three records, all of them dialogs: the missing file brought up
  // no message box through these prompts.
  ASSERT_EQ(prompts->log.size(), 3u);
  const platform::FileDialogRequest& r = prompts->log[0].dialog;
  EXPECT_EQ(prompts->log[0].kind, PromptRecord::OpenFile);
  EXPECT_EQ(r.title, "Open Score File");
  EXPECT_EQ(r.folder, OpenFolder);
  EXPECT_EQ(r.owner, f);
  EXPECT_EQ(r.filters, (std::vector<std::pair<QString, QString>>{{"Score Files (*.sng) ", "*.sng"}}));
}

// A file larger than any score is refused before it is read, with a message that names it, and
// the score stays; up to the limit a file is read as any other. Both readers: the composer's
// "Open Score File", and the plain one the wizard and the recorder load through.
TEST_F(OpenSaveTest, FilesTooLargeForAScoreAreRefusedUnread) {
  struct Size {
    const char* name;
    qint64 bytes;
    bool refused;
  } sizes[] = {
      {"at the limit", ScoreFile::MaxFileBytes, false},
      {"a byte over it", ScoreFile::MaxFileBytes + 1, true},
      {"2 GB", 2LL << 30, true},
  };
  struct Reader {
    const char* name;
    std::function<void(const QString&)> open;
  } readers[] = {
      {"Open Score File", [this](const QString& p) {
         answer(p);
         f->Command33_Click();
       }},
      {"plain reader", [this](const QString& p) { f->OpenFile(p); }},
  };
  const QString path = tempPath("big song.sng");
  for (const Reader& reader : readers)
    for (const Size& size : sizes) {
      SCOPED_TRACE(std::string(reader.name) + ", " + size.name);
      writeSparseFile(path, size.bytes);
      NoteArray.set(2, 4, 61);
      const int messagesBefore = prompts->count(PromptRecord::Message);
      const qint64 before = bytesReadSoFar();
      reader.open(path);
      const qint64 read = bytesReadSoFar() - before;
      if (size.refused) {
        ASSERT_EQ(prompts->count(PromptRecord::Message), messagesBefore + 1);
        const QString text = prompts->log.back().text;
        EXPECT_TRUE(text.contains("\"" + path + "\"")) << text.toStdString();
        EXPECT_TRUE(text.contains("larger than 16 MB")) << text.toStdString();
        EXPECT_EQ(NoteArray.get(2, 4), 61);
        EXPECT_LT(read, 64 * 1024);
      } else {
        EXPECT_EQ(prompts->count(PromptRecord::Message), messagesBefore);
        EXPECT_EQ(NoteArray.get(2, 4), EmptyCell) << "the file was read";
      }
    }
}

// The filter decides both the format and the extension. The extension is added unless the name
// already ends in it, in any letter case: "a.sng" under the MIDI filter becomes "a.sng.mid", while
// "Tune.MID" stays as typed.
TEST_F(OpenSaveTest, SaveWritesScoreOrMidiFileByTheChosenFilter) {
  NoteArray.set(0, 0, 67);
  NoteArray.set(0, 1, 1067);
  InstrumentArray.set(0, 0, 24);
  // The dots belong to the folder and must not pass for an extension, so "tune" inside it still
  // becomes "tune.mid".
  QDir(dir->path()).mkpath("new folder.with.dots");
  struct Case {
    QString typed;
    int filter;
    QString written;
  };
  const QString d = tempPath("new folder.with.dots/");
  for (const Case& c : {Case{d + "tune", 1, d + "tune.mid"}, Case{d + "Tune.MID", 1, d + "Tune.MID"},
                        Case{d + "a.sng", 1, d + "a.sng.mid"}, Case{d + "tune", 2, d + "tune.sng"},
                        Case{d + "b.mid", 2, d + "b.mid.sng"}, Case{d + "C.Sng ", 2, d + "C.Sng"}}) {
    answer(c.typed, c.filter);
    EXPECT_TRUE(f->mSaveAs_Click()) << c.typed.toStdString();
    EXPECT_EQ(f->ScorePath, c.written);
    // The expected bytes are made from the same unchanged score, by the MIDI builder for filter 1
    // and the score writer for filter 2.
    EXPECT_EQ(readFile(c.written), c.filter == 1 ? midiBytes() : ScoreFile::Write(f->TrackInstrument))
        << c.written.toStdString();
  }
  // Six saves, six files: no save left an extra file under the uncompleted name.
  EXPECT_EQ(QDir(d).entryList(QDir::Files).size(), 6);
  EXPECT_EQ(prompts->count(PromptRecord::Message), 0);
  const platform::FileDialogRequest& r = prompts->log[0].dialog;
  EXPECT_EQ(prompts->log[0].kind, PromptRecord::SaveFile);
  EXPECT_EQ(r.title, "Save music file");
  EXPECT_EQ(r.folder, SaveFolder);
  EXPECT_TRUE(r.overwritePrompt);
  EXPECT_EQ(r.filters, (std::vector<std::pair<QString, QString>>{{"Midi(*.mid)", "*.mid"}, {"score(*.sng)", "*.sng"}}));

  // Cancelled: nothing written, nothing changed.
  prompts->fileAnswers.push_back(FileDialogAnswer{});
  EXPECT_FALSE(f->mSaveAs_Click());
  EXPECT_EQ(f->ScorePath, d + "C.Sng");
  EXPECT_EQ(QDir(d).entryList(QDir::Files).size(), 6);
  prompts->fileAnswers.push_back(FileDialogAnswer{});
  f->Command34_Click();
  // The six saves and two cancelled dialogs make eight, so Command34_Click opens the save dialog
  // as well.
  EXPECT_EQ(prompts->count(PromptRecord::SaveFile), 8);
}

// The dialog asks about the name as typed, here "c", and so cannot warn about "c.mid". The save
// has to ask itself once the extension is added, and a No must leave the file and ScorePath as
// they were.
TEST_F(OpenSaveTest, CompletedNameOfAnExistingFileIsAskedAbout) {
  NoteArray.set(0, 0, 67);
  InstrumentArray.set(0, 0, 24);
  const QString old = tempPath("c.mid");
  writeFile(old, "old file");
  f->ScorePath = "before";

  answer(tempPath("c"), 1);
  prompts->messageAnswers.push_back(vbNo);
  EXPECT_FALSE(f->mSaveAs_Click());
  EXPECT_EQ(readFile(old), QByteArray("old file"));
  EXPECT_EQ(f->ScorePath, "before");
  ASSERT_EQ(prompts->count(PromptRecord::Message), 1);
  // The low four bits of a message box style hold the button set; the mask drops the icon and
  // default button bits.
  EXPECT_EQ(prompts->log.back().style & 0x0F, vbYesNo);
  EXPECT_TRUE(prompts->log.back().text.contains(QDir::toNativeSeparators(old)));
  EXPECT_FALSE(QFileInfo::exists(tempPath("c")));

  answer(tempPath("c"), 1);
  prompts->messageAnswers.push_back(vbYes);
  EXPECT_TRUE(f->mSaveAs_Click());
  EXPECT_EQ(readFile(old), midiBytes());

  // A name typed with its extension was asked about by the dialog itself: no second question.
  answer(old, 1);
  EXPECT_TRUE(f->mSaveAs_Click());
  // Still the two questions from the saves above.
  EXPECT_EQ(prompts->count(PromptRecord::Message), 2);
}

TEST_F(OpenSaveTest, UnwritableFolderIsToldAndTheOldFileStays) {
  const QString score = tempPath("song.sng");
  NoteArray.set(1, 3, 50);
  f->ScorePath = score;
  ASSERT_TRUE(f->SaveScore());
  const QByteArray before = readFile(score);
  // The score is opened through the dialog, so ScorePath names the file it was read from when the
  // failed saves begin.
  answer(score);
  f->Command33_Click();
  ASSERT_EQ(f->ScorePath, score);

  // A plain file stands where the path needs a folder, so creating "plain/new.mid" fails whatever
  // rights the user running the test has.
  writeFile(tempPath("plain"), "a file, not a folder");
  for (int filter : {1, 2}) {
    // Cleared on each pass so that the single message counted below belongs to this filter.
    prompts->log.clear();
    answer(tempPath("plain/new"), filter);
    EXPECT_FALSE(f->mSaveAs_Click());
    ASSERT_EQ(prompts->count(PromptRecord::Message), 1);
    // The message has to name the completed path, not the typed "plain/new".
    const QString written = tempPath(filter == 1 ? "plain/new.mid" : "plain/new.sng");
    EXPECT_TRUE(prompts->log.back().text.contains(QDir::toNativeSeparators(written)))
        << prompts->log.back().text.toStdString();
    EXPECT_EQ(f->ScorePath, score);  // still the file the score came from
  }
  EXPECT_EQ(readFile(score), before);
  EXPECT_EQ(readFile(tempPath("plain")), QByteArray("a file, not a folder"));
}

namespace {
// Notes whether the recorder and the wizard were on top, and whether visible, while the dialog
// was open.
class WatchingPrompts : public platform::ScriptedPrompts {
 public:
  // One entry per dialog, in the order they opened; first is the recorder, second the wizard.
  std::vector<std::pair<bool, bool>> onTopDuringDialog, visibleDuringDialog;
  // Records the window state at the moment of the request, then leaves the answer and the log to
  // the scripted prompts.
  FileDialogAnswer fileDialog(const platform::FileDialogRequest& request) override {
    onTopDuringDialog.emplace_back(platform::isAlwaysOnTop(Record::instance()), platform::isAlwaysOnTop(Wiz::instance()));
    visibleDuringDialog.emplace_back(Record::instance()->isVisible(), Wiz::instance()->isVisible());
    return ScriptedPrompts::fileDialog(request);
  }
};
}  // namespace

TEST_F(OpenSaveTest, RecorderAndWizardStepBackForTheSaveDialog) {
  auto owned = std::make_unique<WatchingPrompts>();
  // Taken before the move below, which leaves the unique_ptr empty.
  WatchingPrompts& watch = *owned;
  platform::setPrompts(std::move(owned));
  // answer() queues through this pointer, so it has to follow the replacement.
  prompts = &watch;
  for (platform::Form* w : {static_cast<platform::Form*>(Record::instance()), static_cast<platform::Form*>(Wiz::instance())}) {
    w->show();
    Modwindow::SetTopmost(w, -1);
  }
  RecorderShown = WizardShown = -1;
  // The first save is cancelled and the second goes through, because the windows must return to
  // the top on both ways out.
  watch.fileAnswers.push_back(FileDialogAnswer{});  // cancelled
  answer(tempPath("x"), 2);
  EXPECT_FALSE(f->mSaveAs_Click());
  EXPECT_TRUE(f->mSaveAs_Click());
  EXPECT_EQ(watch.onTopDuringDialog, (std::vector<std::pair<bool, bool>>{{false, false}, {false, false}}));
  EXPECT_EQ(watch.visibleDuringDialog, (std::vector<std::pair<bool, bool>>{{true, true}, {true, true}}));
  EXPECT_TRUE(platform::isAlwaysOnTop(Record::instance()));
  EXPECT_TRUE(platform::isAlwaysOnTop(Wiz::instance()));

  // The toolbars hide the tool windows around the command: taking the windows off the top and
  // back must neither show them during the dialog nor leave them off the top afterwards.
  watch.fileAnswers.push_back(FileDialogAnswer{});
  // Hiding comes first and restoring last, so the save command runs with both windows invisible.
  HideToolWindows();
  f->mSaveAs_Click();
  RestoreToolWindows();
  // The lists keep growing over the test, so back() is the dialog just shown.
  EXPECT_EQ(watch.visibleDuringDialog.back(), std::make_pair(false, false));
  EXPECT_EQ(watch.onTopDuringDialog.back(), std::make_pair(false, false));
  for (QWidget* w : {static_cast<QWidget*>(Record::instance()), static_cast<QWidget*>(Wiz::instance())}) {
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(platform::isAlwaysOnTop(w));
  }
  // The open command leaves the windows to its callers.
  answer(tempPath("none.sng"));
  // The file does not exist, so nothing is loaded, but the dialog has opened and been recorded.
  f->Command33_Click();
  EXPECT_EQ(watch.onTopDuringDialog.back(), std::make_pair(true, true));
  EXPECT_EQ(watch.visibleDuringDialog.back(), std::make_pair(true, true));
}
