#pragma once
// The mouse navigation profiles: which button and key combination starts which interactive mode,
// and which mode rests while no button is pressed, after the conventions of seven 3D products.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace meshview {

class CMouseNavigationProfile {
public:
    explicit CMouseNavigationProfile(std::wstring name) : name_(std::move(name)) {}
    virtual ~CMouseNavigationProfile() = default;

    // The resting mode: active while no button is pressed.
    virtual int32_t GetBaseModeCode() = 0;
    // The mode a button press switches to (0: no switch), from the MK_ flags of the press and
    // whether Alt is held at that moment (the flags do not carry it).
    virtual int32_t GetModeCode(uint32_t flags, bool altHeld) = 0;
    // One line for the status bar.
    virtual std::wstring GetDescription() = 0;
    virtual void GetButtonTexts(std::wstring& rotate, std::wstring& pan, std::wstring& zoom) = 0;

    const std::wstring& GetName() const { return name_; }

private:
    std::wstring name_;
};

class MNP_Default : public CMouseNavigationProfile {
public:
    MNP_Default() : CMouseNavigationProfile(L"Default") {}
    int32_t GetBaseModeCode() override;
    int32_t GetModeCode(uint32_t flags, bool altHeld) override;
    std::wstring GetDescription() override;
    void GetButtonTexts(std::wstring& rotate, std::wstring& pan, std::wstring& zoom) override;
};

class MNP_Polyworks : public CMouseNavigationProfile {
public:
    MNP_Polyworks() : CMouseNavigationProfile(L"Polyworks") {}
    int32_t GetBaseModeCode() override;
    int32_t GetModeCode(uint32_t flags, bool altHeld) override;
    std::wstring GetDescription() override;
    void GetButtonTexts(std::wstring& rotate, std::wstring& pan, std::wstring& zoom) override;
};

class MNP_SolidWorks : public CMouseNavigationProfile {
public:
    MNP_SolidWorks() : CMouseNavigationProfile(L"SolidWorks") {}
    int32_t GetBaseModeCode() override;
    int32_t GetModeCode(uint32_t flags, bool altHeld) override;
    std::wstring GetDescription() override;
    void GetButtonTexts(std::wstring& rotate, std::wstring& pan, std::wstring& zoom) override;
};

class MNP_Geomagic : public CMouseNavigationProfile {
public:
    MNP_Geomagic() : CMouseNavigationProfile(L"Geomagic") {}
    int32_t GetBaseModeCode() override;
    int32_t GetModeCode(uint32_t flags, bool altHeld) override;
    std::wstring GetDescription() override;
    void GetButtonTexts(std::wstring& rotate, std::wstring& pan, std::wstring& zoom) override;

protected:
    explicit MNP_Geomagic(std::wstring name) : CMouseNavigationProfile(std::move(name)) {}
};

// The same convention as Geomagic under its own name.
class MNP_GoogleSketchUp : public MNP_Geomagic {
public:
    MNP_GoogleSketchUp() : MNP_Geomagic(L"Google SketchUp") {}
};

class MNP_GomInspect : public CMouseNavigationProfile {
public:
    MNP_GomInspect() : CMouseNavigationProfile(L"Gom Inspect") {}
    int32_t GetBaseModeCode() override;
    int32_t GetModeCode(uint32_t flags, bool altHeld) override;
    std::wstring GetDescription() override;
    void GetButtonTexts(std::wstring& rotate, std::wstring& pan, std::wstring& zoom) override;
};

class MNP_Rhinoceros : public CMouseNavigationProfile {
public:
    MNP_Rhinoceros() : CMouseNavigationProfile(L"Rhinoceros") {}
    int32_t GetBaseModeCode() override;
    int32_t GetModeCode(uint32_t flags, bool altHeld) override;
    std::wstring GetDescription() override;
    void GetButtonTexts(std::wstring& rotate, std::wstring& pan, std::wstring& zoom) override;
};

// The seven profiles in the order the view keeps them (and the settings dialog shows them):
// Default, Polyworks, Geomagic, SolidWorks, Gom Inspect, Rhinoceros, Google SketchUp.
std::vector<std::unique_ptr<CMouseNavigationProfile>> CreateNavigationProfiles();

}  // namespace meshview
