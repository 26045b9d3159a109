#pragma once
// The keyboard composer's arithmetic: the hidden lists as plain text lists, the play list built
// from a capture, its conversion into one track of score cells and the score file written from
// them. Pure functions; the window feeds them its lists and factors.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace KeyComposer {

// Text values as the composer reads and writes them.
double value(const QString& t);  // the number a text begins with; 0 when none
double nearest(double x);        // halves to the even neighbour
double floorOf(double x);
QString text(double x);  // shortest decimal text: "1048", "-1", "0"

// A hidden list's entries: reading at or past the end (or below 0) gives the empty text;
// writing or removing outside the list does nothing.
QString entry(const QStringList& list, int index);
void setEntry(QStringList& list, int index, const QString& t);
void removeEntry(QStringList& list, int index);

// One capture tick's run counter: one more while the held character is the reference one
// (stopping at 32767), 0 on any other character.
int16_t nextRunCounter(int16_t counter, const QString& heldChar, const QString& referenceChar);

// The play list of a capture (run counters, samples): one entry per tick from the second on, a
// row or "-1" for rest; the tail of each run of 5 or more ticks becomes rest by the factor
// (13 keeps every run whole).
QStringList buildPlayList(const QStringList& counters, const QStringList& samples, double factor);

// The note list of track 0 from a play list: note starts, held cells and rests, with long runs
// cut by the compression factor; cells that hold no key's row become rests.
QStringList convertPlayList(const QStringList& play, double compression);
// Every second rest from a point into each rest run goes (the first thinning of a conversion).
void thinRestRuns(QStringList& notes);
// The second thinning, scaled by the compression factor, then every note and held cell moved
// down by the transposition (rows are 127 - MIDI note).
void reduceRestsAndTranspose(QStringList& notes, double compression, int noteOffset);
// The whole conversion of a capture: play list, note list, both thinnings and the transposition.
QStringList convertCapture(const QStringList& counters, const QStringList& samples, double compression,
                           int noteOffset, QStringList* playList = nullptr);

// The 108 lines of the score file (each ended by CR LF): track 0's notes and instruments, twelve
// empty tracks, the tempo line " 200 ", the track instruments, and the chord, velocity and four
// controller sections.
QByteArray scoreFileText(const QStringList& notes, int instrument, int tempo);

}  // namespace KeyComposer
