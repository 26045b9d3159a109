/*
 * Fills two lists with names from a text resource and writes the chosen row back into Module1. The
 * constructor builds and wires the controls, Form_Load fills the lists and selects the current
 * instruments, and the button and double-click handlers store the choice, then hide or unload the
 * window. The name table is read once, at the first lookup, and kept for the rest of the run.
 */
#include "frame/FrmInst.h"

#include "core/Module1.h"
#include "frame/Modwindow.h"
#include "platform/ControlTable.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QTextStream>

// The resource file lives in the library; its registration must be pulled in by name.
static void initResources() { Q_INIT_RESOURCE(resources); }

namespace {
// Built inside a static initialiser, so the resource is read only at the first call. If it cannot
// be opened the table stays empty and each lookup gives an empty string.
const QHash<int, QString>& stringTable() {
  static const QHash<int, QString> table = [] {
    // Must run before the file is opened, or the resource path would not be found.
    initResources();
    QHash<int, QString> t;
    QFile f(QStringLiteral(":/instruments.txt"));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
      QTextStream in(&f);
      while (!in.atEnd()) {
        const QString line = in.readLine();
        const int tab = line.indexOf(QLatin1Char('\t'));
        // Each entry is a number, a tab and a name. This skips lines without a tab (-1) and lines
        // that start with one (0), which have no number.
        if (tab <= 0) continue;
        bool ok = false;
        const int id = line.left(tab).toInt(&ok);
        if (ok) t.insert(id, line.mid(tab + 1));
      }
    }
    return t;
  }();
  return table;
}

// Call this after the controls are placed, because the column width is taken from the list's
// current width.
void setupList(platform::ListBox* l) {
  // Two columns, filled top to bottom, scrolled sideways, as tall as placed.
  l->setFlow(QListView::TopToBottom);
  l->setWrapping(true);
  l->setResizeMode(QListView::Adjust);
  l->setUniformItemSizes(true);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The 4 pixels are kept back so that two columns fit inside the list: 275 pixels wide gives (275
  // - 4) / 2 = 135 per column.
  l->setGridSize(QSize((l->width() - 4) / 2, l->fontMetrics().height() + 2));
  l->setStyleSheet(QStringLiteral("QListWidget { background: white; color: black; }"));
}
}  // namespace

QString LoadResString(int id) { return stringTable().value(id); }

FrmInst::FrmInst() : platform::Form(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("Instruments"));
  setObjectName(QStringLiteral("FrmInst"));
  setFixedSize(platform::twipsToPixels(8790), platform::twipsToPixels(4080));
  using namespace platform::rows;
  platform::buildControls(this, {
      control(Kind::ListBox, "LstInstruments", {}, {45, 45, 4125, 3450}, LstInstruments),
      control(Kind::ListBox, "LstInstruments2", {}, {4275, 45, 4410, 3450}, LstInstruments2),
      label("Label1(0)", {}, {90, 3525, 3000, 255}, "Melody Instruments", Label1[0]),
      label("Label1(1)", {}, {4350, 3525, 3000, 255}, "Percussion Instruments", Label1[1]),
      // 30 twips short of the designer's 375, which would reach the window's lower edge.
      button("CmdCancel", {}, {6180, 3705, 1035, 345}, "&Cancel", CmdCancel),
      button("CmdOk", {}, {7260, 3705, 1035, 345}, "&Ok", CmdOk),
  });
  setupList(LstInstruments);
  setupList(LstInstruments2);
  // The access keys click the buttons as a mouse click would.
  // (a mouse click comes through Click; Qt's clicked signal only carries the keyboard's press).
  connect(CmdCancel, &QPushButton::clicked, this, [this] { CmdCancel_Click(); });
  connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
  CmdCancel->Click = [this] { CmdCancel_Click(); };
  CmdOk->Click = [this] { CmdOk_Click(); };
  LstInstruments->DblClick = [this] { LstInstruments_DblClick(); };
  LstInstruments2->DblClick = [this] { LstInstruments2_DblClick(); };
}

void FrmInst::Form_Load() {
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect g = s->geometry();
    // Move works in twips, 15 to the pixel, so half the screen is width * 15 / 2. A screen 1920
    // pixels wide has its middle at 14400.
    Move(g.width() * 15 / 2 - Width() / 2, g.height() * 15 / 2 - Height() / 2);
  }
  for (int k = 0; k <= 127; ++k) LstInstruments->AddItem(LoadResString(100 + k));
  // Row k holds drum key 35 + k, so the last row, 46, is key 81.
  for (int k = 0; k <= 46; ++k) LstInstruments2->AddItem(LoadResString(35 + k));
  LstInstruments->SetListIndex(Module1::MelodyInstrument);  // refused when outside the list
  // Percussion instruments are numbered from 128: 128 selects row 0 and 174 selects row 46.
  LstInstruments2->SetListIndex(Module1::PercussionInstrument - 128);
  Modwindow::SetTopmost(this, -1);
}

// Takes over the melody list's selection for this run without writing it to the settings; the
// double-click handlers do write theirs.
void FrmInst::CmdOk_Click() {
  // A list without a selection has no program to offer: the last choice stands.
  if (LstInstruments->ListIndex() >= 0) {
    Module1::MelodyInstrumentName = LstInstruments->Text();
    Module1::MelodyInstrument = static_cast<int16_t>(LstInstruments->ListIndex());
  }
  Hide();
}

void FrmInst::LstInstruments_DblClick() {
  if (LstInstruments->ListIndex() < 0) return;
  Module1::MelodyInstrumentName = LstInstruments->Text();
  Module1::MelodyInstrument = static_cast<int16_t>(LstInstruments->ListIndex());
  platform::saveSetting(platform::keys::Intrumentval, QString::number(Module1::MelodyInstrument));
  Hide();
}

// Touches only the percussion values, so the melody choice stays as it was.
void FrmInst::LstInstruments2_DblClick() {
  if (LstInstruments2->ListIndex() < 0) return;
  Module1::PercussionInstrumentName = LstInstruments2->Text();
  // The number stored and saved includes the offset that Form_Load takes off again: row 3 becomes
  // 131.
  Module1::PercussionInstrument = static_cast<int16_t>(LstInstruments2->ListIndex() + 128);
  platform::saveSetting(platform::keys::Intrumentval2, QString::number(Module1::PercussionInstrument));
  Hide();
}

// Cancelling leaves an empty melody name behind, while the instrument numbers keep their earlier
// values.
void FrmInst::CmdCancel_Click() {
  Module1::MelodyInstrumentName.clear();
  unloadForm();
}
