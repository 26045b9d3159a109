#pragma once
// Shared test environment: an offscreen QApplication (made by the test main), and per test a
// temporary folder that holds the settings file and the program folder, the scripted prompts,
// and the virtual clock.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class QProcess;

#include "platform/Prompts.h"

class StudioTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString tempPath(const QString& name) const;  // a path inside the test's temporary folder
  static QString dataPath(const QString& name);  // a fixture under tests/data
  static QByteArray readFile(const QString& path);
  static void writeFile(const QString& path, const QByteArray& bytes);
  QString settingsText() const;  // the settings file as it stands on disk
  // A file of `size` zero bytes that takes no room on disk (a hole).
  static void writeSparseFile(const QString& path, qint64 size);
  // Bytes the process has read from files so far, all threads together.
  static qint64 bytesReadSoFar();
  // Starts this test program again as `child` (its environment and folder set by the caller),
  // running only the tests `filter` names, and returns what it printed once that holds `word`, or
  // once it ended.
  static QByteArray startChildUntil(QProcess& child, const QString& filter, const QByteArray& word);

  std::unique_ptr<QTemporaryDir> dir;
  platform::ScriptedPrompts* prompts = nullptr;
};
