// The compound file writer: header, FAT with its index (DIFAT), mini
// stream with its mini FAT, and the directory of the root and one stream.
#include "qvcompoundfile.h"

#include <vector>

namespace {

constexpr int kSector = 512;
constexpr int kMiniSector = 64;
constexpr int kMiniCutoff = 4096;
// Marks used in place of a sector number in the FAT, mini FAT and DIFAT; kNoStream has the same
// bits as kFree but stands for a missing link between directory entries.
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
// The index entries that fit in the header: from offset 76, 109 entries of 4 bytes end exactly at
// 512.
constexpr int kHeaderDifat = 109;
constexpr int kIdsPerSector = kSector / 4;

// Little-endian, low byte first, as is put32. The caller must keep the offset within the array,
// which is not grown on purpose here.
void put16(QByteArray& b, qsizetype at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void put32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Rounds up: 4097 bytes need 9 sectors of 512, and 0 bytes need none.
qsizetype sectorsFor(qsizetype bytes, int size)
{
    return (bytes + size - 1) / size;
}

// A 128-byte directory entry.
QByteArray directoryEntry(const QString& name, int type, quint32 child, quint32 start, quint64 size)
{
    QByteArray e(128, '\0');
    if (type != 0) {
        // The name field has 64 bytes: 31 UTF-16 units and a closing zero. Longer names are cut.
        const QString n = name.left(31);
        for (qsizetype i = 0; i < n.size(); ++i)
            put16(e, i * 2, n.at(i).unicode());
        // The length counts bytes and includes the closing zero: "Root Entry" gives 22.
        put16(e, 64, quint32((n.size() + 1) * 2));
        e[66] = char(type);
        e[67] = char(1); // black in the red-black tree
    }
    // No left or right sibling, as the root has a single child. Unused entries (type 0) need these
    // marks too, since zero would name entry 0.
    put32(e, 68, kNoStream);
    put32(e, 72, kNoStream);
    put32(e, 76, child);
    if (type != 0) {
        put32(e, 116, start);
        put32(e, 120, quint32(size & 0xFFFFFFFF));
        put32(e, 124, quint32(size >> 32));
    }
    return e;
}

} // namespace

// Lays the sectors out as content, mini FAT, directory, FAT, DIFAT, numbered from 0 after the
// header. A stream of 1000 bytes takes 16 mini sectors in 2 content sectors, then one sector each
// for mini FAT, directory and FAT: 5 sectors, 3072 bytes with the header.
QByteArray BuildCompoundFile(const QString& streamName, const QByteArray& stream)
{
    const bool mini = stream.size() < kMiniCutoff;
    // Sectors of the content: the stream itself, or the mini stream's
    // container and the mini FAT.
    qsizetype contentSectors = 0;
    qsizetype miniSectors = 0;
    qsizetype miniFatSectors = 0;
    if (mini) {
        miniSectors = sectorsFor(stream.size(), kMiniSector);
        contentSectors = sectorsFor(miniSectors * kMiniSector, kSector);
        miniFatSectors = miniSectors > 0 ? sectorsFor(miniSectors * 4, kSector) : 0;
    } else {
        contentSectors = sectorsFor(stream.size(), kSector);
    }
    const qsizetype directorySectors = 1;
    const qsizetype fixedSectors = contentSectors + miniFatSectors + directorySectors;
    qsizetype fatSectors = 1;
    qsizetype difatSectors = 0;
    // The FAT must also cover its own and the DIFAT's sectors, so the counts are raised until they
    // agree. With 128 fixed sectors, one FAT sector makes 129 in total, which needs two; 130 still
    // fits two, and the loop ends.
    for (;;) {
        const qsizetype total = fixedSectors + fatSectors + difatSectors;
        const qsizetype neededFat = sectorsFor(total, kIdsPerSector);
        const qsizetype neededDifat =
            neededFat > kHeaderDifat ? sectorsFor(neededFat - kHeaderDifat, kIdsPerSector - 1) : 0;
        if (neededFat == fatSectors && neededDifat == difatSectors)
            break;
        fatSectors = neededFat;
        difatSectors = neededDifat;
    }
    const quint32 firstMiniFat = quint32(contentSectors);
    const quint32 directoryStart = quint32(contentSectors + miniFatSectors);
    const quint32 firstFat = directoryStart + quint32(directorySectors);
    const quint32 firstDifat = firstFat + quint32(fatSectors);
    const qsizetype totalSectors = fixedSectors + fatSectors + difatSectors;

    // FAT.
    std::vector<quint32> fat(size_t(fatSectors * kIdsPerSector), kFree);
    // Each entry names the next sector and the last one ends the chain; a count of 0 writes
    // nothing.
    auto chain = [&fat](quint32 first, qsizetype count) {
        for (qsizetype i = 0; i < count; ++i)
            fat[size_t(first + i)] = i + 1 < count ? quint32(first + i + 1) : kEndOfChain;
    };
    chain(0, contentSectors);
    chain(firstMiniFat, miniFatSectors);
    chain(directoryStart, directorySectors);
    for (qsizetype i = 0; i < fatSectors; ++i)
        fat[size_t(firstFat + i)] = kFatSector;
    for (qsizetype i = 0; i < difatSectors; ++i)
        fat[size_t(firstDifat + i)] = kDifatSector;

    // One extra sector for the header. The zero fill also serves as padding after the content and
    // for header fields not set below.
    QByteArray out((totalSectors + 1) * kSector, '\0');
    auto sectorOffset = [](qsizetype sector) { return (sector + 1) * kSector; };

    // Header.
    static const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i)
        out[i] = char(signature[i]);
    put16(out, 24, 0x003E);
    put16(out, 26, 0x0003);
    put16(out, 28, 0xFFFE);
    // Sector sizes as powers of two: 9 for 512 and 6 for 64. They must change together with
    // kSector and kMiniSector.
    put16(out, 30, 9);
    put16(out, 32, 6);
    put32(out, 44, quint32(fatSectors));
    put32(out, 48, directoryStart);
    put32(out, 56, kMiniCutoff);
    put32(out, 60, miniFatSectors > 0 ? firstMiniFat : kEndOfChain);
    put32(out, 64, quint32(miniFatSectors));
    put32(out, 68, difatSectors > 0 ? firstDifat : kEndOfChain);
    put32(out, 72, quint32(difatSectors));
    for (int i = 0; i < kHeaderDifat; ++i)
        put32(out, 76 + i * 4, i < fatSectors ? firstFat + quint32(i) : kFree);

    // Content.
    out.replace(sectorOffset(0), stream.size(), stream);
    if (miniFatSectors > 0) {
        const qsizetype at = sectorOffset(firstMiniFat);
        for (qsizetype i = 0; i < miniFatSectors * kIdsPerSector; ++i) {
            // These entries number mini sectors within the mini stream, not sectors of the file.
            // With 16 of them, entries 0 to 14 hold 1 to 15, entry 15 ends the chain and the rest
            // are free.
            const quint32 v = i < miniSectors ? (i + 1 < miniSectors ? quint32(i + 1) : kEndOfChain) : kFree;
            put32(out, at + i * 4, v);
        }
    }

    // Directory: the root storage (holding the mini stream) and the stream.
    QByteArray directory;
    const quint32 rootStart = mini && contentSectors > 0 ? 0 : kEndOfChain;
    // The root's size covers whole mini sectors (1024 for 1000 bytes), while the stream's entry
    // below keeps the exact length.
    const quint64 rootSize = mini ? quint64(miniSectors * kMiniSector) : 0;
    // Child 1 is the position of the stream's entry, so that entry must come second.
    directory += directoryEntry(QStringLiteral("Root Entry"), 5, 1, rootStart, rootSize);
    // Zero fits both cases: mini sector 0 for a small stream, file sector 0 for a large one.
    const quint32 streamStart = stream.isEmpty() ? kEndOfChain : 0;
    directory += directoryEntry(streamName, 2, kNoStream, streamStart, quint64(stream.size()));
    // Two unused entries fill the directory sector: 4 times 128 bytes is 512.
    directory += directoryEntry(QString(), 0, kNoStream, 0, 0);
    directory += directoryEntry(QString(), 0, kNoStream, 0, 0);
    out.replace(sectorOffset(directoryStart), directory.size(), directory);

    // FAT and its index beyond the header's 109 entries.
    for (size_t i = 0; i < fat.size(); ++i)
        put32(out, sectorOffset(firstFat) + qsizetype(i) * 4, fat[i]);
    for (qsizetype d = 0; d < difatSectors; ++d) {
        const qsizetype at = sectorOffset(firstDifat + d);
        for (int i = 0; i < kIdsPerSector - 1; ++i) {
            // Continues after the header's entries: the first DIFAT sector starts at FAT sector
            // index 109, the second at 236.
            const qsizetype fatIndex = kHeaderDifat + d * (kIdsPerSector - 1) + i;
            put32(out, at + i * 4, fatIndex < fatSectors ? firstFat + quint32(fatIndex) : kFree);
        }
        // The last slot links to the next DIFAT sector, which is why each holds only 127 entries.
        put32(out, at + (kIdsPerSector - 1) * 4, d + 1 < difatSectors ? firstDifat + quint32(d + 1) : kEndOfChain);
    }
    return out;
}
