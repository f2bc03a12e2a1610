#pragma once
// The DPI rule of toolbars and menus: they follow the main window's DPI.

// Value × the main window's logical DPI / 96, integer division truncated
// toward zero; Value unchanged while there is no main window
// (SetMainFormWidget, mytool_forms.h).
int ScaleByMainFormDpi(int Value);
