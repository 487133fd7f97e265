/*
 * Turns a cursor id into a QCursor. Negative ids name a system cursor; other ids are looked up in
 * a table of pictures and hot spots. The result is kept in a map, so a picture is loaded from the
 * Qt resources once.
 */
#include "meshview/view/cursors.h"

#include <QPixmap>

#include <map>

namespace meshview {

namespace {

struct stProgramCursor {
    int32_t id;
    int hotX, hotY;
};

// The pictures are 32 x 32 under :/meshview/cursors, named by number.
constexpr stProgramCursor kProgramCursors[] = {
    {17001, 15, 15},  // rotate
    {17002, 15, 15},  // translate
    {17003, 12, 12},  // zoom: the middle of the lens
    {17004, 9, 1},    // hand: the tip of the finger
    {17008, 15, 15},  // zoom rectangle
    {17032, 1, 1},    // idle: the tip of the arrow
};

const stProgramCursor* FindProgramCursor(int32_t id) {
    for (const stProgramCursor& cursor : kProgramCursors)
        if (cursor.id == id) return &cursor;
    return nullptr;
}

}  // namespace

Qt::CursorShape SystemCursorShape(uint32_t number) {
    switch (number) {
        case 32513:
            return Qt::IBeamCursor;
        case 32514:
            return Qt::WaitCursor;
        case 32515:
            return Qt::CrossCursor;
        case 32516:
            return Qt::UpArrowCursor;
        case 32642:
            return Qt::SizeFDiagCursor;
        case 32643:
            return Qt::SizeBDiagCursor;
        case 32644:
            return Qt::SizeHorCursor;
        case 32645:
            return Qt::SizeVerCursor;
        case 32646:
            return Qt::SizeAllCursor;
        case 32648:
            return Qt::ForbiddenCursor;
        case 32649:
            return Qt::PointingHandCursor;
        case 32650:
            return Qt::BusyCursor;
        case 32651:
            return Qt::WhatsThisCursor;
        default:
            return Qt::ArrowCursor;
    }
}

bool HasProgramCursor(int32_t id) {
    return FindProgramCursor(id) != nullptr;
}

QCursor ViewCursor(int32_t id) {
    // The low 16 bits hold the system number: 0x80007F01 as a signed id is negative and gives
    // 0x7F01 = 32513, the I-beam.
    if (id < 0) return QCursor(SystemCursorShape(uint32_t(id) & 0xFFFFu));
    static std::map<int32_t, QCursor> loaded;
    if (auto known = loaded.find(id); known != loaded.end()) return known->second;
    // The fallback when the table has no entry or the picture fails to load. An id of 32514 still
    // gives the wait cursor here, while 17001 without its picture gives the arrow.
    QCursor cursor(SystemCursorShape(uint32_t(id)));
    if (const stProgramCursor* entry = FindProgramCursor(id)) {
        const QPixmap picture(QStringLiteral(":/meshview/cursors/%1.xpm").arg(id));
        if (!picture.isNull()) cursor = QCursor(picture, entry->hotX, entry->hotY);
    }
    // A fallback is stored too, so a picture that failed to load is not tried again.
    loaded.emplace(id, cursor);
    return cursor;
}

}  // namespace meshview
