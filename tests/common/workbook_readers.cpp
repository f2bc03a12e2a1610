// Readers of compound files, BIFF8 records and ZIP members for the tests.
#include "workbook_readers.h"

#include <zip.h>

#include <cstring>
#include <set>

namespace workbooktest {

// Low byte first: FE FF gives 0xFFFE. The casts to quint8 keep a byte above 7F from being extended
// as a negative char. The caller makes sure that both bytes exist.
int U16(const QByteArray& b, qsizetype at)
{
    return quint8(b.at(at)) | (quint8(b.at(at + 1)) << 8);
}

quint32 U32(const QByteArray& b, qsizetype at)
{
    // The upper half is widened before the shift, as a value of 0x8000 or more would not fit a
    // signed int.
    return quint32(U16(b, at)) | (quint32(U16(b, at + 2)) << 16);
}

// Copying avoids a misaligned read. The bytes are taken in the machine's own order, so this needs
// a little-endian machine.
double F64(const QByteArray& b, qsizetype at)
{
    double v = 0;
    std::memcpy(&v, b.constData() + at, 8);
    return v;
}

namespace {

constexpr quint32 kEnd = 0xFFFFFFFE;

// Collects the sectors of a chain, where table[s] names the sector after s: start 2 with table[2]
// = 5 and table[5] = kEnd gives 2, 5. It serves the FAT and the mini FAT alike. A start of kEnd is
// a valid, empty chain.
bool followChain(const std::vector<quint32>& table, quint32 start, std::vector<quint32>& chain, QString& error)
{
    std::set<quint32> seen;
    for (quint32 s = start; s != kEnd;) {
        // The range is tested before table[s] is read. The set of visited sectors makes a loop end
        // as an error instead of running forever.
        if (s >= table.size() || !seen.insert(s).second) {
            error = QStringLiteral("broken or looping chain at %1").arg(s);
            return false;
        }
        chain.push_back(s);
        s = table[s];
    }
    return true;
}

} // namespace

// Works from the header to the FAT, then to the directory and mini FAT, and last to the streams,
// as each step needs the one before. It stops at the first fault with error set; names and streams
// found until then stay in the result, so look at error first.
CompoundFile ReadCompoundFile(const QByteArray& file)
{
    CompoundFile out;
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (file.size() < 512 || file.left(8) != QByteArray(signature, 8)) {
        out.error = QStringLiteral("no compound file signature");
        return out;
    }
    // The code below has these values built in: sectors of 2^9 = 512 bytes, mini sectors of 2^6 =
    // 64 bytes and 4096 as the size from which a stream uses full sectors.
    if (U16(file, 26) != 3 || U16(file, 28) != 0xFFFE || U16(file, 30) != 9 || U16(file, 32) != 6 ||
        U32(file, 56) != 4096) {
        out.error = QStringLiteral("unexpected header values");
        return out;
    }
    if ((file.size() - 512) % 512 != 0) {
        out.error = QStringLiteral("file is no whole number of sectors");
        return out;
    }
    const qsizetype sectorCount = (file.size() - 512) / 512;
    // Sector 0 follows the 512-byte header, so sector 3 starts at byte 2048.
    auto sector = [&](quint32 s) { return file.mid(512 + qsizetype(s) * 512, 512); };

    // FAT sectors from the header and the DIFAT chain.
    const quint32 fatCount = U32(file, 44);
    std::vector<quint32> fatSectors;
    // The header has room for 109 FAT sector numbers, from byte 76 to its end (76 + 109 * 4 =
    // 512). Further ones are in the DIFAT sectors.
    for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(U32(file, 76 + i * 4));
    quint32 difat = U32(file, 68);
    quint32 difatCount = U32(file, 72);
    // Each DIFAT sector holds 127 numbers and, in its last four bytes, the next DIFAT sector. The
    // header's count ends the walk, not an end mark.
    for (quint32 d = 0; d < difatCount; ++d) {
        if (difat >= sectorCount) {
            out.error = QStringLiteral("DIFAT sector outside the file");
            return out;
        }
        const QByteArray s = sector(difat);
        for (int i = 0; i < 127 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(U32(s, i * 4));
        difat = U32(s, 127 * 4);
    }
    if (fatSectors.size() != fatCount) {
        out.error = QStringLiteral("FAT sector count does not match");
        return out;
    }
    std::vector<quint32> fat;
    // Entry n of the FAT belongs to sector n of the file, so the FAT sectors must be joined in the
    // order listed.
    for (quint32 f : fatSectors) {
        if (f >= sectorCount) {
            out.error = QStringLiteral("FAT sector outside the file");
            return out;
        }
        const QByteArray s = sector(f);
        for (int i = 0; i < 128; ++i)
            fat.push_back(U32(s, i * 4));
    }
    for (quint32 f : fatSectors) {
        if (fat[f] != 0xFFFFFFFD) {
            out.error = QStringLiteral("FAT sector not marked in the FAT");
            return out;
        }
    }
    if (fat.size() < size_t(sectorCount)) {
        out.error = QStringLiteral("FAT does not cover the file");
        return out;
    }
    // Appends whole sectors, padding included, so a caller cuts the result to the stream's size.
    // On failure the error is already in out.
    auto readChain = [&](quint32 start, QByteArray& bytes) {
        std::vector<quint32> chain;
        if (!followChain(fat, start, chain, out.error))
            return false;
        for (quint32 s : chain)
            bytes += sector(s);
        return true;
    };

    QByteArray directory;
    if (!readChain(U32(file, 48), directory))
        return out;
    QByteArray miniFatBytes;
    if (U32(file, 60) != kEnd && !readChain(U32(file, 60), miniFatBytes))
        return out;
    std::vector<quint32> miniFat;
    for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
        miniFat.push_back(U32(miniFatBytes, i));

    QByteArray miniStream;
    for (qsizetype e = 0; e + 128 <= directory.size(); e += 128) {
        const int type = quint8(directory.at(e + 66));
        if (type == 0)
            continue;
        const int nameBytes = U16(directory, e + 64);
        QString name;
        // The stored length is in bytes and includes the closing null: "Workbook" has 18, and the
        // loop stops after eight characters.
        for (int i = 0; i + 2 < nameBytes; i += 2)
            name += QChar(U16(directory, e + i));
        const quint32 start = U32(directory, e + 116);
        const quint32 size = U32(directory, e + 120);
        out.names << name;
        // The root entry's chain holds the mini stream, out of which small streams are cut. It has
        // to come before them in the directory.
        if (type == 5) {
            if (start != kEnd && !readChain(start, miniStream))
                return out;
            miniStream.truncate(size);
            continue;
        }
        QByteArray bytes;
        // A stream of 100 bytes takes two mini sectors, 128 bytes, and is cut to 100 below. An
        // empty one has no chain to follow.
        if (size < 4096) {
            std::vector<quint32> chain;
            if (size > 0 && !followChain(miniFat, start, chain, out.error))
                return out;
            for (quint32 s : chain)
                bytes += miniStream.mid(qsizetype(s) * 64, 64);
        } else if (!readChain(start, bytes)) {
            return out;
        }
        if (bytes.size() < qsizetype(size)) {
            out.error = QStringLiteral("stream %1 shorter than its size").arg(name);
            return out;
        }
        // The key is the bare name, so a later entry of the same name replaces an earlier one,
        // while names lists both.
        out.streams[name] = bytes.left(size);
    }
    return out;
}

// Reads up to and including the first EOF record (0x000A), so one call gives one substream; from
// selects which.
std::vector<BiffRecord> ReadBiffRecords(const QByteArray& stream, qsizetype from)
{
    std::vector<BiffRecord> out;
    qsizetype at = from;
    while (at + 4 <= stream.size()) {
        BiffRecord r;
        r.offset = at;
        r.type = U16(stream, at);
        const int length = U16(stream, at + 2);
        // A record too long for BIFF8 or cut off by the end of the stream ends the list without an
        // error. The last record then is no EOF.
        if (length > 8224 || at + 4 + length > stream.size())
            break;
        r.data = stream.mid(at + 4, length);
        at += 4 + length;
        out.push_back(r);
        if (r.type == 0x000A)
            break;
    }
    return out;
}

// Takes the first SST record and the CONTINUE records directly behind it. The parts stay separate
// because a string cut by a record boundary goes on with a new flags byte. Only bit 0 of the flags
// is used, so the strings must be plain, without formatting runs.
QStringList ReadSharedStrings(const std::vector<BiffRecord>& globals)
{
    std::vector<QByteArray> parts;
    for (size_t i = 0; i < globals.size(); ++i) {
        if (globals[i].type != 0x00FC)
            continue;
        parts.push_back(globals[i].data);
        for (size_t j = i + 1; j < globals.size() && globals[j].type == 0x003C; ++j)
            parts.push_back(globals[j].data);
        break;
    }
    QStringList out;
    if (parts.empty())
        return out;
    const quint32 unique = U32(parts[0], 4);
    size_t part = 0;
    qsizetype at = 8;
    for (quint32 n = 0; n < unique; ++n) {
        if (at >= parts[part].size()) {
            ++part;
            at = 0;
        }
        const int length = U16(parts[part], at);
        int flags = quint8(parts[part].at(at + 2));
        at += 3;
        QString s;
        while (s.size() < length) {
            // The text goes on in the next record, whose first byte says anew whether characters
            // take one or two bytes; the width may change within a string.
            if (at >= parts[part].size()) {
                ++part;
                flags = quint8(parts[part].at(0));
                at = 1;
            }
            if (flags & 1) {
                s += QChar(U16(parts[part], at));
                at += 2;
            } else {
                s += QChar(quint8(parts[part].at(at)));
                at += 1;
            }
        }
        out << s;
    }
    return out;
}

QByteArray ZipMember(const QByteArray& zip, const QString& name)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes with the caller. libzip reads them in place, so zip must stay alive
    // until the archive is closed.
    zip_source_t* source = zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
    if (!source)
        return {};
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        // A failed open leaves the source with us; after a successful one it belongs to the
        // archive and goes with zip_close().
        zip_source_free(source);
        return {};
    }
    QByteArray out;
    const QByteArray n = name.toUtf8();
    zip_stat_t st;
    if (zip_stat(archive, n.constData(), 0, &st) == 0) {
        zip_file_t* f = zip_fopen(archive, n.constData(), 0);
        if (f) {
            out.resize(qsizetype(st.size));
            const zip_int64_t got = zip_fread(f, out.data(), st.size);
            // A partial read counts as a missing member, so a test never compares half a part.
            if (got != zip_int64_t(st.size))
                out.clear();
            zip_fclose(f);
        }
    }
    zip_close(archive);
    return out;
}

} // namespace workbooktest
