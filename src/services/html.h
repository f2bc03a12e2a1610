#pragma once
// Text-level HTML helpers: character references, small repairs before
// tokenising, attribute look-up in tags and the document's base folder.
//
// All routines work on UTF-16 text, return their result and keep no state.
#include <QChar>
#include <QString>

// Decodes only the four XML references "&lt;", "&gt;", "&amp;" and "&quot;"
// (letters in any case) and the decimal references of those four characters.
// One pass: "&amp;lt;" becomes "&lt;" and no more.
QString DecodeBasicEntities(const QString& Text);

// Decodes the named references of the program's table (case-sensitive names),
// with DecodeNbsp "&nbsp;" as a plain blank, and with DecodeNumeric decimal
// and hexadecimal references of at least code 32 (except the four of
// DecodeBasicEntities). A numeric reference is only decoded when at least
// eight characters of the text follow its "&". 160 gives a blank, codes 130 to
// 159 go through MapCp1252Char, the byte-order mark 65279 is dropped. Codes
// above U+FFFF give their surrogate pair; codes that are no character (lone
// surrogates, above U+10FFFF) give U+FFFD. References not recognised stay.
QString DecodeHtmlEntities(const QString& Text, bool DecodeNbsp, bool DecodeNumeric);

// Looks up the named reference whose "&" stands at the 1-based Position of
// Text. On success Character is the decoded character, Position moves to the
// character after the closing ";" and the result is True; otherwise Position
// and Character are unchanged.
bool DecodeNamedEntity(const QString& Text, int& Position, QChar& Character);

// The Windows-1252 character for the codes 130-140, 145-156 and 159; every
// other code is returned unchanged.
int MapCp1252Char(int Code);

// Mends malformed conditional-comment markers ("<[endif]-->" and the like)
// and closing tags written with blanks after "</".
QString RepairConditionalComments(const QString& Html);

// The value of attribute AttrName in the first tag TagName (in document
// order) that has a non-empty one; TagName "<" means the first tag of any
// name. Names compare ignoring case. A tag is only found when white space
// follows its name. Tabs and line breaks are removed from the value; empty
// when no tag has the attribute.
QString HtmlFindTagAttribute(const QString& TagName, const QString& AttrName, const QString& Html);
QString HtmlGetAttribute(const QString& TagName, const QString& AttrName, const QString& Html);

// The folder URL (with its trailing "/") of the document's BASE HREF, the
// link itself when it names no file; empty when there is none.
QString GetBaseHref(const QString& Html);

// Index of the ">" that ends the tag whose "<" is at index Start (0-based),
// skipping ">" inside quoted attribute values when QuotesCount is set (a
// quote opens a value only after "=", or after white space that follows
// "="); the last index of Text when the tag has no end.
qsizetype FindHtmlTagEnd(const QString& Text, qsizetype Start, bool QuotesCount);

// Length-preserving ASCII case folds, so positions in a folded copy match
// the original text.
QString AsciiLower(const QString& Text);
QString AsciiUpper(const QString& Text);
