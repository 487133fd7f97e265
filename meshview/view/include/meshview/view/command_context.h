#pragma once
// The view's command interface for overlay controls and callbacks: locking and forcing redraws,
// the view window, and the objects of the scene.

#include <QWidget>

#include "meshview/model/base.h"
#include "meshview/model/scene.h"

namespace meshview {

inline constexpr stGUID IID_ICommandContext =
    stGUID::Parse("{C24FA931-BC17-4392-9549-71F71517E3BF}");
// The view itself (the buttons answer the same identifier with themselves).
inline constexpr stGUID IID_C3DView = stGUID::Parse("{2BEDBB79-A05C-49B6-B2A0-3E1F127A89B1}");

class ICommandContext : public virtual IBase {
public:
    // Nesting count of redraw locks; drawing is refused while it is not 0.
    virtual void LockRedraw() = 0;
    // The new count (0 when it was 0).
    virtual uint32_t UnlockRedraw() = 0;
    // Lowers the cached frame level and repaints the whole window at once (nothing while locked
    // or without a window or renderer).
    virtual void Redraw(int level) = 0;
    virtual QWidget* GetWindowHandle() = 0;
    // New iterators, owned by the caller; none without a scene.
    virtual cSceneObjectIterator* GetObjectIterator() = 0;
    // No object is ever the selection here: none.
    virtual ISceneObject* GetSelectionObject() = 0;
    virtual int GetSelectionCount() = 0;
    virtual cSceneObjectIterator* GetSecondIterator() = 0;
    virtual bool AddObject(ISceneObject* object) = 0;
    virtual bool RemoveObject(ISceneObject* object) = 0;
    // The object with that instance identifier, or none.
    virtual ISceneObject* FindObject(const stGUID& instanceId) = 0;
};

}  // namespace meshview
