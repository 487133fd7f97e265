/*
 * Translates held mouse buttons and modifier keys into view mode codes, with one small class per
 * mouse layout. GetBaseModeCode gives a fixed mode, and GetModeCode tests the MK_ flags and the
 * Alt state in a set order and returns 0 when it picks no mode. GetDescription and GetButtonTexts
 * hold wording only and share no constants with these tests, so a changed mapping has to be edited
 * in each place. CreateNavigationProfiles builds one object per layout and hands the list to its
 * caller.
 */
#include "meshview/view/profiles.h"

#include "meshview/view/mode_codes.h"

namespace meshview {

int32_t MNP_Default::GetBaseModeCode() {
    return kModeZoomRect;
}

// Only Shift is looked at: the buttons in flags and altHeld make no difference here.
int32_t MNP_Default::GetModeCode(uint32_t flags, bool altHeld) {
    return (flags & MK_SHIFT) ? kModeRotateTranslate : 0;
}

std::wstring MNP_Default::GetDescription() {
    return L"MIDDLE Button = Rotate | RIGHT Button = Translate | SHIFT+ LEFT Button = Zoom In/Out "
           L"| "
           L"Ctrl + MIDDLE Button = Pick Rotation Pivot Point";
}

void MNP_Default::GetButtonTexts(std::wstring& rotate, std::wstring& pan, std::wstring& zoom) {
    rotate = L"MIDDLE Button";
    pan = L"RIGHT Button";
    zoom = L"SHIFT + LEFT Button";
}

int32_t MNP_Polyworks::GetBaseModeCode() {
    return kModeRotate;
}

int32_t MNP_Polyworks::GetModeCode(uint32_t flags, bool altHeld) {
    // The || binds tighter than the ?:, so left with Ctrl or with Alt gives 0 and any other left
    // press rotates. Left is tested first, so left and middle held together also rotate.
    if (flags & MK_LBUTTON) return (flags & MK_CONTROL) || altHeld ? 0 : kModeRotate;
    if (flags & MK_MBUTTON) return kModeTranslate;
    if (flags & MK_RBUTTON) return kModeZoom;
    return 0;
}

std::wstring MNP_Polyworks::GetDescription() {
    return L"LEFT Button or Shift + LEFT Button = Rotate | MIDDLE Button = Translate | RIGHT "
           L"Button "
           L"= Zoom In / Out";
}

void MNP_Polyworks::GetButtonTexts(std::wstring& rotate, std::wstring& pan, std::wstring& zoom) {
    rotate = L"LEFT Button or SHIFT + LEFT Button";
    pan = L"MIDDLE Button";
    zoom = L"RIGHT Button";
}

int32_t MNP_SolidWorks::GetBaseModeCode() {
    return kModeZoomRect;
}

int32_t MNP_SolidWorks::GetModeCode(uint32_t flags, bool altHeld) {
    if (!(flags & MK_MBUTTON)) return 0;
    // Ctrl is tested before Shift, so middle with both keys held translates.
    if (flags & MK_CONTROL) return kModeTranslate;
    if (flags & MK_SHIFT) return kModeZoom;
    return 0;
}

std::wstring MNP_SolidWorks::GetDescription() {
    return L"MIDDLE Button = Rotate | Ctrl+ MIDDLE Button = Translate | Shift+ MIDDLE Button = "
           L"Zoom "
           L"In / Out";
}

void MNP_SolidWorks::GetButtonTexts(std::wstring& rotate, std::wstring& pan, std::wstring& zoom) {
    rotate = L"MIDDLE Button";
    pan = L"Ctrl+ MIDDLE Button";
    zoom = L"Shift+ MIDDLE Button";
}

int32_t MNP_Geomagic::GetBaseModeCode() {
    return kModeZoomRect;
}

int32_t MNP_Geomagic::GetModeCode(uint32_t flags, bool altHeld) {
    // Middle wins over right, and only Alt matters with it; right gives a mode only together with
    // Shift.
    if (flags & MK_MBUTTON) return altHeld ? kModeTranslate : kModeRotate;
    if ((flags & MK_RBUTTON) && (flags & MK_SHIFT)) return kModeZoom;
    return 0;
}

std::wstring MNP_Geomagic::GetDescription() {
    return L"MIDDLE Button = Rotate | Alt + MIDDLE Button = Translate | Shift+ RIGHT Button = Zoom "
           L"In / Out";
}

void MNP_Geomagic::GetButtonTexts(std::wstring& rotate, std::wstring& pan, std::wstring& zoom) {
    rotate = L"MIDDLE Button";
    pan = L"Alt + MIDDLE Button";
    zoom = L"Shift+ RIGHT Button";
}

int32_t MNP_GomInspect::GetBaseModeCode() {
    return kModeRotate;
}

int32_t MNP_GomInspect::GetModeCode(uint32_t flags, bool altHeld) {
    if (flags & MK_LBUTTON) return kModeRotate;
    // Shift changes only the middle button; the left test above has already returned rotate with
    // or without it.
    if (flags & MK_MBUTTON) return (flags & MK_SHIFT) ? kModeZoom : kModeTranslate;
    return 0;
}

std::wstring MNP_GomInspect::GetDescription() {
    return L"LEFT Button = Rotate | MIDDLE Button = Translate | Shift + MIDDLE Button = Zoom In / "
           L"Out";
}

void MNP_GomInspect::GetButtonTexts(std::wstring& rotate, std::wstring& pan, std::wstring& zoom) {
    rotate = L"LEFT Button";
    pan = L"MIDDLE Button";
    zoom = L"Shift + MIDDLE Button";
}

int32_t MNP_Rhinoceros::GetBaseModeCode() {
    return kModeZoomRect;
}

int32_t MNP_Rhinoceros::GetModeCode(uint32_t flags, bool altHeld) {
    if (!(flags & MK_RBUTTON)) return 0;
    // The order settles the case of both keys: Shift+Ctrl+right translates. Right alone falls
    // through to rotate.
    if (flags & MK_SHIFT) return kModeTranslate;
    if (flags & MK_CONTROL) return kModeZoom;
    return kModeRotate;
}

std::wstring MNP_Rhinoceros::GetDescription() {
    return L"RIGHT Button = Rotate | Shift + RIGHT Button = Translate | Control + RIGHT Button = "
           L"Zoom In / Out";
}

void MNP_Rhinoceros::GetButtonTexts(std::wstring& rotate, std::wstring& pan, std::wstring& zoom) {
    rotate = L"RIGHT Button";
    pan = L"Shift + RIGHT Button";
    zoom = L"Control + RIGHT Button";
}

// Every call builds new objects, and the returned vector owns them, so callers do not share
// profiles. The order of the push_back calls is the order of the list.
std::vector<std::unique_ptr<CMouseNavigationProfile>> CreateNavigationProfiles() {
    std::vector<std::unique_ptr<CMouseNavigationProfile>> profiles;
    profiles.push_back(std::make_unique<MNP_Default>());
    profiles.push_back(std::make_unique<MNP_Polyworks>());
    profiles.push_back(std::make_unique<MNP_Geomagic>());
    profiles.push_back(std::make_unique<MNP_SolidWorks>());
    profiles.push_back(std::make_unique<MNP_GomInspect>());
    profiles.push_back(std::make_unique<MNP_Rhinoceros>());
    profiles.push_back(std::make_unique<MNP_GoogleSketchUp>());
    return profiles;
}

}  // namespace meshview
