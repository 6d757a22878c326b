// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/update_install.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace korvani {
namespace {

// One member of a test archive; written with libarchive so that names and types the tar
// tool refuses to write can be tried.
struct Member {
    enum Kind { File, Folder, Link, HardLink, Fifo } kind = File;
    QByteArray path;
    QByteArray content = {};  // file contents, or the target of a link
    int mode = 0644;
};

// The mode defaults to 0644, so a caller names it just where the permission bits matter to the
// test.
Member file(const char* path, const QByteArray& content, int mode = 0644) {
    return {Member::File, path, content, mode};
}
// The member sits at the archive's top level under the bare name korvani and is a shell script
// that echoes its version. That lets runInstalled tell which version the links lead to:
// program("1.2.0") prints "1.2.0" and a newline.
Member program(const char* version) {
    return file("korvani", QByteArray("#!/bin/sh\necho ") + version + "\n", 0755);
}
Member folder(const char* path) {
    return {Member::Folder, path, {}, 0755};
}
// The target is stored as given and not resolved here, so a test can pass one that is missing,
// loops or leaves the folder.
Member link(const char* path, const char* target) {
    return {Member::Link, path, target, 0777};
}

// Builds the archive in memory and writes the members in the order of the vector. Some cases
// depend on that order, such as a link followed by a member below it, or the same name twice.
// Passing false for gzip gives a plain tar.
QByteArray makeArchive(const std::vector<Member>& members, bool gzip = true) {
    QByteArray out;
    archive* writer = archive_write_new();
    if (gzip)
        archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    // libarchive hands over finished output in blocks through the callback, with &out as the sink.
    // The callback must return the number of bytes it took, and the lambda captures nothing so
    // that it can convert to the plain function pointer the C interface wants.
    archive_write_open(
        writer, &out, nullptr,
        [](archive*, void* sink, const void* buffer, size_t size) -> la_ssize_t {
            static_cast<QByteArray*>(sink)->append(static_cast<const char*>(buffer), qsizetype(size));
            return la_ssize_t(size);
        },
        nullptr);
    for (const Member& member : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.path.constData());
        archive_entry_set_perm(entry, mode_t(member.mode));
        switch (member.kind) {
        case Member::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            // The tar header precedes the data and holds its length, so the size has to be set
            // before archive_write_header.
            archive_entry_set_size(entry, member.content.size());
            break;
        case Member::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case Member::Link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, member.content.constData());
            break;
        case Member::HardLink:
            // A hard link has no file type of its own: it is a regular file entry with a hardlink
            // target, and it is written here with neither size nor data.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, member.content.constData());
            break;
        case Member::Fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            break;
        }
        EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << archive_error_string(writer);
        // For links, content holds the target and already went into the header, so it must not be
        // written as data.
        if (member.kind == Member::File)
            archive_write_data(writer, member.content.constData(), size_t(member.content.size()));
        archive_entry_free(entry);
    }
    // Closing flushes the compressor and the end of the archive through the callback, so out is
    // complete only after this call.
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

// The text of a link as stored (QFileInfo::readSymLink arrives in Qt 6.6).
QString readLinkText(const QString& path) {
    // readlink adds no terminating zero and returns the length, so the buffer is cut to that size.
    // A path that is no link gives a null QString.
    QByteArray buffer(4096, '\0');
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), buffer.data(), size_t(buffer.size()));
    return size < 0 ? QString() : QFile::decodeName(buffer.left(size));
}

// Every path under `root` with its type, mode, link target and contents: equal snapshots
// mean nothing was changed.
std::map<QString, QByteArray> snapshot(const QString& root) {
    // The map sorts by relative path, so two snapshots compare equal whatever order the file
    // system lists its entries in.
    std::map<QString, QByteArray> tree;
    // Hidden brings in dot names such as .partial-…, and System brings in dangling links and
    // fifos. Links are listed but not followed, so a link to "." cannot make the walk endless.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        // lstat describes a link itself, where stat would describe what it points to and hide the
        // link.
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
        // The octal mode includes the file type bits: a regular file with 0644 reads "100644", a
        // folder with 0755 reads "40755".
        QByteArray description = QByteArray::number(info.st_mode, 8);
        if (S_ISLNK(info.st_mode)) {
            // Both the resolved path and the stored text are kept, so a relative link rewritten as
            // an absolute one to the same place still shows as a change.
            description += " -> " + QFile::encodeName(QFile::symLinkTarget(path)) + " "
                           + QFile::encodeName(readLinkText(path));
        } else if (S_ISREG(info.st_mode)) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            description += ' ' + file.readAll();
        }
        // Keys are relative to root, which lets a test compare a snapshot with a literal table
        // although the temporary folder has a new name each run.
        tree[QDir(root).relativeFilePath(path)] = description;
    }
    return tree;
}

// A prefix laid out as `cmake --install` does, running version 1.1.0.
class UpdateInstall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        prefix_ = folder_.filePath("prefix");
        root_ = prefix_ + "/lib/korvani";
        ASSERT_TRUE(QDir().mkpath(root_ + "/1.1.0/share"));
        ASSERT_TRUE(QDir().mkpath(prefix_ + "/bin"));
        writeFile(root_ + "/1.1.0/korvani", "#!/bin/sh\necho 1.1.0\n", 0755);
        writeFile(root_ + "/1.1.0/share/notes.txt", "old notes\n", 0644);
        // The link text is the bare folder name, read relative to lib/korvani.
        ASSERT_TRUE(QFile::link("1.1.0", root_ + "/current"));
        // This link goes through current instead of naming a version, so repointing current alone
        // changes what runInstalled starts.
        ASSERT_TRUE(QFile::link("../lib/korvani/current/korvani", prefix_ + "/bin/korvani"));
        // The tree is located last because the links and the program have to be in place first;
        // the tests then work with the InstallTree that the real lookup returned.
        const auto tree = locateInstallTree(root_ + "/1.1.0/korvani");
        ASSERT_TRUE(tree.ok()) << tree.message().toStdString();
        tree_ = *tree;
    }

    // A failed ASSERT returns from this helper alone, so the calling test carries on with the
    // failure recorded. The mode is set by chmod because the mode of a newly created file depends
    // on the umask.
    static void writeFile(const QString& path, const QByteArray& content, int mode) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    }

    // What the program behind <prefix>/bin/korvani prints.
    QByteArray runInstalled() const {
        QProcess process;
        process.start(prefix_ + "/bin/korvani", {});
        EXPECT_TRUE(process.waitForFinished(30000));
        return process.readAllStandardOutput();
    }

    // Deleted with its contents when the fixture goes. Each test gets a new fixture, so changes to
    // the prefix do not reach the next test.
    QTemporaryDir folder_;
    QString prefix_;
    QString root_;
    InstallTree tree_;
};

TEST_F(UpdateInstall, LocatesTheTreeOfTheRunningProgram) {
    EXPECT_EQ(tree_.root, root_);
    EXPECT_EQ(tree_.runningVersion, QStringLiteral("1.1.0"));

    ASSERT_TRUE(QDir().mkpath(folder_.filePath("build/src/app")));
    writeFile(folder_.filePath("build/src/app/korvani"), "#!/bin/sh\n", 0755);
    // A program in a build folder has no version folder and no current link around it. The refusal
    // has to name the path that was asked about.
    const auto fromBuild = locateInstallTree(folder_.filePath("build/src/app/korvani"));
    ASSERT_FALSE(fromBuild.ok());
    EXPECT_TRUE(fromBuild.message().contains(folder_.filePath("build/src/app/korvani")));

    // A version beside the current one is not the installed program.
    ASSERT_TRUE(QDir().mkpath(root_ + "/1.0.0"));
    EXPECT_FALSE(locateInstallTree(root_ + "/1.0.0/korvani").ok());
}

TEST_F(UpdateInstall, InstallsBesideAndSwitchesCurrent) {
    // Names with and without a leading "./" are mixed on purpose and must end up in one tree. The
    // links point to a sibling, to another folder and to their own folder, and none of them leaves
    // the version folder.
    const QByteArray archive = makeArchive({
        folder("./"),
        program("1.2.0"),
        folder("./share"),
        file("./share/notes.txt", "new notes\n", 0664),
        file("lib/libkv.so.1", "library"),  // its folder has no member of its own
        link("lib/libkv.so", "libkv.so.1"),
        link("share/lib", "../lib"),
        link("share/self", "."),
    });
    const auto installed = installUpdate(tree_, archive, "1.2.0");
    ASSERT_TRUE(installed.ok()) << installed.message().toStdString();
    // The result is the program's path inside the new version folder, not the path through
    // current.
    EXPECT_EQ(*installed, root_ + "/1.2.0/korvani");

    EXPECT_EQ(readLinkText(root_ + "/current"), QStringLiteral("1.2.0"));
    EXPECT_EQ(runInstalled(), QByteArray("1.2.0\n"));
    const auto tree = snapshot(root_ + "/1.2.0");
    // The entry "./" adds nothing of its own. notes.txt is packed as 0664 and must arrive as 0644,
    // and lib must be created with 0755.
    const std::map<QString, QByteArray> expected{
        {"korvani", "100755 #!/bin/sh\necho 1.2.0\n"},
        {"share", "40755"},
        {"share/notes.txt", "100644 new notes\n"},
        {"lib", "40755"},
        {"lib/libkv.so.1", "100644 library"},
        {"lib/libkv.so", "120777 -> " + QFile::encodeName(root_) + "/1.2.0/lib/libkv.so.1 libkv.so.1"},
        {"share/lib", "120777 -> " + QFile::encodeName(root_) + "/1.2.0/lib ../lib"},
        {"share/self", "120777 -> " + QFile::encodeName(root_) + "/1.2.0/share ."},
    };
    EXPECT_EQ(tree, expected);

    // The old version stays until the next start clears it.
    EXPECT_TRUE(QFileInfo::exists(root_ + "/1.1.0/korvani"));
    // Hidden names are listed too, so an exact match also shows that no temporary folder or link
    // was left behind.
    const QStringList entries = QDir(root_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                      | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(entries, (QStringList{"1.1.0", "1.2.0", "current"}));
}

TEST_F(UpdateInstall, RefusesBadArchivesAndChangesNothing) {
    // Incompressible, so that half the archive ends inside the member's data.
    QByteArray noise(100000, '\0');
    // The seed is fixed, so the bytes are the same in each run. The unsigned product wraps modulo
    // 2^32, and the shift by 24 keeps the top byte of the state.
    quint32 state = 1;
    for (char& byte : noise)
        byte = char((state = state * 1664525u + 1013904223u) >> 24);
    const QByteArray noisyArchive = makeArchive({program("1.2.0"), file("noise", noise)});
    // Beside the prefix, where an unchecked absolute member would land.
    const QByteArray outside = QFile::encodeName(folder_.filePath("evil"));
    // reason is a piece of the expected message, so a case cannot pass by being refused for
    // something else. Link targets must be followed, not just shortened as text: with here -> ".",
    // the target "here/.." looks like the folder itself, but going through here and then up lands
    // outside. Likewise a/b -> "." puts a/b/l really in a, from where "../../x" leaves the folder.
    const struct {
        const char* name;
        QByteArray archive;
        const char* reason;
    } cases[] = {
        {"absolute member", makeArchive({program("1.2.0"), file(outside.constData(), "x")}), "absolute"},
        {"parent member", makeArchive({program("1.2.0"), file("../evil", "x")}), "\"..\""},
        {"parent inside member", makeArchive({program("1.2.0"), file("share/../../evil", "x")}), "\"..\""},
        {"link outside", makeArchive({program("1.2.0"), link("share/out", "../../evil")}), "outside"},
        {"absolute link", makeArchive({program("1.2.0"), link("passwd", "/etc/passwd")}), "outside"},
        {"link outside through a link",
         makeArchive({program("1.2.0"), link("here", "."), link("up", "here/..")}), "outside"},
        {"link outside through a deeper link",
         makeArchive({program("1.2.0"), link("a/b", "."), link("a/b/l", "../../x")}), "below a link"},
        {"member below a link", makeArchive({program("1.2.0"), link("share", "."), file("share/x", "x")}),
         "below a link"},
        {"link loop", makeArchive({program("1.2.0"), link("loop", "loop/x")}), "outside"},
        {"hard link", makeArchive({program("1.2.0"), {Member::HardLink, "again", "korvani", 0755}}), "hard link"},
        {"fifo", makeArchive({program("1.2.0"), {Member::Fifo, "pipe", {}, 0644}}), "no file, folder or link"},
        {"no program", makeArchive({file("share/notes.txt", "x")}), "no executable korvani"},
        {"program not executable", makeArchive({file("korvani", "#!/bin/sh\n", 0644)}), "no executable korvani"},
        {"program is a folder", makeArchive({folder("korvani"), file("korvani/x", "x")}), "no executable korvani"},
        {"program below a folder", makeArchive({file("bin/korvani", "#!/bin/sh\n", 0755)}), "no executable korvani"},
        {"program twice", makeArchive({program("1.2.0"), link("korvani", "share")}), "twice"},
        {"not compressed", makeArchive({program("1.2.0")}, false), "gzip"},
        {"garbage", QByteArray("this is no archive").repeated(50), "update archive"},
        {"cut short", noisyArchive.left(noisyArchive.size() / 2), "update archive"},
        {"empty", QByteArray(), "update archive"},
    };
    // One snapshot serves all the cases, because none of them may change the prefix.
    const auto before = snapshot(prefix_);
    for (const auto& c : cases) {
        const auto installed = installUpdate(tree_, c.archive, "1.2.0");
        // An archive accepted by mistake ends the test here, since it would have changed the
        // prefix that the later cases are compared with.
        ASSERT_FALSE(installed.ok()) << c.name;
        EXPECT_TRUE(installed.message().contains(QLatin1String(c.reason)))
            << c.name << ": " << installed.message().toStdString();
        EXPECT_EQ(snapshot(prefix_), before) << c.name;
    }
    // This path lies beside the prefix, where the snapshots do not look, so it needs a check of
    // its own.
    EXPECT_FALSE(QFileInfo::exists(folder_.filePath("evil")));
}

TEST_F(UpdateInstall, RefusesTheRunningVersionAndNamesThatAreNoVersion) {
    // The archive itself is well formed, so the refusals have to come from the version argument:
    // the running version, the name of the link, a path leaving the root, a temporary name, an
    // empty name and one with two numbers instead of three.
    const QByteArray archive = makeArchive({program("1.1.0")});
    const auto before = snapshot(prefix_);
    for (const char* version : {"1.1.0", "current", "../1.2.0", ".partial-1", "", "1.2"})
        EXPECT_FALSE(installUpdate(tree_, archive, version).ok()) << version;
    EXPECT_EQ(snapshot(prefix_), before);
}

TEST_F(UpdateInstall, ReplacesAStaleFolderOfTheSameVersion) {
    ASSERT_TRUE(QDir().mkpath(root_ + "/1.2.0/share"));
    writeFile(root_ + "/1.2.0/share/stale", "half of an earlier attempt", 0644);
    const auto installed = installUpdate(tree_, makeArchive({program("1.2.0")}), "1.2.0");
    ASSERT_TRUE(installed.ok()) << installed.message().toStdString();
    // Exactly one entry may remain: the stale folder is replaced as a whole, not merged with the
    // new files.
    EXPECT_EQ(QDir(root_ + "/1.2.0").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"korvani"});
    EXPECT_EQ(runInstalled(), QByteArray("1.2.0\n"));
    EXPECT_EQ(QDir(root_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"1.1.0", "1.2.0", "current"}));
}

TEST_F(UpdateInstall, RefusesAnUnwritablePrefixNamingIt) {
    // Root can write whatever the permission bits say, so the install would not be refused.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, where permissions do not stop writes";
    const auto before = snapshot(prefix_);
    // With 0555 the folder can still be read and entered, but no entry can be added, renamed or
    // removed. The write permission is given back before the first check that can end the test, so
    // that the temporary folder can be deleted.
    ASSERT_EQ(::chmod(QFile::encodeName(root_).constData(), 0555), 0);
    const auto installed = installUpdate(tree_, makeArchive({program("1.2.0")}), "1.2.0");
    ::chmod(QFile::encodeName(root_).constData(), 0755);
    ASSERT_FALSE(installed.ok());
    EXPECT_TRUE(installed.message().contains(prefix_)) << installed.message().toStdString();
    EXPECT_EQ(snapshot(prefix_), before);
}

TEST_F(UpdateInstall, RemovesOldVersionsAndLeftovers) {
    // After this, current points to 1.2.0 while 1.1.0 is still on disk, as it is just before the
    // first start of the new version.
    ASSERT_TRUE(installUpdate(tree_, makeArchive({program("1.2.0")}), "1.2.0").ok());
    // What interrupted installs leave, and what is not ours to remove.
    ASSERT_TRUE(QDir().mkpath(root_ + "/.partial-1.3.0-abc123/share"));
    // A version with a pre-release suffix counts as an old version too and has to go.
    ASSERT_TRUE(QDir().mkpath(root_ + "/1.0.0-rc.1"));
    ASSERT_TRUE(QFile::link("1.1.0", root_ + "/.current-xyz"));
    ASSERT_TRUE(QDir().mkpath(root_ + "/plugins"));
    // A link is kept even when its name reads as a version; only real version folders are removed.
    ASSERT_TRUE(QFile::link("1.1.0", root_ + "/2.0.0"));

    // tree_ still names 1.1.0 as the running version, so the tree is located again from the new
    // program, as a restart would do.
    const auto restarted = locateInstallTree(root_ + "/1.2.0/korvani");
    ASSERT_TRUE(restarted.ok()) << restarted.message().toStdString();
    // The list stays empty although folders were removed, so it does not report the removed names.
    EXPECT_EQ(removeOldVersions(*restarted), QStringList{});
    // 2.0.0 points to the removed 1.1.0 and now dangles; QDir lists such a link only with the
    // System filter.
    EXPECT_EQ(QDir(root_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"1.2.0", "2.0.0", "current", "plugins"}));
    EXPECT_EQ(runInstalled(), QByteArray("1.2.0\n"));
}

}  // namespace
}  // namespace korvani
