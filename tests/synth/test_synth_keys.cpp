// The keyboard window from the computer keyboard: key events as the display server sends them,
// the letter boxes and their edit mode, and the *.key scheme files.
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTest>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/Windowing.h"
#include "recorder/Record.h"
#include "synth/KeyScheme.h"
#include "tests/recorder/disk_faults.h"
#include "tests/synth/SynthFixture.h"

namespace {
// A key event as the X11 platform delivers it: to the native window, with its X key code.
void sendKey(frmsynth* f, QEvent::Type type, int qtKey, uint32_t scan, const QString& text,
             Qt::KeyboardModifiers mods = {}, bool autoRepeat = false) {
  QKeyEvent e(type, qtKey, mods, scan, 0, 0, text, autoRepeat);
  QCoreApplication::sendEvent(f->windowHandle(), &e);
}
void press(frmsynth* f, int qtKey, uint32_t scan, const QString& text, Qt::KeyboardModifiers mods = {}) {
  sendKey(f, QEvent::KeyPress, qtKey, scan, text, mods);
}
void release(frmsynth* f, int qtKey, uint32_t scan, const QString& text, Qt::KeyboardModifiers mods = {}) {
  sendKey(f, QEvent::KeyRelease, qtKey, scan, text, mods);
}
constexpr uint32_t kZ = 52, kSpace = 65;
}  // namespace

class SynthKeysTest : public SynthTest {
 protected:
  frmsynth* shown() {
    frmsynth* f = frmsynth::instance();
    f->Show();
    f->Form_Resize();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    dev->clear();
    return f;
  }
  // The time of each message since the last take, on the virtual clock.
  std::vector<double> times() const {
    std::vector<double> t;
    for (const auto& c : dev->log)
      if (c.kind == QLatin1String("msg")) t.push_back(c.seconds);
    return t;
  }
};

TEST_F(SynthKeysTest, KeysReachPianoKeysByCodeAndByCharacter) {
  frmsynth* f = shown();
  struct Case {
    const char* what;
    int qtKey;
    uint32_t scan;
    const char* text;
    Qt::KeyboardModifiers mods;
    int note;
  };
  const Case cases[] = {
      {"Z", Qt::Key_Z, 52, "z", {}, 36},
      {"S", Qt::Key_S, 39, "s", {}, 37},
      {"comma", Qt::Key_Comma, 59, ",", {}, 48},
      {"G plays key 6, never 14", Qt::Key_G, 42, "g", {}, 42},
      {"top-row 1", Qt::Key_1, 10, "1", {}, 69},
      {"Shift+1 is still key code 49", Qt::Key_Exclam, 10, "!", Qt::ShiftModifier, 69},
      {"keypad 1 by its character", Qt::Key_1, 87, "1", Qt::KeypadModifier, 69},
      {"Shift+; by its character", Qt::Key_Colon, 47, ":", Qt::ShiftModifier, 55},
      {"Page Down reaches the double quote", Qt::Key_PageDown, 117, "", {}, 56},
      {"an event without a native code", Qt::Key_Z, 0, "z", {}, 36},
  };
  for (const Case& c : cases) {
    press(f, c.qtKey, c.scan, QString::fromLatin1(c.text), c.mods);
    EXPECT_EQ(f->KeyIsDown, -1) << c.what;
    release(f, c.qtKey, c.scan, QString::fromLatin1(c.text), c.mods);
    EXPECT_EQ(take(), (std::vector<uint32_t>{on(c.note), off(c.note)})) << c.what;
    EXPECT_EQ(f->KeyIsDown, 0) << c.what;
    EXPECT_EQ(f->CurrentKeyChar, QStringLiteral("-1")) << c.what;
  }

  // A held key repeats as release/press pairs: one note, one release.
  press(f, Qt::Key_Z, kZ, QStringLiteral("z"));
  EXPECT_EQ(f->CurrentKeyChar, QStringLiteral("z"));  // the typed character follows the key code
  for (int i = 0; i < 3; ++i) {
    sendKey(f, QEvent::KeyRelease, Qt::Key_Z, kZ, QStringLiteral("z"), {}, true);
    sendKey(f, QEvent::KeyPress, Qt::Key_Z, kZ, QStringLiteral("z"), {}, true);
  }
  release(f, Qt::Key_Z, kZ, QStringLiteral("z"));
  EXPECT_EQ(take(), (std::vector<uint32_t>{on(36), off(36)}));

  // The space bar alone sounds nothing and leaves "no key" for the release.
  press(f, Qt::Key_Space, kSpace, QStringLiteral(" "));
  EXPECT_EQ(f->SpaceDown, 32);
  EXPECT_EQ(f->Label5->Caption(), QStringLiteral("1"));
  EXPECT_EQ(f->PressedKeyIndex, 44);
  release(f, Qt::Key_Space, kSpace, QStringLiteral(" "));
  EXPECT_EQ(f->SpaceDown, 0);
  for (uint32_t m : take()) EXPECT_NE(m & 0xF0u, 0x90u) << std::hex << m;
}

TEST_F(SynthKeysTest, SpaceBarChordsAreStrummedAndReleasedWhole) {
  frmsynth* f = shown();
  f->Check2->SetValue(1);
  f->Text4->SetText(QStringLiteral("1"));
  press(f, Qt::Key_Space, kSpace, QStringLiteral(" "));
  EXPECT_EQ(f->Label5->Caption(), QStringLiteral("32"));
  take();
  press(f, Qt::Key_Z, kZ, QStringLiteral("z"));
  const std::vector<double> t = times();
  EXPECT_EQ(take(), (std::vector<uint32_t>{on(36), on(48), on(43), on(40), on(36)}));
  ASSERT_EQ(t.size(), 5u);
  for (size_t i = 2; i < 5; ++i) EXPECT_NEAR(t[i] - t[i - 1], 0.010, 1e-6);
  EXPECT_NEAR(t[1] - t[0], 0.0, 1e-6);
  // The space bar comes up first: the chord that sounded is still released whole.
  release(f, Qt::Key_Space, kSpace, QStringLiteral(" "));
  EXPECT_EQ(f->Label5->Caption(), QStringLiteral("0"));
  take();
  release(f, Qt::Key_Z, kZ, QStringLiteral("z"));
  EXPECT_EQ(take(), (std::vector<uint32_t>{off(36), off(40), off(43), off(48)}));
}

TEST_F(SynthKeysTest, ReleaseSilencesWhatThePressSoundedAndStopsItsStrum) {
  frmsynth* f = shown();
  f->Check8->SetValue(1);
  f->Text4->SetText(QStringLiteral("1"));
  press(f, Qt::Key_Z, kZ, QStringLiteral("z"));
  EXPECT_EQ(take(), (std::vector<uint32_t>{on(36), on(40), on(43), on(48)}));
  // Channel, transposition and chord type change while the key is held.
  QTest::mouseClick(f->Sliders[frmsynth::SlCh].track, Qt::LeftButton, {}, QPoint(25, 5));
  EXPECT_EQ(ModSynth::SynthChannel, 3);
  QTest::mouseClick(f->Sliders[frmsynth::SlOct].track, Qt::LeftButton, {}, QPoint(47, 5));
  EXPECT_EQ(ModSynth::NoteOffset, 10);
  f->Text4->SetText(QStringLiteral("9"));
  take();
  release(f, Qt::Key_Z, kZ, QStringLiteral("z"));
  EXPECT_EQ(take(), (std::vector<uint32_t>{off(36), off(36), off(40), off(43), off(48)}));

  // A strum whose key comes up half-way stops there.
  QTest::mouseClick(f->Sliders[frmsynth::SlCh].track, Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseClick(f->Sliders[frmsynth::SlOct].track, Qt::RightButton, {}, QPoint(5, 5));
  f->Text4->SetText(QStringLiteral("1"));
  f->Chkstrum->SetValue(1);
  take();
  platform::virtualclock::at(platform::virtualclock::now() + 0.015,
                             [f] { release(f, Qt::Key_Z, kZ, QStringLiteral("z")); });
  press(f, Qt::Key_Z, kZ, QStringLiteral("z"));
  EXPECT_EQ(take(), (std::vector<uint32_t>{on(36), on(48), on(43), off(36), off(36), off(40), off(43), off(48)}));

  // A key pressed during a strum strums at once; the first strum then goes on with its own notes.
  platform::virtualclock::at(platform::virtualclock::now() + 0.005,
                             [f] { press(f, Qt::Key_X, 53, QStringLiteral("x")); });
  press(f, Qt::Key_Z, kZ, QStringLiteral("z"));
  EXPECT_EQ(take(), (std::vector<uint32_t>{on(36), on(48), on(38), on(50), on(45), on(42), on(38), on(43), on(40), on(36)}));
}

// A scheme opened while a key is held moves or drops its letter: the release still silences the
// piano key the press sounded, and only that one.
TEST_F(SynthKeysTest, AKeyHeldWhileASchemeReplacesItsLetterIsSilencedByItsRelease) {
  struct Case {
    const char* name;
    int16_t zBox;  // where "Z" stands in the opened scheme, -1 nowhere
  };
  const Case cases[] = {{"letter moved to another key", 5}, {"letter gone", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frmsynth* f = shown();
    // Another key played and let go first, so that nothing is left over from it.
    press(f, Qt::Key_X, 53, QStringLiteral("x"));
    release(f, Qt::Key_X, 53, QStringLiteral("x"));
    take();
    press(f, Qt::Key_Z, kZ, QStringLiteral("z"));
    EXPECT_EQ(take(), (std::vector<uint32_t>{on(36)}));
    QStringList scheme = KeyScheme::DesignLetters();
    scheme[0] = QStringLiteral("Q");
    if (c.zBox >= 0) scheme[static_cast<size_t>(c.zBox)] = QStringLiteral("Z");
    writeFile(tempPath(QStringLiteral("moved.key")), KeyScheme::Write(scheme));
    prompts->fileAnswers.push_back(platform::FileDialogAnswer{tempPath(QStringLiteral("moved.key")), 1});
    f->Command1_Click();
    ASSERT_EQ(f->NoteX[0]->Text(), QStringLiteral("Q"));
    take();
    release(f, Qt::Key_Z, kZ, QStringLiteral("z"));
    EXPECT_EQ(take(), (std::vector<uint32_t>{off(36)}));
    // The next press goes by the new letters.
    press(f, Qt::Key_Z, kZ, QStringLiteral("z"));
    release(f, Qt::Key_Z, kZ, QStringLiteral("z"));
    if (c.zBox >= 0) {
      EXPECT_EQ(take(), (std::vector<uint32_t>{on(36 + c.zBox), off(36 + c.zBox)}));
    }
    writeFile(tempPath(QStringLiteral("design.key")), KeyScheme::Write(KeyScheme::DesignLetters()));
    f->OpenKeyScheme(tempPath(QStringLiteral("design.key")));
  }
}

TEST_F(SynthKeysTest, LetterBoxesPassPressesUntilEditModeAndKeepItOverLayouts) {
  frmsynth* f = shown();
  auto boxCentre = [f](int i) {
    platform::TextBox* b = f->NoteX[static_cast<size_t>(i)];
    return b->mapTo(f, b->rect().center());
  };
  // A press on a disabled letter box plays the key beneath.
  QTest::mousePress(f->windowHandle(), Qt::LeftButton, {}, boxCentre(0));
  QTest::mouseRelease(f->windowHandle(), Qt::LeftButton, {}, boxCentre(0));
  EXPECT_EQ(take(), (std::vector<uint32_t>{on(36), off(36)}));

  QTest::mouseClick(f->CmdEd, Qt::LeftButton);
  EXPECT_EQ(f->Check1->Value(), 1);
  f->resize(f->width() - 40, f->height());  // a layout keeps edit mode
  f->Form_Resize();
  for (int i = 0; i < frmsynth::KeyCount; ++i) EXPECT_TRUE(f->NoteX[static_cast<size_t>(i)]->isEnabled()) << i;
  press(f, Qt::Key_Z, kZ, QStringLiteral("z"));
  release(f, Qt::Key_Z, kZ, QStringLiteral("z"));
  EXPECT_EQ(f->KeyIsDown, 0);
  QTest::mousePress(f->windowHandle(), Qt::LeftButton, {}, boxCentre(0));
  QTest::mouseRelease(f->windowHandle(), Qt::LeftButton, {}, boxCentre(0));
  EXPECT_TRUE(take().empty());
  // Typing replaces a letter and forgets the key history.
  f->LastPlayedKey = QStringLiteral("0");
  QTest::mouseMove(f->NoteX[0], f->NoteX[0]->rect().center());
  f->NoteX_MouseMove(0, 0, 0, 0, 0);
  QTest::keyClicks(f->NoteX[0], QStringLiteral("~"));
  EXPECT_EQ(f->NoteX[0]->Text(), QStringLiteral("~"));
  EXPECT_TRUE(f->LastPlayedKey.isEmpty());
  QTest::mouseClick(f->CmdEd, Qt::LeftButton);
  EXPECT_FALSE(f->NoteX[0]->isEnabled());
  // The new letter plays key 0 through its character.
  press(f, Qt::Key_AsciiTilde, 49, QStringLiteral("~"), Qt::ShiftModifier);
  release(f, Qt::Key_AsciiTilde, 49, QStringLiteral("~"), Qt::ShiftModifier);
  EXPECT_EQ(take(), (std::vector<uint32_t>{on(36), off(36)}));
  // A key's tooltip is its letter.
  f->CmdKey_MouseMove(5, 0, 0, 0, 0);
  EXPECT_EQ(f->CmdKey[5]->toolTip(), QStringLiteral("V"));
}

TEST(KeySchemeFile, WritesFortyFourLinesAndReadsShortEmptyAndLfFiles) {
  const QStringList design = KeyScheme::DesignLetters();
  ASSERT_EQ(design.size(), 44);
  EXPECT_EQ(design.mid(12, 12).join(QString()), QStringLiteral(",FGHJKL:\"QWE"));
  EXPECT_EQ(KeyScheme::Write(design), design.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
  // Blanks are trimmed; characters outside ASCII go out in code page 1252.
  QStringList odd = design;
  odd[0] = QStringLiteral(" ");
  odd[1] = QStringLiteral("\u00E9");
  odd[2] = QStringLiteral("\u20AC");
  const QByteArray bytes = KeyScheme::Write(odd);
  EXPECT_TRUE(bytes.startsWith(QByteArray("\r\n\xE9\r\n\x80\r\nD\r\n")));
  const QStringList back = KeyScheme::Read(bytes);
  EXPECT_EQ(back.mid(0, 3), (QStringList{QString(), QStringLiteral("\u00E9"), QStringLiteral("\u20AC")}));

  struct Case {
    const char* what;
    QByteArray file;
    QStringList first;  // boxes 0..
    QString rest;       // every later box
  };
  const Case cases[] = {
      {"ten lines", "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\nH\r\nI\r\nJ\r\n", {"A", "B", "I", "J"}, "J"},
      {"empty", "", {""}, ""},
      {"LF ends", "A\nB\nC", {"A", "B", "C"}, "C"},
      {"CR ends", "A\rB\r", {"A", "B"}, "B"},
  };
  for (const Case& c : cases) {
    const QStringList got = KeyScheme::Read(c.file);
    ASSERT_EQ(got.size(), 44) << c.what;
    if (c.first.size() == 4) EXPECT_EQ((QStringList{got[0], got[1], got[8], got[9]}), c.first) << c.what;
    else EXPECT_EQ(got.mid(0, c.first.size()), c.first) << c.what;
    for (int i = 10; i < 44; ++i) EXPECT_EQ(got[i], c.rest) << c.what << " " << i;
  }
}

TEST(KeySchemeFile, LetterPatterns) {
  struct Case {
    const char* ch;
    const char* pattern;
    bool match;
  } const cases[] = {
      {"a", "?", true},     {"a", "", false},     {"5", "#", true},      {"x", "#", false},
      {"b", "[a-c]", true}, {"d", "[!a-c]", true}, {"b", "[!a-c]", false}, {"x", "*", true},
      {"Z", "z", false},    {"[", "[", false},    {":", ":", true},      {"1", "12", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeyScheme::Like(QString::fromLatin1(c.ch), QString::fromLatin1(c.pattern)), c.match)
        << c.ch << " like " << c.pattern;
}

TEST_F(SynthKeysTest, SchemeSavedOpenedAndLoadedAgainAtNextStart) {
  frmsynth* f = shown();
  // Saved under a name typed without its extension; the shown scheme name stays.
  prompts->fileAnswers.push_back(platform::FileDialogAnswer{tempPath(QStringLiteral("mine")), 1});
  f->Command6_Click();
  ASSERT_EQ(prompts->log.size(), 1u);
  EXPECT_EQ(prompts->log[0].dialog.title, QStringLiteral("Save keyboard scheme"));
  EXPECT_EQ(readFile(tempPath(QStringLiteral("mine.key"))), KeyScheme::Write(KeyScheme::DesignLetters()));
  EXPECT_EQ(f->Label3->Caption(), QStringLiteral("keyboard.key"));

  QStringList other = KeyScheme::DesignLetters();
  other[0] = QStringLiteral("Y");
  writeFile(tempPath(QStringLiteral("other.key")), KeyScheme::Write(other));
  prompts->fileAnswers.push_back(platform::FileDialogAnswer{tempPath(QStringLiteral("other.key")), 1});
  f->Command1_Click();
  EXPECT_EQ(prompts->log.back().dialog.title, QStringLiteral("Open keyboard scheme"));
  EXPECT_EQ(f->NoteX[0]->Text(), QStringLiteral("Y"));
  EXPECT_EQ(f->Label3->Caption(), QStringLiteral("other.key"));
  frmsynth::unloadForm();
  platform::destroyPendingNow();
  EXPECT_EQ(setting(QStringLiteral("keyfile")), tempPath(QStringLiteral("other.key")));
  frmsynth* again = frmsynth::instance();
  EXPECT_EQ(again->NoteX[0]->Text(), QStringLiteral("Y"));
  EXPECT_EQ(again->Label3->Caption(), QStringLiteral("other.key"));
}

// A file larger than any scheme is refused unread, with a message that names it, from the open
// button and when the window loads the scheme of the last session; the keys keep their letters.
TEST_F(SynthKeysTest, FilesTooLargeForASchemeAreRefusedUnread) {
  frmsynth* f = shown();
  const QString path = tempPath(QStringLiteral("big scheme.key"));
  auto refusedWithMessage = [&](int messagesBefore) {
    ASSERT_EQ(prompts->count(platform::PromptRecord::Message), messagesBefore + 1);
    const QString text = prompts->log.back().text;
    EXPECT_TRUE(text.contains(QLatin1Char('"') + path + QLatin1Char('"'))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("larger than 64 KB"))) << text.toStdString();
  };
  struct Size {
    const char* name;
    qint64 bytes;
    bool refused;
  } sizes[] = {
      {"2 GB", 2LL << 30, true},
      {"a byte over the limit", KeyScheme::MaxFileBytes + 1, true},
      {"at the limit", KeyScheme::MaxFileBytes, false},
  };
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.name);
    writeSparseFile(path, size.bytes);
    const int messagesBefore = prompts->count(platform::PromptRecord::Message);
    const qint64 before = bytesReadSoFar();
    prompts->fileAnswers.push_back(platform::FileDialogAnswer{path, 1});
    f->Command1_Click();
    if (size.refused) {
      refusedWithMessage(messagesBefore);
      EXPECT_LT(bytesReadSoFar() - before, 64 * 1024);
      EXPECT_EQ(f->NoteX[0]->Text(), QStringLiteral("Z"));
      EXPECT_EQ(f->Label3->Caption(), QStringLiteral("keyboard.key"));
    } else {
      EXPECT_EQ(prompts->count(platform::PromptRecord::Message), messagesBefore);
      EXPECT_EQ(f->Label3->Caption(), QStringLiteral("big scheme.key"));
    }
  }
  // The scheme of the last session has grown meanwhile.
  frmsynth::unloadForm();
  platform::destroyPendingNow();
  ASSERT_EQ(setting(QStringLiteral("keyfile")), path);
  writeSparseFile(path, 2LL << 30);
  const int messagesBefore = prompts->count(platform::PromptRecord::Message);
  frmsynth* again = frmsynth::instance();
  refusedWithMessage(messagesBefore);
  EXPECT_EQ(again->NoteX[0]->Text(), QStringLiteral("Z"));
}

// A scheme that cannot be saved (a full disk, a read-only folder, a file-size limit) leaves the
// old scheme as it was and tells the user the file and the reason.
TEST_F(SynthKeysTest, FailedSchemeSaveKeepsTheOldScheme) {
  frmsynth* f = shown();
  QStringList old = KeyScheme::DesignLetters();
  old[0] = QStringLiteral("Y");
  const QByteArray oldBytes = KeyScheme::Write(old);
  enum Fault { Full, ReadOnly, SizeLimit };
  const struct Case {
    const char* name;
    Fault fault;
    int err;
  } cases[] = {{"full disk", Full, ENOSPC}, {"read-only folder", ReadOnly, EROFS}, {"file-size limit", SizeLimit, EFBIG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = tempPath(QString::fromLatin1(c.name));
    std::unique_ptr<SmallDisk> disk;
    if (c.fault != SizeLimit) disk = std::make_unique<SmallDisk>(folder, 64 * 1024);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/mine.key");
    writeFile(path, oldBytes);
    int err = c.err;
    if (c.fault == Full) {
      if (!disk->mounted()) continue;  // no tmpfs here
      disk->fill();
    } else if (c.fault == ReadOnly) {
      if (!disk->makeReadOnly()) continue;
      if (!disk->mounted()) err = EACCES;
    }
    prompts->log.clear();
    prompts->fileAnswers.push_back(platform::FileDialogAnswer{path, 1});
    {
      std::unique_ptr<FileSizeLimit> limit;
      if (c.fault == SizeLimit) limit = std::make_unique<FileSizeLimit>(50);
      f->Command6_Click();
    }
    EXPECT_EQ(readFile(path), oldBytes);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("mine.key")});
    ASSERT_EQ(prompts->count(platform::PromptRecord::Message), 1);
    const QString told = prompts->log.back().text;
    EXPECT_TRUE(told.contains(path)) << told.toStdString();
    // The reason: the system's text, or the writer's own for a file it may not replace.
    EXPECT_TRUE(told.contains(QString::fromLocal8Bit(std::strerror(err))) || (c.fault == ReadOnly && told.contains(QStringLiteral("not writable"))))
        << told.toStdString();
  }
}

TEST_F(SynthKeysTest, MouseNotesFrameSilencingAndRecorderButton) {
  frmsynth* f = shown();
  // The mouse's note goes out at the press and its release silences that note, not a
  // computer key's pressed meanwhile.
  QTest::mousePress(f->CmdKey[2], Qt::LeftButton, {}, QPoint(5, 60));
  EXPECT_EQ(take(), (std::vector<uint32_t>{on(38)}));
  press(f, Qt::Key_Z, kZ, QStringLiteral("z"));
  take();
  QTest::mouseRelease(f->CmdKey[2], Qt::LeftButton, {}, QPoint(5, 60));
  EXPECT_EQ(take(), (std::vector<uint32_t>{off(38)}));
  release(f, Qt::Key_Z, kZ, QStringLiteral("z"));
  EXPECT_EQ(take(), (std::vector<uint32_t>{off(36)}));

  // Moving across the keyboard's frame (under its background image) silences every note; a
  // move over the tab control hides the panic bar's text again.
  const QPoint frame = f->Picture5->mapTo(f, QPoint(f->Picture5->width() - 6, f->Picture5->height() / 2));
  ASSERT_EQ(f->childAt(frame), f->Picture5);
  QTest::mouseMove(f->windowHandle(), frame);
  EXPECT_EQ(take(), (std::vector<uint32_t>{kReset}));
  f->Label4_MouseMove(0, 0, 0, 0);
  EXPECT_NE(f->Label4->styleSheet().indexOf(QStringLiteral("128, 255, 255")), -1);
  QTest::mouseMove(f->windowHandle(), f->SSTab1->tabBar()->mapTo(f, QPoint(5, f->SSTab1->tabBar()->height() - 4)));
  EXPECT_EQ(f->Label4->styleSheet().indexOf(QStringLiteral("128, 255, 255")), -1);
  f->Label4_MouseMove(0, 0, 0, 0);
  QTest::mouseMove(f->windowHandle(), f->Picture2->mapTo(f, QPoint(f->Picture2->width() - 3, f->Picture2->height() - 3)));
  EXPECT_EQ(f->Label4->styleSheet().indexOf(QStringLiteral("128, 255, 255")), -1);

  // "Recording Toolbar": the recorder opens with only its keyboard source.
  f->Cmd2_Click(5);
  ASSERT_TRUE(Record::isLoaded());
  Record* r = Record::instance();
  EXPECT_TRUE(r->Optsourcekeyboard->isEnabled());
  EXPECT_TRUE(r->Optsourcekeyboard->Value());
  EXPECT_FALSE(r->Optsourcesng->isEnabled());
  EXPECT_FALSE(r->Optsourcemid->isEnabled());
}

TEST_F(SynthTest, HugeStoredGeometryReadsAsTheDefault) {
  store(QStringLiteral("formS width"), QStringLiteral("99999999999"));
  store(QStringLiteral("formS left"), QStringLiteral("-99999999"));
  frmsynth* f = frmsynth::instance();
  const QRect s = platform::screenArea(f);
  EXPECT_EQ(f->Width(), (s.width() * 15 - 200) / 15 * 15);
  EXPECT_EQ(f->Left(), 100 / 15 * 15);
}
