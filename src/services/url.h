#pragma once
// url: small routines for links. All text is UTF-16; nothing here has side
// effects.
#include <QString>

// Decodes %XX escapes: each "%" and the (up to) two characters after it
// become the one character whose code is their hex value (0..255; UTF-8
// sequences are not combined). A "%" without hex digits after it gives the
// character with code 0; the two characters after it are skipped anyway.
QString UrlDecode(const QString& s);
// Removes an anchor "#name" when the name holds none of "/", "\", "!" and
// the link holds none of "?", "&", ";", "=".
QString RemoveUrlAnchor(const QString& url);
// Removes everything from the first "?" on.
QString RemoveUrlQuery(const QString& url);
