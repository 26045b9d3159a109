// The one file writer of every save: a kill leaves nothing beside the user's file (or only what
// the next save into that folder removes), leftovers are told from a user's files by their exact
// name form, links are written through, the old file's permissions stay.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileBeside.h"
#include "tests/testing.h"

using platform::FileBeside;

namespace {

// Hidden is needed because leftovers begin with a dot, and System because Qt lists links with no
// existing target only under it. The order by name lets callers compare with a fixed list.
QStringList namesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Asks the file system itself by opening an unnamed file in the folder. Such a file vanishes on
// close, so the probe leaves nothing behind; any failure to open counts as no support.
bool unnamedFilesHere(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The mask drops the file type bits, so a plain file of 0640 gives exactly 0640. If stat fails,
// the zeroed struct gives 0.
mode_t modeOf(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st.st_mode & 07777;
}

}  // namespace

// Runs only as the child of the kill test: opens a save, writes part of it, waits to be killed.
TEST(FileBesideChild, WritesUntilKilled) {
  // Target and mode come through the environment; an ordinary run of the suite sets no target and
  // skips here.
  const QByteArray target = qgetenv("MELLORA_BESIDE_TARGET");
  if (target.isEmpty()) GTEST_SKIP() << "the kill test's child";
  FileBeside::setUnnamedFilesAllowed(qgetenv("MELLORA_BESIDE_NAMED").isEmpty());
  FileBeside out;
  ASSERT_TRUE(out.open(QFile::decodeName(target)));
  const QByteArray part(256 * 1024, 'n');
  // The bytes go to the writer's own descriptor and no commit follows, so the target must still
  // hold its old content after the kill.
  ASSERT_EQ(::write(out.fd(), part.constData(), static_cast<size_t>(part.size())), part.size());
  std::printf("writing\n");
  // Output to a pipe is buffered, so without the flush the parent would not see the word it waits
  // for.
  std::fflush(stdout);
  for (int i = 0; i < 600; ++i) ::usleep(100000);  // ends by itself if nobody kills it
}

// The switch for unnamed files is static and outlives a test. Resetting it in TearDown also covers
// a test that an ASSERT ended early.
class FileBesideTest : public StudioTest {
 protected:
  void TearDown() override {
    FileBeside::setUnnamedFilesAllowed(true);
    StudioTest::TearDown();
  }
};

TEST_F(FileBesideTest, AKillWhileWritingLeavesNothingOrWhatTheNextSaveRemoves) {
  const struct Case {
    const char* name;
    bool named;  // as where the file system has no unnamed files
  } cases[] = {{"unnamed file", false}, {"named file", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = tempPath(QString::fromLatin1(c.name));
    QDir().mkpath(folder);
    // Moves on instead of skipping the test, so that the named case still runs.
    if (!c.named && !unnamedFilesHere(folder)) continue;  // this file system has none
    const QString target = folder + QStringLiteral("/song.sng");
    writeFile(target, "the old score");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MELLORA_BESIDE_TARGET"), target);
    // The switch is state of one process; setting it here would not reach the child.
    if (c.named) env.insert(QStringLiteral("MELLORA_BESIDE_NAMED"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    const QByteArray out = startChildUntil(child, QStringLiteral("FileBesideChild.*"), "writing");
    ASSERT_TRUE(out.contains("writing")) << out.toStdString() << child.readAllStandardError().toStdString();
    child.kill();  // SIGKILL
    // The kernel closes the child's files only as it dies, so the folder is listed and saved into
    // after that; a leftover that is still held would be kept.
    child.waitForFinished();

    const QStringList left = namesIn(folder);
    if (c.named) {
      // The two names are the leftover and song.sng. A dot sorts before a letter, so the leftover
      // is left[0]; the ASSERT guards that index.
      ASSERT_EQ(left.size(), 2) << left.join(QLatin1Char(' ')).toStdString();
      EXPECT_TRUE(FileBeside::isLeftoverName(left[0])) << left[0].toStdString();
    } else {
      EXPECT_EQ(left, QStringList{QStringLiteral("song.sng")});
    }
    EXPECT_EQ(readFile(target), QByteArray("the old score"));
    // The next save into the folder removes what the killed one left.
    ASSERT_TRUE(FileBeside::write(target, "the new score"));
    EXPECT_EQ(namesIn(folder), QStringList{QStringLiteral("song.sng")});
    EXPECT_EQ(readFile(target), QByteArray("the new score"));
  }
}

TEST_F(FileBesideTest, OnlyOurOwnLeftoversThatNobodyHoldsAreRemoved) {
  const QString folder = tempPath(QStringLiteral("songs"));
  QDir().mkpath(folder);
  const auto at = [&](const char* name) { return folder + QLatin1Char('/') + QString::fromUtf8(name); };
  // The form is a dot, the target's name, a dot, six letters or digits, and the ending: "." +
  // "song.sng" + ".Ab12Cd" + ".mellora-tmp". The second belongs to a file that is not saved here,
  // so the cleaning must cover the whole folder.
  const char* const removed[] = {".song.sng.Ab12Cd.mellora-tmp", ".Tune One.mp3.zzzzzz.mellora-tmp"};
  const char* const kept[] = {
      ".bashrc.backup",            // a dot file, a dot and six letters
      ".song.mp3.Ab12Cd",          // a name form without our ending
      "song.sng.Ab12Cd",           //
      ".x.Ab1Cd.mellora-tmp",      // five characters
      ".x.Ab1-Cd.mellora-tmp",     // not letters and digits
      ".y.Ab12Cd.mellora-tmp.txt",  //
      ".mellora-tmp",              //
  };
  for (const char* name : removed) writeFile(at(name), "left by a kill");
  for (const char* name : kept) writeFile(at(name), "a user's file");
  // Ours by its name, but not a plain file of ours that nobody else names.
  writeFile(at("precious"), "a user's file");
  // These names have the full form, so the name alone must not decide. This one is a link, the
  // next shares its content with "precious" (link count 2), the third is a folder.
  ASSERT_EQ(::symlink("precious", QFile::encodeName(at(".link.Ab12Cd.mellora-tmp")).constData()), 0);
  ASSERT_EQ(::link(QFile::encodeName(at("precious")).constData(), QFile::encodeName(at(".hard.Ab12Cd.mellora-tmp")).constData()), 0);
  ASSERT_TRUE(QDir().mkpath(at(".dir.Ab12Cd.mellora-tmp")));
  QStringList keptNames{QStringLiteral("precious"), QStringLiteral(".link.Ab12Cd.mellora-tmp"),
                        QStringLiteral(".hard.Ab12Cd.mellora-tmp"), QStringLiteral(".dir.Ab12Cd.mellora-tmp")};
  // Giving a file to another user takes root's rights, so other users run the test without this
  // case.
  if (::geteuid() == 0) {
    writeFile(at(".other.Ab12Cd.mellora-tmp"), "another user's");
    ASSERT_EQ(::chown(QFile::encodeName(at(".other.Ab12Cd.mellora-tmp")).constData(), 4321, 4321), 0);
    keptNames << QStringLiteral(".other.Ab12Cd.mellora-tmp");
  }
  for (const char* name : kept) keptNames << QString::fromUtf8(name);
  for (const char* name : removed) EXPECT_TRUE(FileBeside::isLeftoverName(QString::fromUtf8(name))) << name;
  for (const char* name : kept) EXPECT_FALSE(FileBeside::isLeftoverName(QString::fromUtf8(name))) << name;

  // A save still being written into the same folder, under a name (in this process: the lock
  // is on the writer's open file, not on the process).
  FileBeside::setUnnamedFilesAllowed(false);
  FileBeside running;
  ASSERT_TRUE(running.open(at("take.wav")));
  ASSERT_EQ(::write(running.fd(), "take", 4), 4);
  const QStringList before = namesIn(folder);
  QString runningTemp;
  // The six characters are not known beforehand, so the running save's file is found by its
  // prefix. With unnamed files allowed there would be no name to find.
  for (const QString& n : before)
    if (n.startsWith(QLatin1String(".take.wav."))) runningTemp = n;
  ASSERT_FALSE(runningTemp.isEmpty());

  ASSERT_TRUE(FileBeside::write(at("song.sng"), "the score"));
  // Expected are all kept names, the new song and the running save's file; the two entries of
  // removed must be missing.
  QStringList want = keptNames;
  want << QStringLiteral("song.sng") << runningTemp;
  want.sort();
  QStringList now = namesIn(folder);
  now.sort();
  EXPECT_EQ(now, want);
  EXPECT_EQ(readFile(at("precious")), QByteArray("a user's file"));
  // Commits only after the other save has cleaned the folder, which shows that the cleaning left
  // the open save usable.
  ASSERT_TRUE(running.commit()) << std::strerror(errno);
  EXPECT_EQ(readFile(at("take.wav")), QByteArray("take"));
}

TEST_F(FileBesideTest, ASaveKeepsTheOldPermissionsAndLeavesAReadOnlyFile) {
  // The name has 240 + 4 = 244 characters. The temporary form would add 20 and reach 264, above
  // the usual limit of 255 bytes, so the whole name cannot go into it.
  const QString longName = QString(240, QLatin1Char('n')) + QStringLiteral(".sng");
  const struct Case {
    const char* name;
    QString file;
    int oldMode;  // -1: no old file
    bool named;
    bool saved;
    int newMode;
  } cases[] = {
      {"a new file", QStringLiteral("new.sng"), -1, false, true, 0644},
      {"private file", QStringLiteral("private.sng"), 0600, false, true, 0600},
      {"private file, named", QStringLiteral("private2.sng"), 0600, true, true, 0600},
      {"group-readable file", QStringLiteral("group.sng"), 0640, false, true, 0640},
      {"read-only file", QStringLiteral("ro.sng"), 0444, false, false, 0444},
      {"long name, named", longName, 0644, true, true, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = tempPath(QString::fromLatin1(c.name));
    QDir().mkpath(folder);
    const QString target = folder + QLatin1Char('/') + c.file;
    if (c.oldMode >= 0) {
      writeFile(target, "old");
      // Set explicitly, because the mode of a newly created file depends on the umask.
      ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), static_cast<mode_t>(c.oldMode)), 0);
    }
    // Set for each case in both directions, so a named case does not carry over into the next.
    FileBeside::setUnnamedFilesAllowed(!c.named);
    errno = 0;
    EXPECT_EQ(FileBeside::write(target, "new"), c.saved) << std::strerror(errno);
    if (!c.saved) {
      // Putting a new file in the old one's place needs write permission on the folder, not on the
      // file, so a rename alone would not refuse this save.
      EXPECT_EQ(errno, EACCES);
    }
    EXPECT_EQ(readFile(target), c.saved ? QByteArray("new") : QByteArray("old"));
    EXPECT_EQ(modeOf(target), static_cast<mode_t>(c.newMode));
    // Holds for the refused save too: it may leave no temporary file.
    EXPECT_EQ(namesIn(folder), QStringList{c.file});
  }
}

TEST_F(FileBesideTest, ASaveWritesThroughLinksToTheLastTarget) {
  const QString real = tempPath(QStringLiteral("real")), links = tempPath(QStringLiteral("links"));
  QDir().mkpath(real);
  QDir().mkpath(links);
  // An ASSERT leaves only this lambda: a failed link is reported, but the test goes on.
  const auto link = [](const QString& to, const QString& at) {
    ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()), 0);
  };
  writeFile(real + QStringLiteral("/a.sng"), "old a");
  writeFile(real + QStringLiteral("/b.sng"), "old b");
  // A relative target counts from the link's folder, not from the working directory:
  // links/../real/a.sng is real/a.sng.
  link(QStringLiteral("../real/a.sng"), links + QStringLiteral("/relative.sng"));
  link(real + QStringLiteral("/b.sng"), links + QStringLiteral("/absolute.sng"));
  // Two steps: chain.sng leads to relative.sng, and that to a.sng in the real folder.
  link(QStringLiteral("relative.sng"), links + QStringLiteral("/chain.sng"));
  // c.sng does not exist yet; saving through the link has to create it.
  link(QStringLiteral("../real/c.sng"), links + QStringLiteral("/dangling.sng"));
  link(QStringLiteral("loop2.sng"), links + QStringLiteral("/loop1.sng"));
  link(QStringLiteral("loop1.sng"), links + QStringLiteral("/loop2.sng"));
  const struct Case {
    const char* saved;
    const char* lands;  // in the real folder; nullptr: refused
  } cases[] = {{"relative.sng", "a.sng"}, {"absolute.sng", "b.sng"}, {"chain.sng", "a.sng"},
               {"dangling.sng", "c.sng"}, {"loop1.sng", nullptr}};
  const QStringList linkNames = namesIn(links);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    const QString path = links + QLatin1Char('/') + QString::fromLatin1(c.saved);
    // Two cases land in a.sng, so the bytes name their case; otherwise the second could pass on
    // what the first wrote.
    const QByteArray bytes = QByteArray("saved as ") + c.saved;
    errno = 0;
    EXPECT_EQ(FileBeside::write(path, bytes), c.lands != nullptr);
    if (c.lands) {
      // The resolved path may still contain "links/../real", which cleanPath folds before the
      // comparison.
      EXPECT_EQ(QDir::cleanPath(FileBeside::resolveLinks(path)).toStdString(),
                (real + QLatin1Char('/') + QString::fromLatin1(c.lands)).toStdString());
      EXPECT_EQ(readFile(real + QLatin1Char('/') + QString::fromLatin1(c.lands)), bytes);
      // A rename onto the link's own path would have turned it into a plain file.
      EXPECT_TRUE(QFileInfo(path).isSymLink());
    } else {
      EXPECT_EQ(errno, ELOOP);
    }
    EXPECT_EQ(namesIn(links), linkNames) << "the links stay links, nothing is added beside them";
  }
  // The refused loop adds nothing here, and no temporary file stays beside the real targets.
  EXPECT_EQ(namesIn(real), (QStringList{QStringLiteral("a.sng"), QStringLiteral("b.sng"), QStringLiteral("c.sng")}));
}
