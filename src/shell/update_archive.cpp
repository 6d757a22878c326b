// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/update_archive.h"

#include "shell/archive_library.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace korvani {
namespace {

// Turns a gzip-compressed tar held in memory into files below a folder, in two passes over the
// same bytes. The first, checkMembers, walks the headers and returns either a list of normalised
// members or a failure. The second reopens the archive, and extractUpdateArchive steps through
// that list and the entries side by side, writing as it goes. libarchive is called through a table
// of functions loaded at run time, so openArchive has to come before any other library call.
// Errors travel back as Result or Status values that carry the message text.
constexpr int kMaxLinkExpansions = 40;
// An update unpacks to at most this much, and to at most kMaxExpansion times its archive: a
// program folder compresses a few times over, while a signed archive of zeros (or a key that
// leaked) could otherwise fill the disk the prefix lives on.
constexpr std::uint64_t kMaxUnpackedBytes = 1024ull * 1024 * 1024;
constexpr std::uint64_t kMaxExpansion = 20;
// Compared with the normalised path, so a member stored as "./korvani" matches, while
// "bin/korvani" does not.
const QByteArray kProgramName = QByteArrayLiteral("korvani");

enum class MemberKind { File, Folder, Link };

// What the first pass learned from one header. The second pass takes kind, mode and link target
// from here and reads only the path again, to compare it.
struct Member {
    QByteArray path;  // normalised: components joined by '/', no "." and no empty components
    MemberKind kind = MemberKind::File;
    bool executable = false;
    QByteArray linkTarget;
    std::uint64_t size = 0;  // of a file, as its header declares
};

// A 10 MiB archive may unpack to 200 MiB. From about 51 MiB upwards the fixed 1 GiB is the smaller
// bound.
std::uint64_t unpackLimit(const QByteArray& archive) {
    return std::min(kMaxUnpackedBytes, static_cast<std::uint64_t>(archive.size()) * kMaxExpansion);
}

QString tooLarge(std::uint64_t limit) {
    return QStringLiteral("the update archive unpacks to more than %1 bytes").arg(limit);
}

// Valid once openArchive has loaded the library; every other call comes after it.
const ArchiveLibrary& lib() { return *loadArchiveLibrary().value(); }

// Frees the reader on every return path. unique_ptr skips its deleter for a null pointer, so lib()
// is not reached for a reader that was never created.
struct ArchiveFree {
    void operator()(archive* reader) const { lib().archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveFree>;

Status failure(const QString& text) {
    return Status::failure(text);
}

// For messages only: bytes that are not valid UTF-8 are replaced here, while the paths used on
// disk keep their raw bytes.
QString shown(const QByteArray& path) {
    return QString::fromUtf8(path);
}

QString libraryError(archive* reader) {
    const char* text = lib().archive_error_string(reader);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

// The reader works directly on the memory of `data` and takes no copy, so `data` must stay alive
// and unchanged for as long as the reader is used.
Result<ArchiveReader> openArchive(const QByteArray& data) {
    if (const Result<const ArchiveLibrary*> loaded = loadArchiveLibrary(); !loaded)
        return Result<ArchiveReader>::failure(QStringLiteral("the archive library could not be loaded: %1").arg(loaded.message()));
    ArchiveReader reader(lib().archive_read_new());
    if (!reader)
        return Result<ArchiveReader>::failure(QStringLiteral("the archive reader could not be created"));
    // Decoders have to be registered before the archive is opened. Only gzip and tar are, so input
    // in another archive format fails to read.
    lib().archive_read_support_filter_gzip(reader.get());
    lib().archive_read_support_format_tar(reader.get());
    // libarchive only reads the buffer.
    if (lib().archive_read_open_memory(reader.get(), const_cast<char*>(data.constData()), size_t(data.size())) != ARCHIVE_OK)
        return Result<ArchiveReader>::failure(
            QStringLiteral("the update archive cannot be read: %1").arg(libraryError(reader.get())));
    return reader;
}

// ARCHIVE_OK with the next entry, ARCHIVE_EOF at the end, a failure otherwise. Only a gzip
// stream counts: an uncompressed tar would otherwise pass through libarchive's null filter.
Result<int> nextHeader(archive* reader, archive_entry** entry) {
    const int status = lib().archive_read_next_header(reader, entry);
    // Strict on purpose: the library's warning status counts as damage too, not just its fatal
    // one.
    if (status != ARCHIVE_OK && status != ARCHIVE_EOF)
        return Result<int>::failure(QStringLiteral("the update archive is damaged: %1").arg(libraryError(reader)));
    // Asked at the end of the archive as well, so input without a single member still has to be
    // gzip.
    if (lib().archive_filter_code(reader, 0) != ARCHIVE_FILTER_GZIP)
        return Result<int>::failure(QStringLiteral("the update archive is not gzip-compressed"));
    return status;
}

// "./lib//a/" gives "lib" and "a"; "./" gives an empty list. ".." is kept, because readMember
// refuses it and staysInside has to resolve it.
QList<QByteArray> components(const QByteArray& path) {
    QList<QByteArray> parts;
    for (const QByteArray& part : path.split('/')) {
        if (!part.isEmpty() && part != ".")
            parts.append(part);
    }
    return parts;
}

Result<Member> readMember(archive_entry* entry) {
    using R = Result<Member>;
    const char* name = lib().archive_entry_pathname(entry);
    if (!name || !*name)
        return R::failure(QStringLiteral("the update archive holds a member without a name"));
    const QByteArray raw(name);
    // Tested on the raw name, since components() drops the leading slash and would turn "/etc/x"
    // into "etc/x".
    if (raw.startsWith('/'))
        return R::failure(QStringLiteral("the update archive holds an absolute path: %1").arg(shown(raw)));
    const QList<QByteArray> parts = components(raw);
    // Matches whole components only: "a/../b" is refused, "a..b" is an ordinary name.
    if (parts.contains(QByteArrayLiteral("..")))
        return R::failure(QStringLiteral("the update archive holds a path with \"..\": %1").arg(shown(raw)));

    Member member;
    member.path = parts.join('/');
    // Must come before the switch: a hard link entry can carry the regular file type and would
    // pass there as a file.
    if (lib().archive_entry_hardlink(entry))
        return R::failure(QStringLiteral("the update archive holds a hard link: %1").arg(shown(raw)));
    switch (lib().archive_entry_filetype(entry)) {
    case AE_IFREG:
        member.kind = MemberKind::File;
        // One execute bit for owner, group or others is enough: 0744 counts as executable, 0644
        // does not.
        member.executable = (lib().archive_entry_perm(entry) & 0111) != 0;
        // Clamped before the cast, because a negative size would turn into a huge unsigned one.
        member.size = static_cast<std::uint64_t>(std::max<la_int64_t>(lib().archive_entry_size(entry), 0));
        break;
    case AE_IFDIR:
        member.kind = MemberKind::Folder;
        break;
    case AE_IFLNK: {
        member.kind = MemberKind::Link;
        const char* target = lib().archive_entry_symlink(entry);
        member.linkTarget = target ? QByteArray(target) : QByteArray();
        if (member.linkTarget.isEmpty() || member.linkTarget.startsWith('/'))
            return R::failure(QStringLiteral("the update archive holds a link pointing outside: %1").arg(shown(raw)));
        break;
    }
    default:
        return R::failure(QStringLiteral("the update archive holds a member that is no file, folder or link: %1")
                              .arg(shown(raw)));
    }
    // Only the top folder itself ("./") may have an empty path.
    if (member.path.isEmpty() && member.kind != MemberKind::Folder)
        return R::failure(QStringLiteral("the update archive holds a member without a name"));
    return member;
}

// Whether `target`, read from the folder of the link at `linkPath`, stays inside the top
// folder, following the archive's other links the way the file system will.
bool staysInside(const QByteArray& linkPath, const QByteArray& target, const QHash<QByteArray, QByteArray>& links) {
    // A relative target is read from the folder holding the link, so the link's own name goes
    // first. readMember refuses links with an empty path, so there is a component to remove. For
    // lib/a -> ../b/c, `resolved` runs from [lib] through [] and [b] to [b, c], which is inside;
    // ../../x would meet the second ".." with nothing left and fail.
    QList<QByteArray> resolved = components(linkPath);
    resolved.removeLast();
    QList<QByteArray> pending = components(target);
    int expansions = 0;
    while (!pending.isEmpty()) {
        const QByteArray part = pending.takeFirst();
        if (part == "..") {
            if (resolved.isEmpty())
                return false;
            resolved.removeLast();
            continue;
        }
        resolved.append(part);
        const auto link = links.constFind(resolved.join('/'));
        if (link == links.constEnd())
            continue;
        // The cap also ends cycles: a link that points at itself is expanded 40 times and refused
        // at the 41st.
        if (++expansions > kMaxLinkExpansions || link->startsWith('/'))
            return false;
        resolved.removeLast();
        // The link's name is replaced by its target, placed ahead of what is still to be walked.
        // With x -> lib/y, the target "x/../z" becomes lib, y, "..", z and ends at lib/z;
        // cancelling "x/.." as text would wrongly give z.
        pending = components(*link) + pending;
    }
    // Whether the target exists in the archive is not asked, so a dangling link that stays inside
    // passes.
    return true;
}

// The whole archive is read and judged before anything is written.
Result<std::vector<Member>> checkMembers(const QByteArray& data) {
    using R = Result<std::vector<Member>>;
    auto reader = openArchive(data);
    if (!reader)
        return reader.error();
    std::vector<Member> members;
    QHash<QByteArray, MemberKind> kinds;
    // Collected in full before links are judged, since a member may depend on a link that comes
    // later in the archive.
    QHash<QByteArray, QByteArray> links;
    const std::uint64_t limit = unpackLimit(data);
    std::uint64_t unpacked = 0;
    while (true) {
        archive_entry* entry = nullptr;
        const auto status = nextHeader(reader->get(), &entry);
        if (!status)
            return status.error();
        if (*status == ARCHIVE_EOF)
            break;
        auto member = readMember(entry);
        if (!member)
            return member.error();
        // Refused at the first header past the limit, before its bytes are even inflated.
        unpacked += member->size;
        // The sum cannot wrap: it was at most 1 GiB before this addition, and a size fits in 63
        // bits.
        if (unpacked > limit)
            return R::failure(tooLarge(limit));
        // Keys are normalised, so "lib" and "./lib/" are the same member. Only a folder may
        // repeat, and only as a folder; a file or link would otherwise clash with what is already
        // on disk.
        const auto known = kinds.constFind(member->path);
        if (known != kinds.constEnd() && (*known != MemberKind::Folder || member->kind != MemberKind::Folder))
            return R::failure(QStringLiteral("the update archive holds %1 twice").arg(shown(member->path)));
        kinds.insert(member->path, member->kind);
        if (member->kind == MemberKind::Link)
            links.insert(member->path, member->linkTarget);
        // Repeated folders are kept too: the second pass matches this list to the entries by
        // position.
        members.push_back(std::move(*member));
    }

    for (const Member& member : members) {
        // Writing below a link would write wherever the link points.
        const QList<QByteArray> parts = components(member.path);
        // Stops short of the full path: for a/b/c it looks up "a" and "a/b". The member itself may
        // be a link.
        for (qsizetype depth = 1; depth < parts.size(); ++depth) {
            if (links.contains(parts.first(depth).join('/')))
                return R::failure(QStringLiteral("the update archive holds a member below a link: %1").arg(shown(member.path)));
        }
        if (member.kind == MemberKind::Link && !staysInside(member.path, member.linkTarget, links))
            return R::failure(QStringLiteral("the update archive holds a link pointing outside: %1 -> %2")
                                  .arg(shown(member.path), shown(member.linkTarget)));
    }
    const bool executable = std::any_of(members.begin(), members.end(), [](const Member& m) {
        return m.path == kProgramName && m.kind == MemberKind::File && m.executable;
    });
    if (!executable)
        return R::failure(QStringLiteral("the update archive holds no executable korvani"));
    return members;
}

// Reads errno, so call it straight after the system call that failed.
QString systemError(const QString& what, const QByteArray& path) {
    return QStringLiteral("%1 %2: %3").arg(what, QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
}

// Creates the folders of `parts` below `top` that do not exist yet; an existing one must be a
// real folder.
Status makeFolders(const QByteArray& top, const QList<QByteArray>& parts) {
    // `top` itself is not created. With no parts, as for the "./" member, nothing is done and the
    // call succeeds.
    QByteArray path = top;
    for (const QByteArray& part : parts) {
        path += '/' + part;
        if (::mkdir(path.constData(), 0755) == 0)
            continue;
        struct stat info {};
        // lstat rather than stat, so a symbolic link to a folder is not accepted as one. It runs
        // only after EEXIST; other mkdir errors are reported as they are.
        if (errno != EEXIST || ::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return failure(systemError(QStringLiteral("cannot create the folder"), path));
    }
    return succeeded();
}

// Writes the data of the entry the reader currently stands on, so it must follow that entry's
// nextHeader call. A failure can leave a partly written file behind.
Status writeFile(archive* reader, const QByteArray& path, bool executable) {
    // O_EXCL makes an existing name an error, even if it is a symbolic link, so nothing is
    // overwritten or written through.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          executable ? 0755 : 0644);
    if (fd < 0)
        return failure(systemError(QStringLiteral("cannot create"), path));
    std::array<char, 64 * 1024> buffer{};
    Status status = succeeded();
    while (status) {
        const la_ssize_t got = lib().archive_read_data(reader, buffer.data(), buffer.size());
        if (got == 0)
            break;
        if (got < 0) {
            status = failure(QStringLiteral("the update archive is damaged: %1").arg(libraryError(reader)));
            break;
        }
        // write() may take less than it was given: if 40000 of 65536 bytes go out, the next round
        // starts at offset 40000 with the remaining 25536.
        for (la_ssize_t written = 0; written < got;) {
            const ssize_t n = ::write(fd, buffer.data() + written, size_t(got - written));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero counts as a failure as well, or the loop could spin without progress. The break
            // leaves only this inner loop; the failed status then ends the outer one.
            if (n <= 0) {
                status = failure(systemError(QStringLiteral("cannot write"), path));
                break;
            }
            written += n;
        }
    }
    // The mode given to open() passed through the umask; the archive's bit decides.
    if (status && ::fchmod(fd, executable ? 0755 : 0644) != 0)
        status = failure(systemError(QStringLiteral("cannot set the mode of"), path));
    // On disk before `current` can point at it.
    if (status && ::fsync(fd) != 0)
        status = failure(systemError(QStringLiteral("cannot write"), path));
    ::close(fd);
    return status;
}

}  // namespace

Status extractUpdateArchive(const QByteArray& archive, const QString& folder) {
    const auto members = checkMembers(archive);
    if (!members)
        return members.error();

    // A reader only moves forward and the first pass used its own up, so unpacking starts over
    // with a new one.
    auto reader = openArchive(archive);
    if (!reader)
        return reader.error();
    const QByteArray top = QFile::encodeName(folder);
    for (const Member& member : *members) {
        archive_entry* entry = nullptr;
        // List and stream advance together, one entry per member. At an early end of the archive,
        // the test below stops at its first half and does not touch `entry`.
        const auto status = nextHeader(reader->get(), &entry);
        if (!status)
            return status.error();
        // The second read must see what the first one checked.
        if (*status != ARCHIVE_OK || components(QByteArray(lib().archive_entry_pathname(entry))).join('/') != member.path)
            return failure(QStringLiteral("the update archive changed while it was read"));

        QList<QByteArray> parts = components(member.path);
        const QByteArray path = top + '/' + member.path;
        if (member.kind == MemberKind::Folder) {
            if (Status made = makeFolders(top, parts); !made)
                return made;
            continue;
        }
        // The last component is the file or link itself. Its parents are created here because an
        // archive need not list them as members.
        parts.removeLast();
        if (Status made = makeFolders(top, parts); !made)
            return made;
        if (member.kind == MemberKind::Link) {
            // symlink() does not look at the target, so a link may be unpacked before the file it
            // names.
            if (::symlink(member.linkTarget.constData(), path.constData()) != 0)
                return failure(systemError(QStringLiteral("cannot create the link"), path));
            continue;
        }
        if (Status written = writeFile(reader->get(), path, member.executable); !written)
            return written;
    }
    return succeeded();
}

}  // namespace korvani
