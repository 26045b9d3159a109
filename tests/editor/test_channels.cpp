/*
 * Checks how choosing a channel label or an instrument changes the current track, its instrument
 * and the MIDI messages sent. Each test puts a number and a name into Module1, calls a Form1
 * handler, then reads the state on both forms and the messages through take(). Since take() also
 * empties the record, each check sees only what was sent since the previous one. A melodic track
 * sends its instrument, while a percussion track only records which drum it uses.
 */
#include "tests/frame/setup_fixture.h"

using Module1::InstrumentArray;
using Module1::NoteArray;

TEST_F(SetupTest, LabelClickAppliesTheInstrumentThreeTimes) {
  Module1::MelodyInstrument = 56;
  Module1::MelodyInstrumentName = QStringLiteral("Trumpet");
  f1->Label8_Click(2);
  std::vector<uint32_t> expected;
  // Each round is the full triple for track 2, so the order counts as well as the total of nine
  // messages.
  for (int n = 0; n < 3; ++n)
    for (uint32_t m : triple(2, 56)) expected.push_back(m);
  EXPECT_EQ(take(), expected);
  EXPECT_EQ(Module1::CurrentTrack, 2);
  EXPECT_EQ(f1->LblTrk->Caption(), QStringLiteral("3"));
  EXPECT_EQ(f1->LblTrkBackColor, 0x0000FF00);
  EXPECT_EQ(f1->TrackNumber, 3);
  EXPECT_EQ(f1->TrackInstrument[2], 56);
  EXPECT_EQ(f1->ActiveInstrument, 56);
  EXPECT_TRUE(f3->TrackSel[2]->Value());
  EXPECT_FALSE(f3->TrackSel[0]->Value());
  EXPECT_FALSE(f3->TrackHidePicture(2).isNull());
  EXPECT_EQ(f3->Label2->Caption(), QStringLiteral("127"));
  EXPECT_EQ(f3->Label15->Caption(), QStringLiteral("Ch #3 Volume"));

  // The setup toolbar's release ends in the same procedure.
  f3->TrackSel_MouseUp(4, 1, 0, 0, 0);
  // Nine again, not eighteen, because the take() above already removed the messages of the first
  // click.
  EXPECT_EQ(take().size(), 9u);
  EXPECT_EQ(f1->LblTrk->Caption(), QStringLiteral("5"));
}

TEST_F(SetupTest, PercussionLabelsGiveTheDrumAndTheirNumbers) {
  struct Case {
    int16_t track;
    const char* badge;
    const char* tip;
  };
  // The badge is the index plus one up to track 8, but the index itself from 10 on, as index 9 has
  // no label.
  const Case cases[] = {{8, "9", "Click to change to Channel 9"},
                        {10, "10", "Click to change to Channel 10"},
                        {12, "12", "Click to change to Channel 12"}};
  Module1::PercussionInstrument = 140;
  Module1::PercussionInstrumentName = QStringLiteral("Low Tom");
  for (const Case& c : cases) {
    f1->Label8_Click(c.track);
    EXPECT_TRUE(take().empty()) << c.track;  // a drum is only mapped, never sent
    EXPECT_EQ(f1->LblTrk->Caption(), QString::fromLatin1(c.badge));
    EXPECT_EQ(f1->TrackInstrument[static_cast<size_t>(c.track)], 140);
    EXPECT_EQ(f1->DrumNote[static_cast<size_t>(c.track)], 47);
    EXPECT_EQ(f1->ActiveDrum, 140);
    EXPECT_EQ(f3->Label15->Caption(), QStringLiteral("Ch #%1 Volume").arg(QString::fromLatin1(c.badge)));
    f1->Label8_MouseMove(c.track, 0, 0, 1, 1);
    EXPECT_EQ(f1->Label8[static_cast<size_t>(c.track)]->toolTip(), QString::fromLatin1(c.tip));
  }
  EXPECT_EQ(f1->TracksUsed, 1);  // percussion never raises it
  EXPECT_EQ(f1->Label8[9], nullptr);
  f1->Label8_Click(9);  // no such label: nothing happens
  EXPECT_EQ(Module1::CurrentTrack, 12);
}

TEST_F(SetupTest, SwitchingGivesTheSelectedNotesTheInstrument) {
  // A note held from column 2 to 6 on track 3, columns 4 to 9 selected.
  NoteArray.set(3, 2, 60);
  for (int c = 3; c <= 6; ++c) NoteArray.set(3, c, 1060);
  for (int c = 2; c <= 6; ++c) InstrumentArray.set(3, c, 5);
  Module1::SelectionStart = 4;
  Module1::SelectionEnd = 9;
  Module1::MelodyInstrument = 33;
  Module1::MelodyInstrumentName = QStringLiteral("Finger Electric Bass");
  f1->Label8_Click(3);
  // Only cells that are both selected and part of the note change: columns 4 to 6 get 33, 2 and 3
  // keep 5, and the selected but empty 7 to 9 stay 0.
  const int16_t expected[] = {0, 0, 5, 5, 33, 33, 33, 0, 0, 0, 0};
  for (int c = 0; c <= 10; ++c) EXPECT_EQ(InstrumentArray.get(3, c), expected[c]) << c;
  EXPECT_EQ(f1->TracksUsed, 3);
  f1->Label8_Click(1);
  EXPECT_EQ(f1->TracksUsed, 3);  // it never falls
}

TEST_F(SetupTest, CancelledChoiceReloadsTheStoredInstrument) {
  struct Case {
    const char* stored;  // nullptr: nothing stored
    int16_t melody;
  };
  // The case with nothing stored must come first, since later cases leave a value behind. Numbers
  // outside 0 to 127 and text that is no number fall back to 24.
  const Case melodyCases[] = {{nullptr, 24}, {"56", 56}, {"0", 0}, {"127", 127}, {"128", 24}, {"-1", 24}, {"abc", 24}};
  for (const Case& c : melodyCases) {
    if (c.stored) store(QStringLiteral("Intrumentval"), QString::fromLatin1(c.stored));
    // The empty name is what marks the choice as cancelled; 99 is expected by no case, so a
    // skipped reload would show.
    Module1::MelodyInstrumentName.clear();
    Module1::MelodyInstrument = 99;
    f1->Combo1_Click();
    EXPECT_EQ(Module1::MelodyInstrument, c.melody) << (c.stored ? c.stored : "none");
    EXPECT_EQ(take(), triple(0, c.melody)) << (c.stored ? c.stored : "none");
  }
  // Drums accept 128 to 174 and fall back to 128; the melody field holds the expected drum here.
  const Case drumCases[] = {{nullptr, 128}, {"150", 150}, {"174", 174}, {"175", 128}, {"127", 128}, {"x", 128}};
  for (const Case& c : drumCases) {
    if (c.stored) store(QStringLiteral("Intrumentval2"), QString::fromLatin1(c.stored));
    Module1::PercussionInstrumentName.clear();
    Module1::PercussionInstrument = 160;
    f1->Combo5_Click();  // a melodic track is current: only the choice moves
    EXPECT_EQ(Module1::PercussionInstrument, c.melody) << (c.stored ? c.stored : "none");
    EXPECT_EQ(f1->ActiveDrum, c.melody);
    EXPECT_EQ(f1->ActiveInstrument, c.melody);
    EXPECT_EQ(f1->TrackInstrument[0], 24);  // as the last melodic reload left it
  }
  EXPECT_TRUE(take().empty());
}

TEST_F(SetupTest, MelodyChoiceWithAPercussionTrackCurrentTouchesNothing) {
  f1->Label8_Click(11);
  // Drops anything the label click sent, so the last check covers Combo1_Click alone.
  take();
  Module1::MelodyInstrument = 70;
  Module1::MelodyInstrumentName = QStringLiteral("Bassoon");
  const int16_t before = f1->TrackInstrument[11];
  f1->Combo1_Click();
  EXPECT_EQ(f1->ActiveInstrument, 70);
  EXPECT_EQ(f1->TrackInstrument[11], before);
  EXPECT_TRUE(take().empty());
}
