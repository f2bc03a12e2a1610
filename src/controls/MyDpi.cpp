/*
 * Scales lengths to the main window's DPI: 10 at 144 gives 15.
 */
#include "MyDpi.h"

#include "mytool_forms.h"

int ScaleByMainFormDpi(int Value)
{
    const int dpi = MainFormDpi();
    if (dpi <= 0)
        return Value;
    return int(qint64(Value) * dpi / 96);
}
