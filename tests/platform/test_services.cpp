// Settings store, clock and prompts.
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <vector>

#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/Product.h"
#include "platform/Prompts.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"
#include "tests/testing.h"

class ServicesTest : public StudioTest {};

TEST_F(ServicesTest, SettingsKeysIgnoreCaseAndAreWrittenAtTheNextIdleTurn) {
  const QString app = "Mellora J4 2.2.2", sec = "Settings";
  EXPECT_EQ(GetSetting(app, sec, "form1 left", "1500"), QString("1500"));
  SaveSetting(app, sec, "form1 left", "120");
  EXPECT_EQ(GetSetting(app, sec, "FORM1 LEFT", "0"), QString("120"));  // read back at once
  QCoreApplication::processEvents();
  EXPECT_TRUE(settingsText().contains("120"));  // on disk once the event loop turned
  SaveSetting(app, sec, "Form1 Left", "240");  // the stored spelling is kept, not doubled
  EXPECT_EQ(GetSetting(app, sec, "form1 left", "0"), QString("240"));
  QCoreApplication::processEvents();
  EXPECT_EQ(settingsText().count("240"), 1);
  EXPECT_FALSE(settingsText().contains("120"));

  EXPECT_EQ(platform::settingToInt("12", 8), 12);
  EXPECT_EQ(platform::settingToInt("abc", 8), 8);
  EXPECT_EQ(platform::settingToInt("True", 8), -1);
  EXPECT_TRUE(platform::settingToBool("True", false));
  EXPECT_FALSE(platform::settingToBool("False", true));
  EXPECT_TRUE(platform::settingToBool("junk", true));

  EXPECT_TRUE(WritePrivateProfileString("MCI", "MPEGVideo", "mciqtz.drv", "system.ini"));
  EXPECT_EQ(GetPrivateProfileString("MCI", "mpegvideo", "", "system.ini"), QString("mciqtz.drv"));
  EXPECT_TRUE(QFile::exists(platform::settingsFolder() + "/system.ini"));
}

TEST_F(ServicesTest, DeclaredKeysReadOnlyValuesWithinTheirRange) {
  using namespace platform;
  // Missing: the declared default, or the reader's when it gives one.
  EXPECT_EQ(settingNumber(keys::LineHeight), 8.0);
  EXPECT_EQ(settingNumber(keys::Form1Width, 9000.0), 9000.0);
  // The file holds what a user's file may hold, under any case; the program reads it by its key.
  struct Case {
    const char* storedAs;
    SettingKeyId key;
    const char* stored;
    std::optional<double> read;
  } cases[] = {
      {"Line_Height", keys::LineHeight, "12", 12.0},
      {"line_height", keys::LineHeight, "17", 8.0},  // outside 4..16
      {"Line_Height", keys::LineHeight, "junk", std::nullopt},  // no number: the caller keeps its value
      {"formS width", keys::FormSWidth, "99999999999", 777.0},
      {"FORMS WIDTH", keys::FormSWidth, "-5", 777.0},
      {"formS left", keys::FormSLeft, "1e300", 777.0},
      {"formS left", keys::FormSLeft, "150", 150.0},
      {"Intrumentval", keys::Intrumentval, "200", 24.0},
      {"Intrumentval2", keys::Intrumentval2, "130", 130.0},
  };
  for (const Case& c : cases) {
    SaveSetting(SettingsApp, SettingsSection, c.storedAs, c.stored);
    const bool screen = QString(c.storedAs).startsWith("formS", Qt::CaseInsensitive);
    EXPECT_EQ(settingNumber(c.key, screen ? std::optional<double>(777.0) : std::nullopt), c.read) << c.storedAs << "=" << c.stored;
  }
  // Whole numbers stored with a fraction round half to even.
  for (const auto& [stored, read] : {std::pair{"8.5", 8}, std::pair{"9.5", 10}, std::pair{"6.49", 6}}) {
    saveSetting(keys::LineHeight, stored);
    EXPECT_EQ(settingInt(keys::LineHeight), read) << stored;
  }
  saveSetting(keys::LineHeight, "99");
  EXPECT_EQ(settingText(keys::LineHeight), QString("8"));
  saveSetting(keys::XPInterface, "maybe");
  EXPECT_FALSE(settingFlag(keys::XPInterface, false));
  EXPECT_TRUE(settingFlag(keys::Percussion, false));  // missing: declared default True
  // A file changed behind the program's back, after the program's writes reached it, is read again.
  QCoreApplication::processEvents();
  writeFile(settingsFilePath(SettingsApp), "[Settings]\nLine_Height=5\n");
  EXPECT_EQ(settingNumber(keys::LineHeight), 5.0);
}

// Every key constant names its own row, and what is written through it lands in one entry of
// the file under the key's exact text and reads back through it.
TEST_F(ServicesTest, EveryKeyIsWrittenUnderItsExactTextAndReadBack) {
  using namespace platform;
  std::vector<SettingKeyId> all;
  for (int i = 0; i < keys::End; ++i) all.push_back(static_cast<SettingKeyId>(i));
  QSet<QString> folded;
  for (SettingKeyId k : all) {
    const SettingKey& row = settingKey(k);
    ASSERT_EQ(row.id, k) << row.name;
    EXPECT_FALSE(folded.contains(QString(row.name).toCaseFolded())) << row.name << " names another key's value";
    folded.insert(QString(row.name).toCaseFolded());
  }
  // A value each key accepts: within a fixed range, on the screens for the geometry.
  auto valueFor = [](const SettingKey& row) -> QString {
    if (row.kind == SettingKind::Flag) return "False";
    if (row.kind == SettingKind::Text) return QString("text of ") + row.name;
    return QString::number(static_cast<qint64>(row.range == SettingRange::Fixed ? row.max : 15));
  };
  for (SettingKeyId k : all) saveSetting(k, valueFor(settingKey(k)));
  for (SettingKeyId k : all) EXPECT_EQ(settingText(k), valueFor(settingKey(k))) << settingKey(k).name;

  QCoreApplication::processEvents();  // the writes reach the file
  QSettings file(settingsFilePath(SettingsApp), QSettings::IniFormat);
  file.beginGroup(SettingsSection);
  const QStringList stored = file.childKeys();
  EXPECT_EQ(stored.size(), static_cast<int>(all.size()));
  // The spellings the program writes, blanks and case as they stand (some are read in another case).
  for (const char* exact : {"form1 left", "form1 Width", "form1 Height", "formS Width", "formS Height", "Intrumentval",
                            "Intrumentval2", "Inst Name", "Line_Height", "CopyonlyOneTrack", "Playing position",
                            "XPInterface", "Delete WAV", "Show note position", "MP3 quality", "Show tips", "Wiz left"})
    EXPECT_TRUE(stored.contains(exact)) << exact;
}

TEST_F(ServicesTest, ReadingManyKeysOfALongFileParsesItOnce) {
  using namespace platform;
  const QString longValue(20000, QLatin1Char('7'));
  for (int i = 0; i < 20; ++i) SaveSetting(SettingsApp, SettingsSection, QStringLiteral("Long %1").arg(i), longValue);
  saveSetting(keys::LineHeight, "12");
  const int before = settingsFileParses();
  for (int round = 0; round < 50; ++round)
    for (SettingKeyId k : {keys::LineHeight, keys::Form1Left, keys::Form1Width, keys::Percussion, keys::XPInterface, keys::Devices})
      (void)settingText(k);
  for (int round = 0; round < 50; ++round) (void)GetSetting(SettingsApp, SettingsSection, "Long 3");
  EXPECT_EQ(settingInt(keys::LineHeight), 12);
  EXPECT_LE(settingsFileParses() - before, 1);
}

TEST_F(ServicesTest, VirtualClockMovesOnlyWhenToldOrWaitedOn) {
  const int64_t f = QueryPerformanceFrequency();
  const int64_t t0 = QueryPerformanceCounter();
  EXPECT_EQ(QueryPerformanceCounter(), t0);
  platform::virtualclock::advance(1.5);
  EXPECT_EQ(QueryPerformanceCounter() - t0, f * 3 / 2);
  EXPECT_EQ(GetTickCount(), 1500u);

  std::vector<double> ran;
  platform::virtualclock::at(2.0, [&] { ran.push_back(platform::virtualclock::now()); });
  platform::virtualclock::at(9.0, [&] { ran.push_back(platform::virtualclock::now()); });
  platform::pumpFor(1.0);  // to 2.5: runs the first, not the second
  EXPECT_EQ(ran, std::vector<double>{2.0});
  EXPECT_DOUBLE_EQ(platform::virtualclock::now(), 2.5);
  EXPECT_NEAR(Timer(), 2.5f, 1e-4);
}

TEST_F(ServicesTest, ScriptedPromptsRecordAndAnswer) {
  prompts->messageAnswers.push_back(vbNo);
  EXPECT_EQ(MsgBox("Replace it?", vbYesNo | vbQuestion, "Mellora J4"), vbNo);
  EXPECT_EQ(MsgBox("Done."), vbOK);  // no answer queued: the default button
  prompts->inputAnswers.push_back(QString("4"));
  EXPECT_EQ(InputBox("How many?"), QString("4"));
  EXPECT_EQ(InputBox("Again?"), QString());  // cancelled

  platform::FileDialogRequest r;
  r.save = true;
  r.title = "Save as";
  prompts->fileAnswers.push_back({"/tmp/x.sng", 2});
  const auto a = platform::prompts().fileDialog(r);
  EXPECT_EQ(a.path, QString("/tmp/x.sng"));
  EXPECT_EQ(a.filterIndex, 2);
  EXPECT_TRUE(platform::prompts().fileDialog(r).path.isEmpty());

  ASSERT_EQ(prompts->log.size(), 6u);
  EXPECT_EQ(prompts->log[0].text, QString("Replace it?"));
  EXPECT_EQ(prompts->log[0].style, vbYesNo | vbQuestion);
  EXPECT_EQ(prompts->count(platform::PromptRecord::SaveFile), 2);
}

// The real open and save dialogs over a folder of ordinary files: every name, size, type and date
// is whole in its column at the default font.
TEST_F(ServicesTest, FileDialogsShowNameSizeTypeAndDateWhole) {
  const QString folder = tempPath(QStringLiteral("songs"));
  ASSERT_TRUE(QDir().mkpath(folder));
  writeFile(folder + QStringLiteral("/placement of the percussion.sng"), QByteArray(410, 'x'));
  writeFile(folder + QStringLiteral("/recording.wav"), QByteArray(123456, 'x'));
  platform::setPrompts(nullptr);  // the real dialogs
  for (bool save : {false, true}) {
    SCOPED_TRACE(save);
    int checked = 0, tries = 0;
    std::function<void()> inspect = [&] {
      auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      auto* tree = dlg ? dlg->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
      if (!tree || tree->model()->rowCount(tree->rootIndex()) < 2) {
        // The folder is read on another thread; a dialog that never lists it fails, not hangs.
        if (++tries < 1000) QTimer::singleShot(20, inspect);
        else if (dlg) dlg->reject();
        return;
      }
      QCoreApplication::processEvents();
      const QFontMetrics fm(tree->font());
      for (int row = 0; row < tree->model()->rowCount(tree->rootIndex()); ++row)
        for (int col = 0; col < 4; ++col) {
          const QModelIndex i = tree->model()->index(row, col, tree->rootIndex());
          const QString text = i.data().toString();
          // The text and the cell's margins (and, for the name, its icon) within the column.
          const int need = fm.horizontalAdvance(text) + 8 + (col == 0 ? tree->iconSize().width() + 8 : 0);
          EXPECT_LE(need, tree->header()->sectionSize(col)) << text.toStdString();
          ++checked;
        }
      dlg->reject();
    };
    QTimer::singleShot(0, inspect);
    platform::FileDialogRequest r;
    r.save = save;
    r.title = QStringLiteral("Files");
    r.folder = folder;
    r.filters = {{QStringLiteral("All files"), QStringLiteral("*.*")}};
    EXPECT_TRUE(platform::prompts().fileDialog(r).path.isEmpty());
    EXPECT_EQ(checked, 8);
  }
  prompts = &platform::installScriptedPrompts();
}

TEST_F(ServicesTest, WrittenFoldersLiveInThePerUserDataFolderAndOwnFilesBesideTheProgram) {
  QStandardPaths::setTestModeEnabled(true);  // a test folder of the user's, not the real one
  platform::setProgramFolder(QString());
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir(data).removeRecursively();
  EXPECT_EQ(platform::programFolder(), data);
  EXPECT_TRUE(QFileInfo(data).isDir()) << "created when first asked for";
  EXPECT_FALSE(data.startsWith(QCoreApplication::applicationDirPath()));
  EXPECT_EQ(platform::programFilesFolder(), QCoreApplication::applicationDirPath());
  QDir(data).removeRecursively();
  QStandardPaths::setTestModeEnabled(false);
  platform::setProgramFolder(tempPath("program"));
}

TEST_F(ServicesTest, PathsWithALeadingBackslashJoinWithSlash) {
  EXPECT_EQ(platform::joinPath("/home/u/mellora", "\\Songs"), QString("/home/u/mellora/Songs"));
  EXPECT_EQ(platform::joinPath("/home/u/mellora/", "\\media\\104a.sng"), QString("/home/u/mellora/media/104a.sng"));
  EXPECT_EQ(platform::programFolder(), tempPath("program"));
}
