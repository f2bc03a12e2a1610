#pragma once
// The encrypted rich-text note file (".rvfenc") and the conversions of a note
// between its plain and its encrypted form. No widgets: the open-note object
// and the main window's commands call these routines; tests call them directly.
//
// File layout, 8-bit bytes, four text lines each ended by CR LF, then the body:
//
//     *** QV-Quorvane encrypted file ***      marker, its 34 bytes recognise the file
//     version=2                               format version
//     checksum=<decimal>                      StrChecksum of the plain document bytes
//     checksum2=<decimal>                     StrChecksum of the body (from version 2)
//     <body>                                  binary, to the end of the file
//
// body = EncryptText(XorHexEncode(plain, hex key), UTF-8 bytes of the password).
// The hex key is NumberToCheckText(password length in UTF-16 code units +
// CheckTextConstant). The plain bytes are the ".rvf" form of the document
// (qvrichtext::WriteRvf); files of older tools may hold RTF ("{\rtf").
// The password itself is never stored.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "qvrichtext.h"

// The first line of every encrypted note, without its CR LF (34 bytes).
inline constexpr char EncryptedNoteMarker[] = "*** QV-Quorvane encrypted file ***";
inline constexpr int EncryptedNoteMarkerLength = 34;
// The version the writer puts into line 2.
inline constexpr int EncryptedNoteVersion = 2;
inline constexpr char EncryptedNoteExtension[] = ".rvfenc";
inline constexpr char PlainNoteExtension[] = ".rvf";

// True when the bytes begin with the marker line's 34 bytes.
bool IsEncryptedNoteData(const QByteArray& bytes);
// True when the file name ends with ".rvfenc" (any letter case).
bool IsEncryptedNoteFileName(const QString& fileName);

// ---------------------------------------------------------------------------
// The hex-and-XOR layer under the cipher
// ---------------------------------------------------------------------------

// Every byte of data XOR the key byte at the same position taken cyclically
// (the byte itself for an empty key), as two lower-case hex digits.
QByteArray XorHexEncode(const QByteArray& data, const QByteArray& key);
// The reverse: each pair of characters (a last single one is ignored) read as
// a hex number, 32 when it is none, XOR the key byte of its pair number taken
// cyclically, appended as one byte.
QByteArray XorHexDecode(const QByteArray& data, const QByteArray& key);
// The XOR key of a password (see above); at least 7 characters.
QByteArray EncryptedNoteHexKey(const QString& password);

// ---------------------------------------------------------------------------
// Writer and reader of the file bytes
// ---------------------------------------------------------------------------

// The complete file for the plain document bytes; empty for an empty
// password, when the cipher fails or the memory does not suffice.
QByteArray BuildEncryptedNote(const QByteArray& plain, const QString& password);

// The header of a file split off line by line: a line ends at the first CR
// or LF, and exactly that one line end (CR LF counts as one) goes with it,
// so a body that starts with CR or LF stays whole. The first line is not
// checked.
struct TEncryptedNoteParts
{
    int Version = 0;              // all digits of line 2; 0 without any
    bool HasChecksumLine = false; // line 3 begins with "checksum="
    QByteArray PlainChecksum;     // the rest of line 3
    QByteArray BodyChecksum;      // line 4 without its first 10 characters (version 2 and later)
    bool HasBodyChecksumLine = false; // line 4 begins with "checksum2=", or with that name with
                                      // one byte changed and digits behind it (version 2 and later)
    QByteArray Body;              // everything after the header, byte for byte
};
TEncryptedNoteParts SplitEncryptedNote(const QByteArray& fileBytes);

enum class TEncryptedNoteStatus {
    Ok,
    BadHeader,     // line 3 does not begin with "checksum=" (an empty file, one cut off in its header)
    DamagedBody,   // the body's checksum line is missing, the body has a size no cipher
                   // frame has (cut off, bytes added), or the password decrypts the
                   // document's start but its checksum differs (and the body's does too,
                   // or the file has none)
    WrongPassword, // no key form gives the plain checksum of line 3
    NoMemory,      // there is no memory to decrypt the file (it is not damaged)
};

struct TDecryptedNote
{
    TEncryptedNoteStatus Status = TEncryptedNoteStatus::NoMemory;
    QByteArray Plain;     // the document bytes when Status is Ok
    bool AnsiKey = false; // opened with the password in Windows-1252 (files of older versions)
    QString Password;     // the form of the password that opened it (when Status is Ok)
};

// The forms of a password that stand for the same typed letters: the
// password as typed, then its composed (NFC) and decomposed (NFD) forms
// where they differ. A letter with an accent may reach the entry either way
// (keyboard, input method, pasted text), and the UTF-8 bytes of each form
// are another key.
QStringList EncryptedNotePasswordForms(const QString& password);
// True when both are the same password whichever form of their letters
// was typed.
bool SameNotePassword(const QString& a, const QString& b);

// Checks the header and the body, then decrypts: for each form of the
// password (EncryptedNotePasswordForms) first with its UTF-8 bytes, then
// with its Windows-1252 bytes, each with the hex key of that form; the
// plain checksum decides, also when the body's checksum differs (damage
// in that line or in the padding behind the document). When the plain
// checksum fails but a key decrypts the start of a document (the ".rvf"
// header or RTF), the note opens when the body's checksum matches (only
// the plain checksum line was damaged); otherwise the file is reported
// damaged, not the password wrong. So is a key that decrypts the start of
// the document with one of its first blocks damaged, and a body of a size
// no cipher frame has, whatever the password. A version line damaged below 2 in front
// of a "checksum2=" line still has that line split off.
TDecryptedNote DecryptEncryptedNote(const QByteArray& fileBytes, const QString& password);

// The largest file an encrypted note can be: its header and the cipher
// frame of the hex text of the largest note document.
inline constexpr qint64 MaxEncryptedNoteFileBytes = 2 * qvrichtext::MaxNoteFileBytes + 4096;
// Reads an encrypted note's file whole; false (bytes empty) when it cannot
// be read, is no regular file or larger than MaxEncryptedNoteFileBytes (it
// is not read then) or does not fit in memory.
bool LoadEncryptedNoteFile(const QString& fileName, QByteArray& bytes);

// True when the decrypted bytes are RTF: their first five characters,
// lower-cased, are "{\rtf".
bool IsRtfPayload(const QByteArray& plain);
// Reads decrypted document bytes into doc: RTF when their first five
// characters are "{\rtf" in any letter case, else the ".rvf" form (and the
// header-less forms qvrichtext::ReadRvf accepts).
qvrichtext::LoadResult ReadDecryptedNote(const QByteArray& plain, RichTextDocument* doc);

// ---------------------------------------------------------------------------
// Backup copies of a note file
// ---------------------------------------------------------------------------

// The file's backup copies: its path with "_bak", "_bak2" and "_bak3".
QStringList NoteBackupFileNames(const QString& fileName);
// True when "_bak" exists and differs from the file, so restoring one step
// can change what is read.
bool CanRestoreNoteBackupStep(const QString& fileName);
// Restores the backup copies one step: "_bak" onto the file, "_bak2" onto
// "_bak", "_bak3" onto "_bak2", each only when its source exists. True when
// the file was replaced by its "_bak"; otherwise nothing is changed.
bool RestoreNoteBackupStep(const QString& fileName);

// ---------------------------------------------------------------------------
// Plain note <-> encrypted note
// ---------------------------------------------------------------------------

struct TNoteConversion
{
    bool Ok = false;
    QString NewFileName;   // the file now holding the note (when Ok)
    QString Error;         // why it failed (English, for the message box)
    QStringList Leftovers; // old files that could not be deleted after a success
};

// Writes the note's document bytes under a new unused name beside oldFileName
// (UniqueFileName with ".rvfenc" when password is not empty, ".rvf" when it
// is empty), reads the new file back and compares it (decrypting it first),
// and only then deletes the old file and its three backup copies and starts
// the new file's backup copies (RotateBackups with backupCount). On any
// failure before the deletes the new file is removed again and the old files
// stay untouched.
TNoteConversion ConvertNoteFile(const QString& oldFileName, const QByteArray& plain, const QString& password,
                                int backupCount);

// ---------------------------------------------------------------------------
// Secrets in memory
// ---------------------------------------------------------------------------

// Overwrites the characters or bytes in place (when no other copy shares
// them) and empties the string.
void WipeSecret(QString& secret);
void WipeSecret(QByteArray& secret);
