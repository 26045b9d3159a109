#pragma once
// Helpers shared by the mouse handlers of the music tablet and the percussion tableau.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/Controls.h"

class QCursor;

namespace tabletmouse {

// nearest(v) \ size: v rounded to the nearest integer (halves to even), divided truncating
// toward zero. Coordinates far outside the box give columns that lie outside the score.
int16_t cellOf(float v, int size);
// (v truncated) \ size.
int16_t truncatedCellOf(float v, int size);
// A score column kept inside 0..MaxColumn.
int16_t scoreColumn(int c);
// Note cell of track t at column c; a rest outside the score.
int16_t cell(int t, int c);
// Presses the setup toolbar's channel button t and marks it as the active channel.
void selectChannelButton(int t);
void markActiveChannel(int t);
// The audition velocity of track t: the stored velocity of the pressed column, 127 when none.
void auditionVelocity(int t, int viewColumn, int viewStart);
// The note head whose cell has its top left at (x, y), filled by the box's fill settings.
void drawHead(platform::PictureBox* box, int x, int y);
const QCursor& drawingPointer();
int32_t buttonFace(const QWidget* w);
// Copies a w x h block between two RGB32 images, clipped to both.
void copyPixels(const QImage& src, int sx, int sy, QImage& dst, int dx, int dy, int w, int h);
// Runs in / out when the box gains / loses the keyboard focus; a click gives it the focus.
void watchFocus(QWidget* box, std::function<void()> in, std::function<void()> out);

}  // namespace tabletmouse
