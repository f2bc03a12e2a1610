#pragma once
// TQVHotKey: one system-wide key combination that raises OnHotKey even while
// another program has the focus. On an X11 session the key is grabbed on the
// root window; elsewhere (Wayland, offscreen) it never registers, and
// Registered() says so.
//
// Keys are stored as the 16-bit shortcut value of the settings ("HotKey"):
// the low byte a Windows virtual-key code, plus scShift, scCtrl and scAlt.
#include <QKeyCombination>
#include <QObject>

class X11KeyGrab;

using TShortCut = quint16;

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// The Qt key of a shortcut value (Qt::KeypadModifier for the numeric keypad);
// an empty combination (key 0) for 0 or a value whose key is not known.
QKeyCombination ShortCutToKeyCombination(TShortCut shortCut);
// The shortcut value of a Qt key; 0 when the key is not known or the
// combination holds a modifier other than Shift, Control, Alt and Keypad.
// Both conversions are exact inverses for every known key.
TShortCut KeyCombinationToShortCut(QKeyCombination key);

class TQVHotKey : public QObject
{
    Q_OBJECT
public:
    explicit TQVHotKey(QObject* owner = nullptr);
    ~TQVHotKey() override;

    // Registered while true and Key is not 0 (default true).
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);

    // The combination; 0 = none. Setting another value registers it anew.
    TShortCut Key() const { return FKey; }
    void SetKey(TShortCut value);

    // True while the system holds the combination for this component.
    bool Registered() const { return FRegistered; }

    // Called once the owner has set the properties: registers when enabled.
    void Loaded();

signals:
    void OnHotKey(TQVHotKey* Sender);

private:
    void RegisterKey();
    void UnregisterKey();

    bool FEnabled = true;
    bool FRegistered = false;
    TShortCut FKey = 0;
    X11KeyGrab* FGrab = nullptr;
};
