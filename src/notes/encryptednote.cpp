#include "encryptednote.h"

#include "myblowfish.h"
#include "mytool.h"
#include "qvrtfreader.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <new>

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QByteArray kVersionPrefix = QByteArrayLiteral("version=");
const QByteArray kChecksumPrefix = QByteArrayLiteral("checksum=");
const QByteArray kBodyChecksumPrefix = QByteArrayLiteral("checksum2=");

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The number of all decimal digits of the line; a number too large for an
// int counts as the largest version.
int versionOfLine(const QByteArray& line)
{
    const QByteArray digits = ExtractDigitsA(line);
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    if (!ok || value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return int(value);
}

QString withExtension(const QString& fileName, const QString& extension)
{
    const QFileInfo info(fileName);
    const QString folder = fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    return folder + info.completeBaseName() + extension;
}

// Whether the bytes of a freshly written file give back the note.
bool writtenFileHoldsNote(const QString& fileName, const QByteArray& plain, const QString& password,
                          QString& error)
{
    QByteArray written;
    if (!LoadFileBytes(fileName, written)) {
        error = QStringLiteral("The new file could not be read back.");
        return false;
    }
    if (password.isEmpty()) {
        if (written != plain) {
            error = QStringLiteral("The new file does not hold what was written.");
            return false;
        }
        return true;
    }
    const TDecryptedNote decrypted = DecryptEncryptedNote(written, password);
    if (decrypted.Status != TEncryptedNoteStatus::Ok || decrypted.Plain != plain) {
        error = QStringLiteral("The new file does not decrypt to the note.");
        return false;
    }
    return true;
}

TDecryptedNote decryptEncryptedNote(const QByteArray& fileBytes, const QString& password);

bool isAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Whether the line is the line of that name with one byte of its name
// changed, and digits behind it: a line moved up by a damaged line end
// holds digits or cipher bytes where the name should be, never this.
bool isNamedLineWithOneChangedByte(const QByteArray& line, const QByteArray& name)
{
    if (line.size() <= name.size())
        return false;
    int changed = 0;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (line[i] != name[i])
            ++changed;
    const QByteArray rest = line.mid(name.size());
    return changed <= 1 &&
           std::all_of(rest.cbegin(), rest.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a cipher body has the size EncryptText gives every frame: a
// multiple of the block size and at least the smallest frame. A body of
// another size was cut off or had bytes added, whatever the password.
bool hasFrameSize(const QByteArray& body)
{
    return body.size() >= BlowfishMinFrame && body.size() % BlowfishBlockSize == 0;
}

// Whether the key decrypts the blocks behind the frame's length field to
// the start of a ".rvf" document (its header and the blank behind it),
// when one of these blocks may be damaged: the damaged length field or
// block leaves the others readable. Each block holds four bytes of the
// document. A wrong key matches a whole block only by a chance of 2^-64;
// a password that gives the same cipher key but has another length has
// another hex key, which differs in at least one of its seven places and
// so in two bytes seven apart, never in one block.
bool decryptsDocumentStart(const QByteArray& body, const QByteArray& key, const QByteArray& hexKey)
{
    constexpr qsizetype lengthField = 8;
    constexpr qsizetype bytesPerBlock = BlowfishBlockSize / 2;
    const QByteArray start = QByteArray(qvrichtext::RvfHeaderName) + ' ';
    const qsizetype headSize = lengthField + 2 * start.size();
    if (body.size() < headSize)
        return false;
    QByteArray head = body.left(headSize);
    if (!BlowfishDecryptBuffer(head, BlowfishKeyText(key)))
        return false;
    QByteArray document = XorHexDecode(head.mid(lengthField), hexKey);
    int damagedBlocks = 0;
    for (qsizetype at = 0; at < start.size(); at += bytesPerBlock)
        if (document.mid(at, bytesPerBlock) != start.mid(at, bytesPerBlock))
            ++damagedBlocks;
    WipeSecret(head);
    WipeSecret(document);
    return damagedBlocks <= 1;
}

// Whether decrypted bytes begin as a document of a note: the ".rvf" form's
// header or RTF.
bool startsAsDocument(const QByteArray& plain)
{
    return plain.startsWith(qvrichtext::RvfHeaderName) || IsRtfPayload(plain);
}

} // namespace

bool IsEncryptedNoteData(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArrayView(EncryptedNoteMarker, EncryptedNoteMarkerLength));
}

bool IsEncryptedNoteFileName(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(EncryptedNoteExtension), Qt::CaseInsensitive);
}

QByteArray XorHexEncode(const QByteArray& data, const QByteArray& key)
{
    static const char digits[] = "0123456789abcdef";
    QByteArray result(data.size() * 2, Qt::Uninitialized);
    const qsizetype keyLength = key.size();
    for (qsizetype i = 0; i < data.size(); ++i) {
        uchar byte = uchar(data[i]);
        if (keyLength > 0)
            byte ^= uchar(key[i % keyLength]);
        result[2 * i] = digits[byte >> 4];
        result[2 * i + 1] = digits[byte & 0x0F];
    }
    return result;
}

QByteArray XorHexDecode(const QByteArray& data, const QByteArray& key)
{
    const qsizetype pairs = data.size() / 2;
    QByteArray result(pairs, Qt::Uninitialized);
    const qsizetype keyLength = key.size();
    for (qsizetype k = 0; k < pairs; ++k) {
        const int high = hexDigit(data[2 * k]);
        const int low = hexDigit(data[2 * k + 1]);
        uchar byte = (high < 0 || low < 0) ? uchar(32) : uchar(high * 16 + low);
        if (keyLength > 0)
            byte ^= uchar(key[k % keyLength]);
        result[k] = char(byte);
    }
    return result;
}

QByteArray EncryptedNoteHexKey(const QString& password)
{
    // The sum wraps at 2^32, as the unsigned arithmetic of the key always did.
    const quint32 number = quint32(password.size()) + CheckTextConstant;
    return NumberToCheckText(number).toLatin1();
}

QByteArray BuildEncryptedNote(const QByteArray& plain, const QString& password)
{
    if (password.isEmpty())
        return {};
    QByteArray key = password.toUtf8();
    try {
        const QByteArray body = EncryptText(XorHexEncode(plain, EncryptedNoteHexKey(password)), key);
        WipeSecret(key);
        if (body.isEmpty())
            return {};
        QByteArray file;
        file.reserve(body.size() + 128);
        file.append(EncryptedNoteMarker).append(kLineEnd);
        file.append(kVersionPrefix).append(QByteArray::number(EncryptedNoteVersion)).append(kLineEnd);
        file.append(kChecksumPrefix).append(StrChecksum(plain)).append(kLineEnd);
        file.append(kBodyChecksumPrefix).append(StrChecksum(body)).append(kLineEnd);
        file.append(body);
        return file;
    } catch (const std::bad_alloc&) {
        // A very large note: it is not written rather than the program ended.
        WipeSecret(key);
        return {};
    }
}

TEncryptedNoteParts SplitEncryptedNote(const QByteArray& fileBytes)
{
    TEncryptedNoteParts parts;
    QByteArray rest = fileBytes;
    ExtractFirstLineA(rest, true); // the marker
    parts.Version = versionOfLine(ExtractFirstLineA(rest, true));
    const QByteArray checksumLine = ExtractFirstLineA(rest, true);
    parts.HasChecksumLine = checksumLine.startsWith(kChecksumPrefix);
    if (parts.HasChecksumLine)
        parts.PlainChecksum = checksumLine.mid(kChecksumPrefix.size());
    if (parts.Version >= 2) {
        const QByteArray bodyChecksumLine = ExtractFirstLineA(rest, true);
        parts.HasBodyChecksumLine = bodyChecksumLine.startsWith(kBodyChecksumPrefix) ||
                                    isNamedLineWithOneChangedByte(bodyChecksumLine, kBodyChecksumPrefix);
        parts.BodyChecksum = bodyChecksumLine.mid(kBodyChecksumPrefix.size());
    }
    parts.Body = rest;
    return parts;
}

QStringList EncryptedNotePasswordForms(const QString& password)
{
    QStringList forms{password};
    for (const QString::NormalizationForm normalization :
         {QString::NormalizationForm_C, QString::NormalizationForm_D}) {
        const QString form = password.normalized(normalization);
        if (!forms.contains(form))
            forms.append(form);
    }
    return forms;
}

bool SameNotePassword(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

TDecryptedNote DecryptEncryptedNote(const QByteArray& fileBytes, const QString& password)
{
    try {
        return decryptEncryptedNote(fileBytes, password);
    } catch (const std::bad_alloc&) {
        // The copies of a very large file do not fit in memory.
        TDecryptedNote result;
        result.Status = TEncryptedNoteStatus::NoMemory;
        return result;
    }
}

bool LoadEncryptedNoteFile(const QString& fileName, QByteArray& bytes)
{
    bytes.clear();
    // Only a regular file: reading a pipe or a device (or a link to one)
    // could wait or run for ever.
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() > MaxEncryptedNoteFileBytes)
        return false;
    try {
        return LoadFileBytes(fileName, bytes);
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return false;
    }
}

namespace {

TDecryptedNote decryptEncryptedNote(const QByteArray& fileBytes, const QString& password)
{
    TDecryptedNote result;
    TEncryptedNoteParts parts = SplitEncryptedNote(fileBytes);
    // A version line damaged to a number below 2 leaves the fourth line in
    // front of the body; the body of a version-1 file is cipher text, which
    // does not begin with that line's name.
    if (parts.Version < 2 && parts.Body.startsWith(kBodyChecksumPrefix)) {
        const QByteArray bodyChecksumLine = ExtractFirstLineA(parts.Body, true);
        parts.HasBodyChecksumLine = true;
        parts.BodyChecksum = bodyChecksumLine.mid(kBodyChecksumPrefix.size());
    }
    if (!parts.HasChecksumLine) {
        result.Status = TEncryptedNoteStatus::BadHeader;
        return result;
    }
    // A damaged line end in the header can move the lines up: the body's
    // checksum line must be there, or an empty checksum could let any body
    // through (and a damaged note open as an empty one).
    if (parts.Version >= 2 && !parts.HasBodyChecksumLine) {
        result.Status = TEncryptedNoteStatus::DamagedBody;
        return result;
    }
    // The body is decrypted even when its checksum differs: a damaged digit
    // of that line, or damage in the frame's padding behind the document,
    // leaves the document whole, and its own checksum proves it. Offering
    // the backup copies then would put an older version in its place.
    const bool bodyChecked = !parts.BodyChecksum.isEmpty();
    const bool bodyIntact = bodyChecked && parts.BodyChecksum == StrChecksum(parts.Body);
    bool startsAsNote = false;
    QByteArray intactDocument;
    for (const QString& form : EncryptedNotePasswordForms(password)) {
        const QByteArray hexKey = EncryptedNoteHexKey(form);
        for (const bool ansi : {false, true}) {
            // A password of ASCII letters has the same bytes both ways.
            if (ansi && isAscii(form))
                continue;
            QByteArray key = ansi ? EncodeAnsiText(form) : form.toUtf8();
            QByteArray plain = XorHexDecode(DecryptText(parts.Body, key), hexKey);
            if (StrChecksum(plain) == parts.PlainChecksum) {
                WipeSecret(key);
                result.Status = TEncryptedNoteStatus::Ok;
                result.Plain = plain;
                result.AnsiKey = ansi;
                result.Password = form;
                return result;
            }
            const bool documentStart = startsAsDocument(plain);
            if (!documentStart && !startsAsNote && decryptsDocumentStart(parts.Body, key, hexKey))
                startsAsNote = true;
            WipeSecret(key);
            if (documentStart) {
                startsAsNote = true;
                if (bodyIntact && intactDocument.isEmpty()) {
                    intactDocument = plain;
                    result.AnsiKey = ansi;
                    result.Password = form;
                }
            }
            WipeSecret(plain);
        }
    }
    // The body is the one written (its checksum matches) and the password
    // decrypts it to a document: only the plain checksum line was damaged.
    if (!intactDocument.isEmpty()) {
        result.Status = TEncryptedNoteStatus::Ok;
        result.Plain = intactDocument;
        return result;
    }
    result.AnsiKey = false;
    WipeSecret(result.Password);
    // The password decrypts the start of the document, yet its checksum
    // differs and no intact body vouches for it: the file is damaged (in its
    // body, or a version-1 file without a body checksum), not the password
    // wrong. Another
    // password that gives the same cipher key (padded to the key's minimum
    // or cut at its limit) either opens the note or has another length, and
    // then its hex key decrypts no such start.
    // A body cut off or grown by some bytes is damaged whichever password
    // was typed: calling the password wrong would keep the backup copies
    // from the one who knows it.
    result.Status = startsAsNote || !hasFrameSize(parts.Body) ? TEncryptedNoteStatus::DamagedBody
                                                              : TEncryptedNoteStatus::WrongPassword;
    return result;
}

} // namespace

bool IsRtfPayload(const QByteArray& plain)
{
    return plain.left(5).toLower() == QByteArrayLiteral("{\\rtf");
}

qvrichtext::LoadResult ReadDecryptedNote(const QByteArray& plain, RichTextDocument* doc)
{
    if (IsRtfPayload(plain))
        return qvrtf::ReadRtf(plain, doc);
    return qvrichtext::ReadRvf(plain, doc);
}

QStringList NoteBackupFileNames(const QString& fileName)
{
    return {fileName + QStringLiteral("_bak"), fileName + QStringLiteral("_bak2"),
            fileName + QStringLiteral("_bak3")};
}

bool CanRestoreNoteBackupStep(const QString& fileName)
{
    const QString bak = fileName + QStringLiteral("_bak");
    if (!FileExistsEx(bak))
        return false;
    QByteArray current;
    QByteArray backup;
    if (!LoadFileBytes(bak, backup))
        return false;
    return !LoadFileBytes(fileName, current) || current != backup;
}

bool RestoreNoteBackupStep(const QString& fileName)
{
    const QStringList backups = NoteBackupFileNames(fileName);
    // The older copies move on only behind a restored file: otherwise the
    // newest copy would be lost while the damaged file stays.
    if (!FileExistsEx(backups[0]) || !CopyFileLocked(backups[0], fileName))
        return false;
    if (FileExistsEx(backups[1]))
        CopyFileLocked(backups[1], backups[0]);
    if (FileExistsEx(backups[2]))
        CopyFileLocked(backups[2], backups[1]);
    return true;
}

TNoteConversion ConvertNoteFile(const QString& oldFileName, const QByteArray& plain, const QString& password,
                                int backupCount)
{
    TNoteConversion result;
    const QString extension = QLatin1String(password.isEmpty() ? PlainNoteExtension : EncryptedNoteExtension);
    const QString newFileName = UniqueFileName(withExtension(oldFileName, extension));
    if (newFileName == oldFileName) {
        result.Error = QStringLiteral("The note already has this form.");
        return result;
    }
    const QByteArray bytes = password.isEmpty() ? plain : BuildEncryptedNote(plain, password);
    if (bytes.isEmpty() && !password.isEmpty()) {
        result.Error = QStringLiteral("The note could not be encrypted.");
        return result;
    }
    if (!SaveFileBytes(newFileName, bytes, true)) {
        result.Error = QStringLiteral("Could not write ") + newFileName;
        return result;
    }
    QString readBackError;
    if (!writtenFileHoldsNote(newFileName, plain, password, readBackError)) {
        DeleteFileWithRetry(newFileName, false);
        result.Error = readBackError + QStringLiteral("\r\n") + newFileName;
        return result;
    }

    // The new file holds the note: only now the old one and its copies go.
    QStringList oldFiles{oldFileName};
    oldFiles += NoteBackupFileNames(oldFileName);
    for (const QString& oldFile : oldFiles)
        if (QFileInfo::exists(oldFile) && !DeleteFileWithRetry(oldFile, false))
            result.Leftovers.append(oldFile);
    RotateBackups(newFileName, backupCount);
    result.Ok = true;
    result.NewFileName = newFileName;
    return result;
}

void WipeSecret(QString& secret)
{
    if (!secret.isEmpty() && secret.isDetached()) {
        volatile char16_t* characters = reinterpret_cast<char16_t*>(secret.data());
        for (qsizetype i = 0; i < secret.size(); ++i)
            characters[i] = 0;
    }
    secret.clear();
}

void WipeSecret(QByteArray& secret)
{
    if (!secret.isEmpty() && secret.isDetached()) {
        volatile char* bytes = secret.data();
        for (qsizetype i = 0; i < secret.size(); ++i)
            bytes[i] = 0;
    }
    secret.clear();
}
