#pragma once
// Cursor numbers turned into Qt cursors. A positive number names a cursor of the program (its
// picture among the view's resources), falling back to the system cursor of that number; a
// negative number (the top bit set) names a system cursor by its low 16 bits.

#include <QCursor>
#include <cstdint>

namespace meshview {

// The system cursor numbers (32512 the arrow, 32649 the hand, ...) as Qt shapes; the arrow for
// any other number.
Qt::CursorShape SystemCursorShape(uint32_t number);

QCursor ViewCursor(int32_t id);

// Whether the program has a picture for the cursor number.
bool HasProgramCursor(int32_t id);

}  // namespace meshview
