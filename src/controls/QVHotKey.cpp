/*
 * Translates between shortcut codes, a virtual key in the low byte plus Shift, Ctrl and Alt flags,
 * and Qt key combinations, and holds one such key through X11KeyGrab. SetEnabled, SetKey and
 * Loaded all end in RegisterKey or UnregisterKey, where FRegistered tells whether the grab is
 * held. When the grab reports its key, OnHotKey is emitted with the object itself.
 */
#include "QVHotKey.h"

#include "x11keygrab.h"

namespace {

// Pairs a virtual-key code with a Qt key. The keypad flag separates keys that share a Qt key:
// Key_Minus is 0x6D on the keypad and 0xBD elsewhere.
struct VirtualKeyEntry
{
    quint8 virtualKey;
    int key;
    bool keypad;
};

// Windows virtual-key codes with a Qt key of their own. Letters, digits and
// F-keys are ranges and handled in code.
constexpr VirtualKeyEntry VirtualKeys[] = {
    {0x08, Qt::Key_Backspace, false},    {0x09, Qt::Key_Tab, false},
    {0x0D, Qt::Key_Return, false},       {0x13, Qt::Key_Pause, false},
    {0x1B, Qt::Key_Escape, false},       {0x20, Qt::Key_Space, false},
    {0x21, Qt::Key_PageUp, false},       {0x22, Qt::Key_PageDown, false},
    {0x23, Qt::Key_End, false},          {0x24, Qt::Key_Home, false},
    {0x25, Qt::Key_Left, false},         {0x26, Qt::Key_Up, false},
    {0x27, Qt::Key_Right, false},        {0x28, Qt::Key_Down, false},
    {0x2C, Qt::Key_Print, false},        {0x2D, Qt::Key_Insert, false},
    {0x2E, Qt::Key_Delete, false},       {0x5D, Qt::Key_Menu, false},
    {0x6A, Qt::Key_Asterisk, true},      {0x6B, Qt::Key_Plus, true},
    {0x6C, Qt::Key_Comma, true},         {0x6D, Qt::Key_Minus, true},
    {0x6E, Qt::Key_Period, true},        {0x6F, Qt::Key_Slash, true},
    {0xBA, Qt::Key_Semicolon, false},    {0xBB, Qt::Key_Equal, false},
    {0xBC, Qt::Key_Comma, false},        {0xBD, Qt::Key_Minus, false},
    {0xBE, Qt::Key_Period, false},       {0xBF, Qt::Key_Slash, false},
    {0xC0, Qt::Key_QuoteLeft, false},    {0xDB, Qt::Key_BracketLeft, false},
    {0xDC, Qt::Key_Backslash, false},    {0xDD, Qt::Key_BracketRight, false},
    {0xDE, Qt::Key_Apostrophe, false},
};

// Keys that Qt reports for a key of the table above when Shift is held (on a
// US layout) or that share a key with one: they map to that key's code, and
// come back as the table's key.
constexpr VirtualKeyEntry ShiftedKeys[] = {
    {0x09, Qt::Key_Backtab, false},   {0x0D, Qt::Key_Enter, false},
    {0x31, Qt::Key_Exclam, false},    {0x32, Qt::Key_At, false},
    {0x33, Qt::Key_NumberSign, false}, {0x34, Qt::Key_Dollar, false},
    {0x35, Qt::Key_Percent, false},   {0x36, Qt::Key_AsciiCircum, false},
    {0x37, Qt::Key_Ampersand, false}, {0x38, Qt::Key_Asterisk, false},
    {0x39, Qt::Key_ParenLeft, false}, {0x30, Qt::Key_ParenRight, false},
    {0xBA, Qt::Key_Colon, false},     {0xBB, Qt::Key_Plus, false},
    {0xBC, Qt::Key_Less, false},      {0xBD, Qt::Key_Underscore, false},
    {0xBE, Qt::Key_Greater, false},   {0xBF, Qt::Key_Question, false},
    {0xC0, Qt::Key_AsciiTilde, false}, {0xDB, Qt::Key_BraceLeft, false},
    {0xDC, Qt::Key_Bar, false},       {0xDD, Qt::Key_BraceRight, false},
    {0xDE, Qt::Key_QuoteDbl, false},
};

// First codes of two unbroken ranges: keypad digits run from 0x60 to 0x69, F1 to F24 from 0x70 to
// 0x87.
constexpr quint8 VirtualKeyNumpad0 = 0x60;
constexpr quint8 VirtualKeyF1 = 0x70;
constexpr int FunctionKeyCount = 24;

// The virtual-key code of a key without modifiers; 0 when not known.
quint8 virtualKeyOf(int key, bool keypad)
{
    if (keypad) {
        // Keypad digits have codes of their own: 5 gives 0x65 here, but 0x35 on the main row.
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return static_cast<quint8>(VirtualKeyNumpad0 + (key - Qt::Key_0));
        for (const VirtualKeyEntry& entry : VirtualKeys)
            if (entry.keypad && entry.key == key)
                return entry.virtualKey;
        // Keys of the keypad that double as navigation or Enter keys.
        return virtualKeyOf(key, false);
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<quint8>(key); // the codes are the ASCII capitals and digits
    if (key >= Qt::Key_F1 && key < Qt::Key_F1 + FunctionKeyCount)
        return static_cast<quint8>(VirtualKeyF1 + (key - Qt::Key_F1));
    // Keypad rows are passed over, or a plain comma would be found as 0x6C before its own 0xBC.
    for (const VirtualKeyEntry& entry : VirtualKeys)
        if (!entry.keypad && entry.key == key)
            return entry.virtualKey;
    // Shift+1 may arrive as Key_Exclam; it gives 0x31, the code of 1, and the Shift flag is added
    // by the caller.
    for (const VirtualKeyEntry& entry : ShiftedKeys)
        if (entry.key == key)
            return entry.virtualKey;
    // No table row uses code 0, so callers can take it as unknown.
    return 0;
}

} // namespace

// Builds the Qt combination for a shortcut code, or the empty combination when the code has no Qt
// key. Ctrl with 0x43 becomes Ctrl+C, and 0x65 becomes Key_5 with the keypad modifier. ShiftedKeys
// is not searched, so 0xBB comes back as Key_Equal even if it was made from Key_Plus.
QKeyCombination ShortCutToKeyCombination(TShortCut shortCut)
{
    const TShortCut modifierBits = scShift | scCtrl | scAlt;
    const QKeyCombination none = QKeyCombination::fromCombined(0);
    // A bit in the high byte other than the three flags refuses the whole code instead of being
    // dropped.
    if (shortCut & ~modifierBits & 0xFF00)
        return none;
    const quint8 virtualKey = static_cast<quint8>(shortCut & 0xFF);
    int key = 0;
    bool keypad = false;
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        key = virtualKey;
    else if (virtualKey >= VirtualKeyNumpad0 && virtualKey <= VirtualKeyNumpad0 + 9) {
        key = Qt::Key_0 + (virtualKey - VirtualKeyNumpad0);
        keypad = true;
    } else if (virtualKey >= VirtualKeyF1 && virtualKey < VirtualKeyF1 + FunctionKeyCount)
        key = Qt::Key_F1 + (virtualKey - VirtualKeyF1);
    else
        for (const VirtualKeyEntry& entry : VirtualKeys)
            if (entry.virtualKey == virtualKey) {
                key = entry.key;
                keypad = entry.keypad;
                break;
            }
    if (key == 0)
        return none;

    Qt::KeyboardModifiers modifiers;
    if (shortCut & scShift)
        modifiers |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        modifiers |= Qt::ControlModifier;
    if (shortCut & scAlt)
        modifiers |= Qt::AltModifier;
    // The keypad has no flag in a shortcut code, as the virtual key implies it. Carrying it as a
    // modifier lets KeyCombinationToShortCut find the same code again: 0x6D stays 0x6D and does
    // not turn into 0xBD.
    if (keypad)
        modifiers |= Qt::KeypadModifier;
    return QKeyCombination(modifiers, static_cast<Qt::Key>(key));
}

// The way back from ShortCutToKeyCombination; 0 means that no shortcut code can stand for the
// combination.
TShortCut KeyCombinationToShortCut(QKeyCombination key)
{
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    constexpr Qt::KeyboardModifiers known =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier;
    // A further modifier such as Meta makes the result 0, since leaving it out would name a
    // different shortcut.
    if (modifiers & ~known)
        return 0;
    const quint8 virtualKey = virtualKeyOf(key.key(), modifiers & Qt::KeypadModifier);
    if (virtualKey == 0)
        return 0;
    TShortCut shortCut = virtualKey;
    if (modifiers & Qt::ShiftModifier)
        shortCut |= scShift;
    if (modifiers & Qt::ControlModifier)
        shortCut |= scCtrl;
    if (modifiers & Qt::AltModifier)
        shortCut |= scAlt;
    return shortCut;
}

TQVHotKey::TQVHotKey(QObject* owner)
    : QObject(owner)
    , FGrab(new X11KeyGrab(this))
{
    connect(FGrab, &X11KeyGrab::activated, this, [this] { emit OnHotKey(this); });
}

TQVHotKey::~TQVHotKey()
{
    // Children are deleted after this body, so FGrab still exists here.
    UnregisterKey();
}

void TQVHotKey::SetEnabled(bool value)
{
    // An unchanged value is not skipped: setting true again retries a key that was refused, while
    // a held one makes RegisterKey return at once.
    FEnabled = value;
    if (value)
        RegisterKey();
    else
        UnregisterKey();
}

void TQVHotKey::SetKey(TShortCut value)
{
    if (value == FKey)
        return;
    FKey = value;
    // The old grab has to go first, because RegisterKey does nothing while FRegistered is set.
    UnregisterKey();
    if (FEnabled)
        RegisterKey();
}

void TQVHotKey::Loaded()
{
    if (FEnabled)
        RegisterKey();
}

void TQVHotKey::RegisterKey()
{
    if (FKey == 0 || FRegistered)
        return;
    // A code without a Qt key comes back as key 0, and then no grab is tried.
    const QKeyCombination key = ShortCutToKeyCombination(FKey);
    // A combination the system refuses stays unregistered, silently; the
    // next Enabled, Key or Loaded tries again.
    FRegistered = key.key() != 0 && FGrab->grab(key);
}

void TQVHotKey::UnregisterKey()
{
    // Makes repeated calls harmless, so release() runs only for a grab that succeeded.
    if (!FRegistered)
        return;
    FGrab->release();
    FRegistered = false;
}
