#pragma once
// The frame's artwork, drawn at run time so every window shares one look: the edge pieces of
// both frame styles, the title-bar buttons and backgrounds, the toolbar strip and the opener's
// pictures.
#include <QImage>
#include <QSize>

namespace Skin {

// Edge piece i (0 top-left, 1 top, 2 top-right, 3 left, 4 bottom-left, 5 bottom, 6 bottom-right,
// 7 right) of the "3D stylized" frame at its design size.
QImage Edge3D(int i);
QSize Edge3DSize(int i);
// The same piece of the "XP style" frame, 20 x 32 pixels, stretched by the layout.
QImage EdgeXP(int i);

enum class TitleButton { Help, Minimize, Maximize, Restore, Close };
QImage TitleButtonPicture(TitleButton b);  // 13 x 13
QImage ToolWindowCloseGlyph();             // 13 x 13, the tool windows' close image
QImage TitleBackground(QSize size);        // the teal strip behind the title text and buttons

QImage OpenerBackground(QSize size);
QImage OpenerPicture(QSize size);  // the large picture: a keyboard under a staff with notes
QImage OpenerIcon(QSize size);     // the small picture: a note in a disc

// The main toolbar's flat icons by button index (1..15), 20 x 20; a null image for others.
QImage ToolbarIcon(int index);
// Button 4's picture for a right-click mode: 0 erase, 1 menu, 2 polynote.
QImage RightClickModeIcon(int mode);
// The support dialog's pieces: its background, the link button released or pressed, and the
// small mark beside each feature caption.
QImage SupportBackground(QSize size);
QImage SupportButton(QSize size, bool pressed);
QImage SupportMark(QSize size);

}  // namespace Skin
