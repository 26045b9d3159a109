#pragma once
// The tutorial's sample scores and MIDI file, carried in the program's resources and written
// into the "media" folder under the program folder for the lessons to load.
#include <QByteArray>
#include <QString>

namespace Module1 {

// The program folder's "media" folder.
QString MediaFolder();
// The stored bytes of sample `name` (an id such as "101", or "104a.sng", "333.MID"; names match
// without regard to case). Empty when the program has no such sample.
QByteArray MediaResource(const QString& name);
// Creates the folder and writes every sample whose file is missing; an existing file is kept.
void ExtractMediaFiles();

}  // namespace Module1
