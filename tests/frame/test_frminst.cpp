/*
 * Drives the instrument picker by calling its handlers directly and reading the Module1 globals
 * and stored settings they change. A melody choice is the row number itself, while a percussion
 * choice is the row plus 128. The globals outlive the form, so a new load selects its rows from
 * them. OK and the melody double click write the same melody globals, but the settings change only
 * on a double click.
 */
#include "tests/frame/setup_fixture.h"

#include <QTimer>

TEST_F(SetupTest, PickerListsHoldTheInstrumentNames) {
  FrmInst* p = FrmInst::instance();
  // Asserted, because the loops below index every row up to these counts.
  ASSERT_EQ(p->LstInstruments->ListCount(), 128);
  ASSERT_EQ(p->LstInstruments2->ListCount(), 47);
  for (int k = 0; k < 128; ++k) EXPECT_FALSE(p->LstInstruments->List(k).isEmpty()) << k;
  for (int k = 0; k < 47; ++k) EXPECT_FALSE(p->LstInstruments2->List(k).isEmpty()) << k;
  const std::pair<int, const char*> melody[] = {
      {0, "Acoustic Grand Piano"}, {3, "Honky-Tonk Piano"}, {7, "Clav"}, {21, "Accordian"}, {23, "Tango Accordian"},
      {24, "Nylon Guitar"}, {28, "Muted Electric Guitar"}, {31, "Guitar Harmonics"}, {33, "Finger Electric Bass"},
      {46, "Orchestral Strings"}, {51, "Synth Strings 2"}, {56, "Trumpet"}, {62, "Synth Brass 1"},
      {87, "Lead 8 (bass+lead)"}, {109, "Bagpipe"}, {127, "Gunshot"}};
  for (const auto& [k, name] : melody) EXPECT_EQ(p->LstInstruments->List(k), QString::fromLatin1(name)) << k;
  const std::pair<int, const char*> drums[] = {{35, "Acoustic Bass Drum"}, {42, "Closed High-Hat"}, {44, "Pedal High-Hat"},
                                               {46, "Open High-Hat"},      {48, "High-Mid Tom"},    {60, "High Bongo"},
                                               {62, "Mute High Conga"},    {63, "Open High Conga"}, {76, "High Wood Block"},
                                               {81, "Open Triangle"}};
  // The percussion list starts at key 35, so key 42 is row 7 and key 81 is row 46, the last of the
  // 47.
  for (const auto& [key, name] : drums) EXPECT_EQ(p->LstInstruments2->List(key - 35), QString::fromLatin1(name)) << key;
  // String 156 is the name that melody row 56 shows; 99 has no string and gives an empty one.
  EXPECT_EQ(LoadResString(156), QStringLiteral("Trumpet"));
  EXPECT_TRUE(LoadResString(99).isEmpty());
  EXPECT_EQ(p->windowTitle(), QStringLiteral("Instruments"));
}

TEST_F(SetupTest, PickerChoicesAndTheirSettings) {
  FrmInst* p = FrmInst::instance();
  EXPECT_EQ(p->LstInstruments->ListIndex(), 24);
  EXPECT_EQ(p->LstInstruments2->ListIndex(), 0);

  // OK takes the melody list, whichever list was used, and stores nothing.
  p->LstInstruments->SetListIndex(40);
  p->LstInstruments2->SetListIndex(5);
  p->CmdOk_Click();
  EXPECT_EQ(Module1::MelodyInstrument, 40);
  EXPECT_EQ(Module1::MelodyInstrumentName, QStringLiteral("Violin"));
  // Still 128, the value of row 0; had OK taken the selected row 5, this would be 133.
  EXPECT_EQ(Module1::PercussionInstrument, 128);
  EXPECT_EQ(setting(QStringLiteral("Intrumentval")), QStringLiteral("<none>"));
  EXPECT_TRUE(FrmInst::isLoaded());

  p->LstInstruments->SetListIndex(0);
  p->LstInstruments_DblClick();
  EXPECT_EQ(Module1::MelodyInstrument, 0);
  EXPECT_EQ(setting(QStringLiteral("Intrumentval")), QStringLiteral("0"));
  p->LstInstruments2->SetListIndex(46);
  p->LstInstruments2_DblClick();
  // Row 46 is stored as 128 + 46 = 174, and the reload further down turns 174 back into row 46.
  EXPECT_EQ(Module1::PercussionInstrument, 174);
  EXPECT_EQ(Module1::PercussionInstrumentName, QStringLiteral("Open Triangle"));
  EXPECT_EQ(setting(QStringLiteral("Intrumentval2")), QStringLiteral("174"));

  // Cancel empties the melody name only and unloads; the next load starts from the choices.
  p->CmdCancel_Click();
  EXPECT_FALSE(FrmInst::isLoaded());
  EXPECT_TRUE(Module1::MelodyInstrumentName.isEmpty());
  EXPECT_EQ(Module1::PercussionInstrument, 174);
  EXPECT_EQ(Module1::PercussionInstrumentName, QStringLiteral("Open Triangle"));
  p = FrmInst::instance();
  EXPECT_EQ(p->LstInstruments->ListIndex(), 0);
  EXPECT_EQ(p->LstInstruments2->ListIndex(), 46);
}

TEST_F(SetupTest, PickerWithoutAMelodySelectionKeepsTheLastChoice) {
  // Rows are selected during the load, so the form has to go before the global changes.
  FrmInst::unloadForm();
  Module1::MelodyInstrument = 300;  // no such program: nothing is selected
  Module1::MelodyInstrumentName = QStringLiteral("Trumpet");
  FrmInst* p = FrmInst::instance();
  EXPECT_EQ(p->LstInstruments->ListIndex(), -1);
  p->CmdOk_Click();
  EXPECT_EQ(Module1::MelodyInstrument, 300);
  EXPECT_EQ(Module1::MelodyInstrumentName, QStringLiteral("Trumpet"));
}

TEST_F(SetupTest, PickerShowsModalUntilAChoice) {
  FrmInst* p = FrmInst::instance();
  // ShowModal blocks, so the choice is queued first: the zero timer fires inside the dialog's own
  // event loop, and OK then lets ShowModal return.
  QTimer::singleShot(0, [p] {
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->isModal());
    p->LstInstruments->SetListIndex(73);
    p->CmdOk_Click();
  });
  p->ShowModal();
  EXPECT_FALSE(p->isVisible());
  EXPECT_EQ(Module1::MelodyInstrument, 73);
}
