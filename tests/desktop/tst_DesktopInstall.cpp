// `cmake --install` into a throw-away root, then the installed tree as a
// desktop sees it: the menu entry and metadata pass the freedesktop
// validators, the file types name our statements, and a program started
// from the installed bin/ finds its data under the same prefix.
#include "support/platform/AppPaths.h"
#include "support/platform/KnownFolders.h"

#include <QtTest>

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// A skip must leave the test function itself, so this is a macro: QSKIP in
// a helper would return from the helper only.
#define RequireTool(name, package)                                                                    \
    do {                                                                                              \
        if (QStandardPaths::findExecutable(QStringLiteral(name)).isEmpty())                           \
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (Debian package %2)")                \
                                 .arg(QStringLiteral(name), QStringLiteral(package))));               \
    } while (false)

namespace {

// Base name shared by the menu entry, file type package, metadata and icons. The paths below are
// built from it, so it has to change together with the names the build installs.
const QString DesktopId = QStringLiteral("example.brinmoor.Fenwray");

// Outcome of one external program. ExitCode and Output mean something for a verdict when Finished
// is true, so most checks test Finished first or along with them.
struct TToolRun
{
    // False when the program could not start, ran out of time or crashed; an exit code other than
    // 0 still counts as finished.
    bool Finished = false;
    int ExitCode = -1;
    // Standard output and standard error together, in the order they arrived, decoded as UTF-8.
    QString Output;
};

// Runs a program to its end and blocks meanwhile. The arguments go over as a list with no shell
// between, so a path with spaces needs no quoting. The environment given replaces the inherited
// one as a whole; a caller that wants one more variable starts from systemEnvironment() and
// inserts into it.
TToolRun RunTool(const QString &program, const QStringList &args,
                 const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    // Tools differ in which stream they complain on; merged, the complaint reaches Output and with
    // it the failure message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    TToolRun run;
    // waitForFinished() is false when the start failed or two minutes passed, and a crash shows in
    // exitStatus() alone, so both are asked. A program still running at that point is killed when
    // p is destroyed.
    run.Finished = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    run.ExitCode = p.exitCode();
    run.Output = QString::fromUtf8(p.readAll());
    return run;
}

// Width and height from a PNG's header chunk, or an invalid size.
QSize PngSize(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QSize();
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk name, 4
    // of width, 4 of height.
    const QByteArray head = f.read(24);
    // The length is tested first, because a shorter file would let be32() below index past the
    // end.
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return QSize();
    // Reads four bytes, highest first: 00 00 01 00 gives 256. The uchar casts matter where char is
    // signed; a byte of 0x80 or more would otherwise turn negative and fill the upper bits when
    // combined.
    const auto be32 = [&](int at) {
        return int((uchar(head[at]) << 24) | (uchar(head[at + 1]) << 16) | (uchar(head[at + 2]) << 8) | uchar(head[at + 3]));
    };
    return QSize(be32(16), be32(20));
}

} // namespace

// Installs once in initTestCase() and lets the test functions look at that one tree through
// Installed(). They leave the tree as installed, except that fileTypes() adds the MIME database
// files to it; debianPackage() builds its package in a folder of its own. FRoot removes the tree
// when the object is destroyed.
class TestDesktopInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir FRoot;
    // The folder that stands for /usr, without a slash at the end. It stays empty until the
    // install has succeeded.
    QString FPrefix;

    // Joins with one slash and keeps a slash at the end of relative, which
    // installedProgramFindsItsData() relies on.
    QString Installed(const QString &relative) const { return FPrefix + QLatin1Char('/') + relative; }


private slots:
    // CMake puts DESTDIR in front of the prefix, so bin/fenwray lands in <root>/usr/bin/fenwray
    // while the install still works with /usr as its prefix. Passing the temporary folder as the
    // prefix itself would test other paths than a package uses. When a check fails here, Qt Test
    // runs none of the test functions.
    void initTestCase()
    {
        QVERIFY(FRoot.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DESTDIR"), FRoot.path());
        const TToolRun run = RunTool(QStringLiteral(FENWRAY_CMAKE_COMMAND),
                                     {QStringLiteral("--install"), QStringLiteral(FENWRAY_BUILD_DIR),
                                      QStringLiteral("--prefix"), QStringLiteral("/usr")},
                                     env);
        QVERIFY2(run.Finished && run.ExitCode == 0, qPrintable(run.Output));
        FPrefix = FRoot.path() + QStringLiteral("/usr");
    }

    // Paths are relative to the prefix. The man page and the guide get a row when their source
    // exists; otherwise the row is absent and nothing is reported for them.
    void installedTree_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("program") << QStringLiteral("bin/fenwray");
        QTest::newRow("window program") << QStringLiteral("bin/fenwray-window");
        QTest::newRow("menu entry") << QStringLiteral("share/applications/%1.desktop").arg(DesktopId);
        QTest::newRow("file types") << QStringLiteral("share/mime/packages/%1.xml").arg(DesktopId);
        QTest::newRow("metadata") << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(DesktopId);
        QTest::newRow("scalable icon") << QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(DesktopId);
        // Parts written on other branches are installed once they exist.
        const QString source = QStringLiteral(FENWRAY_SOURCE_DIR);
        if (QFileInfo::exists(source + QStringLiteral("/doc/fenwray.1")))
            QTest::newRow("man page") << QStringLiteral("share/man/man1/fenwray.1.gz");
        if (QFileInfo::exists(source + QStringLiteral("/data/guide/index.html")))
            QTest::newRow("user guide") << QStringLiteral("share/fenwray/guide/index.html");
    }

    // A file must exist and hold something, since an empty file would pass a plain existence
    // check; programs must also carry the executable bit. For the man page without gzip, cutting
    // three characters turns fenwray.1.gz into fenwray.1.
    void installedTree()
    {
        QFETCH(QString, path);
        // Without gzip the build installs the man page as it is.
        if (path.endsWith(QLatin1String(".gz")) && QStandardPaths::findExecutable(QStringLiteral("gzip")).isEmpty())
            path.chop(3);
        const QFileInfo info(Installed(path));
        QVERIFY2(info.isFile(), qPrintable(path));
        QVERIFY(info.size() > 0);
        if (path.startsWith(QLatin1String("bin/")))
            QVERIFY(info.isExecutable());
    }

    // Each size is its own render: a wrong or swapped file shows as the
    // wrong pixel size.
    void iconSizes_data()
    {
        QTest::addColumn<int>("size");
        // Must match the sizes the build installs; a size added there is not checked until it is
        // listed here.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d px", size) << size;
    }

    // A file that is missing or is no PNG gives an invalid size, which differs from the expected
    // one too, so no separate existence check is needed.
    void iconSizes()
    {
        QFETCH(int, size);
        // One arg() fills both places of %1: size 48 gives hicolor/48x48/apps.
        const QString path = Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(DesktopId));
        QCOMPARE(PngSize(path), QSize(size, size));
    }

    // Only data the program reads is installed next to it, and a program
    // in <prefix>/bin finds each file there, before the source tree's copy.
    void installedProgramFindsItsData()
    {
        // The slash at the end counts: mid() below then cuts
        // <prefix>/share/fenwray/guide/index.html down to guide/index.html, with no slash in
        // front.
        const QString dataFolder = Installed(QStringLiteral("share/fenwray/"));
        QVERIFY(!QFileInfo::exists(dataFolder + QStringLiteral("icons")));
        QVERIFY(!QFileInfo::exists(dataFolder + QStringLiteral("linux")));
        QStringList files;
        for (QDirIterator it(dataFolder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << it.next();
        // With no files the loop below would compare nothing and still pass; a skip makes that
        // visible.
        if (files.isEmpty())
            QSKIP("no data files are shipped yet");
        // Has to be a named object that lives through the loop: a temporary would be destroyed at
        // the end of this statement, before the first lookup.
        TScopedExecutablePath exe(Installed(QStringLiteral("bin/fenwray")));
        for (const QString &file : files) {
            const QString relative = file.mid(dataFolder.size());
            // Compares whole paths, so a copy of the same file found in the source tree fails the
            // test.
            QCOMPARE(FindAppDataFile(relative), file);
        }
    }

    // The Debian package: its dependencies come from dpkg-shlibdeps, it
    // holds the installed tree, and lintian finds no error in it.
    void debianPackage()
    {
        RequireTool("dpkg-shlibdeps", "dpkg-dev");
        RequireTool("dpkg-deb", "dpkg");
        RequireTool("lintian", "lintian");
        QTemporaryDir out;
        // Takes the cpack beside the cmake that configured the build, not whichever comes first on
        // PATH.
        const QString cpack = QFileInfo(QStringLiteral(FENWRAY_CMAKE_COMMAND)).absolutePath() + QStringLiteral("/cpack");
        // The package is written below the temporary folder given with -B, so a package left in
        // the build tree by an earlier run cannot be picked up.
        const TToolRun pack = RunTool(cpack, {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                              QStringLiteral(FENWRAY_BUILD_DIR "/CPackConfig.cmake"),
                                              QStringLiteral("-B"), out.path()});
        QVERIFY2(pack.Finished && pack.ExitCode == 0, qPrintable(pack.Output));
        const QStringList debs = QDir(out.path()).entryList({QStringLiteral("fenwray_*.deb")}, QDir::Files);
        // Guards debs.first() below, and fails if packaging is split into several packages with
        // this name pattern.
        QCOMPARE(debs.size(), 1);
        const QString deb = out.filePath(debs.first());

        const TToolRun info = RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Depends")});
        QVERIFY2(info.ExitCode == 0, qPrintable(info.Output));
        // Searched as parts of the field, since Debian puts version numbers and suffixes into such
        // names: libicu matches libicu72, and libqt6core6 matches libqt6core6t64.
        for (const char *library : {"libqt6widgets6", "libqt6core6", "libicu"})
            QVERIFY2(info.Output.contains(QLatin1String(library)), qPrintable(info.Output));

        const TToolRun contents = RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb});
        QVERIFY2(contents.ExitCode == 0, qPrintable(contents.Output));
        // The listing ends a regular file's line with its path, so the line break is part of what
        // is searched. Without it ./usr/bin/fenwray would be found inside
        // ./usr/bin/fenwray-window, and a missing program would go unnoticed.
        for (const QString &path : {QStringLiteral("./usr/bin/fenwray"), QStringLiteral("./usr/bin/fenwray-window"),
                                    QStringLiteral("./usr/share/applications/%1.desktop").arg(DesktopId),
                                    QStringLiteral("./usr/share/mime/packages/%1.xml").arg(DesktopId),
                                    QStringLiteral("./usr/share/icons/hicolor/48x48/apps/%1.png").arg(DesktopId),
                                    QStringLiteral("./usr/share/doc/fenwray/copyright")})
            QVERIFY2(contents.Output.contains(path + QLatin1Char('\n')), qPrintable(path));

        const TToolRun recommends = RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Recommends")});
        QVERIFY2(recommends.Output.contains(QLatin1String("qt6-translations-l10n")), qPrintable(recommends.Output));

        // Pedantic: only informational tags may remain, and those the
        // package has reasons for (see below).
        const TToolRun lint = RunTool(QStringLiteral("lintian"), {QStringLiteral("--allow-root"), QStringLiteral("--pedantic"),
                                                                  QStringLiteral("--tag-display-limit"), QStringLiteral("0"), deb});
        // The exit code is left out on purpose of the check: the verdict is read from the tags in
        // the output below.
        QVERIFY(lint.Finished);
        // MultilineOption lets ^ match at the start of a line anywhere in the output; without it
        // only the first line would be tested. E: marks an error and W: a warning, and either one
        // fails.
        QVERIFY2(!lint.Output.contains(QRegularExpression(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption)),
                 qPrintable(lint.Output));
        // Hardened as Debian's own programs, and no word of another language
        // taken for a misspelling.
        for (const char *tag : {"hardening-no-bindnow", "hardening-no-fortify-functions", "hardening-no-pie",
                                "hardening-no-relro", "spelling-error-in-binary"})
            QVERIFY2(!lint.Output.contains(QLatin1String(tag)), qPrintable(lint.Output));
    }

    // The installed completion scripts load, and complete the option values
    // and statement file names from the program's own tables.
    void shellCompletion_data()
    {
        QTest::addColumn<QString>("words"); // the command line, the last word being completed
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("option") << QStringLiteral("fenwray --enc") << QStringList{QStringLiteral("--encoding")};
        QTest::newRow("value with a space") << QStringLiteral("fenwray --account-type cr")
                                            << QStringList{QStringLiteral("CREDIT\\ CARD"), QStringLiteral("CREDITLINE")};
        // Bash splits a command line at = as well as at blanks by default, so the script sees the
        // sign as a word of its own. The row is written already split.
        QTest::newRow("value after =") << QStringLiteral("fenwray --date-order = d")
                                       << QStringList{QStringLiteral("D/M/Y")};
        // The space at the end means an empty word is being completed. Both statement files and
        // the folder are offered, whatever the case of the extension; notes.txt is not.
        QTest::newRow("statement files") << QStringLiteral("fenwray ")
                                         << QStringList{QStringLiteral("June.QIF"), QStringLiteral("may.ofx"), QStringLiteral("sub")};
    }

    // Calls the completion function directly in a non-interactive bash: the variables the shell
    // would set are filled by hand, and the candidates are printed one per line.
    void shellCompletion()
    {
        QFETCH(QString, words);
        QFETCH(QStringList, expected);
        RequireTool("bash", "bash");
        QTemporaryDir folder;
        for (const char *name : {"June.QIF", "may.ofx", "notes.txt"}) {
            QFile f(folder.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
        const QString script = Installed(QStringLiteral("share/bash-completion/completions/fenwray"));
        // An empty last word has to be written out. "fenwray " becomes COMP_WORDS=(fenwray ''),
        // two words with index 1 being completed; without the quotes the array would hold just the
        // program name and the index would be 0.
        QString array = words;
        if (array.endsWith(u' '))
            array += QStringLiteral("''");
        // printf follows a semicolon, so it runs and sets the exit code even when the chain before
        // it broke off. A script that does not load is therefore noticed by the missing "complete"
        // line, not by the exit code. The three values are filled by one arg() call, so a % sign
        // inside a path is not taken for a place to fill.
        const QString program = QStringLiteral("cd '%1' && source '%2' && complete -p fenwray && COMP_WORDS=(%3) && "
                                               "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _fenwray; "
                                               "printf '%s\\n' \"${COMPREPLY[@]}\"")
                                    .arg(folder.path(), script, array);
        const TToolRun run = RunTool(QStringLiteral("bash"), {QStringLiteral("-c"), program});
        QVERIFY2(run.Finished && run.ExitCode == 0, qPrintable(run.Output));
        QStringList lines = run.Output.split(u'\n', Qt::SkipEmptyParts);
        // takeFirst() also removes the registration line, so what remains is the candidates. The
        // test for an empty list has to come first, as takeFirst() needs an element.
        QVERIFY2(!lines.isEmpty() && lines.takeFirst() == QLatin1String("complete -F _fenwray fenwray"), qPrintable(run.Output));
        // Both lists are sorted because the order of the candidates is not part of what is tested.
        lines.sort();
        expected.sort();
        QCOMPARE(lines, expected);
    }

    // With -n zsh reads the script without running it, so this finds syntax errors but says
    // nothing about the candidates offered.
    void zshCompletionParses()
    {
        RequireTool("zsh", "zsh");
        const TToolRun run = RunTool(QStringLiteral("zsh"), {QStringLiteral("-n"),
                                     Installed(QStringLiteral("share/zsh/vendor-completions/_fenwray"))});
        QVERIFY2(run.Finished && run.ExitCode == 0, qPrintable(run.Output));
    }

    void menuEntryValidates()
    {
        RequireTool("desktop-file-validate", "desktop-file-utils");
        const TToolRun run = RunTool(QStringLiteral("desktop-file-validate"),
                                     {Installed(QStringLiteral("share/applications/%1.desktop").arg(DesktopId))});
        QVERIFY(run.Finished);
        // It reports hints on success too; only errors fail.
        QVERIFY2(run.ExitCode == 0 && !run.Output.contains(QLatin1String("error:")), qPrintable(run.Output));
    }

    // --no-net keeps the result independent of the network: links in the metadata are not fetched.
    void metadataValidates()
    {
        RequireTool("appstreamcli", "appstream");
        const TToolRun run = RunTool(QStringLiteral("appstreamcli"),
                                     {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                      Installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(DesktopId))});
        QVERIFY(run.Finished);
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Output));
    }

    // xdg-mime asks GIO under a GNOME session, which reads XDG_DATA_HOME;
    // its generic path asks `file`, which knows only the system database.
    void fileTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("type");
        const QByteArray qif = "!Type:Bank\nD01/02/2024\nT-12.50\nPGrocer\n^\n";
        // The same bytes serve june.ofx, june.qfx and june.qbo, so in those rows the extension
        // alone decides the type.
        const QByteArray sgml = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<SIGNONMSGSRSV1>\n</OFX>\n";
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                               "<?OFX OFXHEADER=\"200\" VERSION=\"220\" SECURITY=\"NONE\"?>\n<OFX>\n</OFX>\n";
        const QString qw = QStringLiteral("application/x-qw");
        const QString ofx = QStringLiteral("application/x-ofx");
        QTest::newRow("qif") << QStringLiteral("june.qif") << qif << qw;
        QTest::newRow("QIF in capitals") << QStringLiteral("JUNE.QIF") << qif << qw;
        QTest::newRow("ofx") << QStringLiteral("june.ofx") << sgml << ofx;
        QTest::newRow("qfx") << QStringLiteral("june.qfx") << sgml << QStringLiteral("application/vnd.intu.qfx");
        QTest::newRow("qbo") << QStringLiteral("june.qbo") << sgml << QStringLiteral("application/vnd.intu.qbo");
        QTest::newRow("qfx in XML form") << QStringLiteral("june.qfx") << xml << QStringLiteral("application/vnd.intu.qfx");
        // From here on the name has no extension and the type must come from the content. The last
        // two rows guard the other direction: foreign XML, and plain text that merely mentions the
        // words, must not be claimed.
        QTest::newRow("no extension, QIF type header") << QStringLiteral("statement") << qif << qw;
        QTest::newRow("no extension, QIF after byte order mark") << QStringLiteral("statement") << QByteArray("\xEF\xBB\xBF" + qif) << qw;
        QTest::newRow("no extension, QIF account list") << QStringLiteral("statement") << QByteArray("!Account\nNChecking\nTBank\n^\n") << qw;
        QTest::newRow("no extension, QIF option header") << QStringLiteral("statement") << QByteArray("!Option:AutoSwitch\n!Account\n") << qw;
        QTest::newRow("no extension, OFX header") << QStringLiteral("statement") << sgml << ofx;
        QTest::newRow("no extension, OFX after byte order mark") << QStringLiteral("statement") << QByteArray("\xEF\xBB\xBF" + sgml) << ofx;
        QTest::newRow("no extension, OFX in XML form") << QStringLiteral("statement") << xml << ofx;
        QTest::newRow("no extension, other XML") << QStringLiteral("statement") << QByteArray("<?xml version=\"1.0\"?>\n<note/>\n") << QStringLiteral("application/xml");
        QTest::newRow("no extension, other text") << QStringLiteral("statement") << QByteArray("Type: Bank\nOFX files come later\n") << QStringLiteral("text/plain");
    }

    // Builds the MIME database inside the installed tree if needed, writes the row's content to a
    // fresh file and asks xdg-mime for its type.
    void fileTypes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, type);
        RequireTool("update-mime-database", "shared-mime-info");
        RequireTool("xdg-mime", "xdg-utils");
        RequireTool("gio", "libglib2.0-bin");

        // GIO looks for mime/ below this folder, so the installed definitions are used without
        // touching the user's own data folder.
        const QString dataHome = Installed(QStringLiteral("share"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        // The first row to get here builds the database, later rows reuse it.
        if (!QFileInfo::exists(dataHome + QStringLiteral("/mime/mime.cache"))) {
            const TToolRun update = RunTool(QStringLiteral("update-mime-database"), {dataHome + QStringLiteral("/mime")}, env);
            QVERIFY2(update.Finished && update.ExitCode == 0, qPrintable(update.Output));
        }

        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), content.size());
        // Writes are buffered; without closing first, xdg-mime could read an empty file and the
        // rows without an extension would fail.
        f.close();
        const TToolRun run = RunTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), path}, env);
        QVERIFY(run.Finished);
        QCOMPARE(run.Output.trimmed(), type);
    }
};

// No window is opened in this process, so a core application is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestDesktopInstall)
#include "tst_DesktopInstall.moc"
