#pragma once
// Frame services of the skinned windows. A window takes part by naming its pieces:
// "Winedge(0)".."Winedge(7)" (edge images), "Resizer(0)".."Resizer(7)" (grips),
// "imgTitleMaxRestore", "imgTitleMaximize", "imgTitleRestore" (the maximize button and its two
// pictures). Positions are pixels; the window's twips are pixels x 15.
#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace platform {
class ImageBox;
}

namespace Modwindow {

// 1 when the last frame layout was asked to show the grips.
inline int16_t GripsShown = 0;

inline constexpr int MinimumWidth = 57;
inline constexpr int MinimumHeight = 90;

// Corner rounding of a window: 35 for the opener, 25 for the main and the keyboard windows,
// 8 for the others.
int CornerRadius(const QWidget* window);

void SetTopmost(QWidget* window, int16_t onTop);  // onTop exactly -1: always on top
void DragForm(QWidget* window);                    // a system move, not when maximized
void SetRoundRegion(QWidget* window);
void SkinToolWindow(QWidget* window, int16_t showGrips);
void LayoutEdges3D(QWidget* window, int16_t showGrips);
void LayoutEdgesXP(QWidget* window, int16_t showGrips);
// Applies a whole grip drag at once: the grip's edge or corner follows the cursor travel,
// then the minimum size holds and the frame is laid out again with the grips shown.
void ResizeByGrip(QWidget* window, QPoint startPoint, QPoint endPoint, int16_t grip);
void ToggleMaximize(QWidget* window);
// The eight grips "Resizer(0..7)" of a tool window, hidden, without pictures or handlers: only
// the skin places them.
std::array<platform::ImageBox*, 8> CreateToolWindowGrips(QWidget* window);

// The eight edge images "Winedge(0..7)" (3-D pictures, the move cursor but on `plainEdge`) and
// the eight hidden grips "Resizer(0..7)" with their resize cursors, of a window that resizes by
// grips, handing presses and releases to the window's handlers (index, button, shift, x, y).
// `tips` gives the edges "Move" and the grips "Resize".
using PieceHandler = std::function<void(int16_t, int, int, float, float)>;
void CreateEdgesAndGrips(QWidget* window, std::array<platform::ImageBox*, 8>& edges,
                         std::array<platform::ImageBox*, 8>& grips, const PieceHandler& edgeDown,
                         const PieceHandler& gripDown, const PieceHandler& gripUp, bool tips, int plainEdge = -1);

// The geometry a grip drag gives a window of geometry g (pixels): nullopt when the move would
// leave a negative width or height (the move is refused; the minimum still applies to g).
std::optional<QRect> GripMove(const QRect& g, QPoint startPoint, QPoint endPoint, int grip);
QRect WithMinimumSize(const QRect& g);

// True when the frame style is "XP style" (setting "XPInterface", default True).
bool XPInterface();

// A named piece of a skinned window, or nullptr.
QWidget* Piece(const QWidget* window, const char* name, int index = -1);

}  // namespace Modwindow
