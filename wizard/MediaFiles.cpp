/*
 * Serves the tutorial's sample files from the program's resource bundle and copies them to disk.
 * ExtractMediaFiles goes through a fixed list of ids; for each one a helper leaves an existing
 * file alone, and otherwise fetches the bytes with MediaResource and writes them under the program
 * folder. A caller that wants a fresh copy must therefore delete the file first, as the wizard
 * does when it opens.
 */
#include "wizard/MediaFiles.h"

#include <QDir>
#include <QFile>

#include "core/FileHelpers.h"
#include "platform/FileBeside.h"
#include "platform/ProgramFolder.h"

// Stands outside the namespaces because Q_INIT_RESOURCE cannot be used inside one.
static void initMediaResources() { Q_INIT_RESOURCE(resources); }

namespace Module1 {

namespace {
// Resource name (upper case) and the file in the resource bundle.
struct Sample {
  const char* name;
  const char* resource;
};
const Sample kSamples[] = {{"101", ":/media/101.sng"},          {"102", ":/media/102.sng"},
                           {"103", ":/media/103.sng"},          {"104", ":/media/104.sng"},
                           {"105", ":/media/105.sng"},          {"201", ":/media/201.sng"},
                           {"202", ":/media/202.sng"},          {"203", ":/media/203.sng"},
                           {"104A.SNG", ":/media/104a.sng"},    {"104B.SNG", ":/media/104b.sng"},
                           {"333.MID", ":/media/333.mid"},      {"301", ":/media/301.sng"}};

void writeIfMissing(const QString& folder, const QString& resource, const QString& file) {
  const QString path = platform::joinPath(folder, file);
  if (FileExists(path)) return;
  const QByteArray bytes = MediaResource(resource);
  if (bytes.isEmpty()) return;  // no such sample: no file
  // Whole or not at all: a cut-off score would be loaded by a lesson.
  platform::FileBeside::write(path, bytes);
}
}  // namespace

QString MediaFolder() { return platform::joinPath(platform::programFolder(), QStringLiteral("\\media")); }

QByteArray MediaResource(const QString& name) {
  // The static initialiser registers the bundle once, on the first call, before a file in it is
  // opened.
  static const bool registered = [] {
    initMediaResources();
    return true;
  }();
  (void)registered;
  const QString key = name.toUpper();
  for (const Sample& s : kSamples)
    if (key == QLatin1String(s.name)) {
      QFile f(QString::fromLatin1(s.resource));
      if (!f.open(QIODevice::ReadOnly)) return {};
      return f.readAll();
    }
  return {};
}

void ExtractMediaFiles() {
  const QString folder = MediaFolder();
  QDir().mkpath(folder);  // an existing folder is no failure; a failed one shows in the writes
  for (int id = 101; id <= 105; ++id) writeIfMissing(folder, QString::number(id), QString::number(id) + QStringLiteral(".sng"));
  // 204 and 205 have no entry in the table, so their lookup comes back empty and no file is
  // written.
  for (int id = 201; id <= 205; ++id) writeIfMissing(folder, QString::number(id), QString::number(id) + QStringLiteral(".sng"));
  writeIfMissing(folder, QStringLiteral("104a.sng"), QStringLiteral("104a.sng"));
  writeIfMissing(folder, QStringLiteral("104b.sng"), QStringLiteral("104b.sng"));
  // The lookup ignores case; the name on disk is the lower-case one.
  writeIfMissing(folder, QStringLiteral("333.MID"), QStringLiteral("333.mid"));
  writeIfMissing(folder, QStringLiteral("301"), QStringLiteral("301.sng"));
}

}  // namespace Module1
