#pragma once

#include "app/AccountRecipes.h"
#include "app/MainSettings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// What one run may change besides the stored settings. Nothing of it is
// written back.
struct TRunSettings
{
    TMainSettings Main;
    QString DateOrder; // "M/D/Y", "D/M/Y" or "Y/M/D" when given; empty leaves the recogniser's own
    int Year = 0;      // the year for dates written without one; 0 leaves this year
    QString InputEncoding; // an ICU converter name for delimited-text inputs; empty: detected
    bool AllowTruncated = false; // write what an input that is cut short held
    bool SkipInvalid = false;    // write an input's rows, leaving out those that cannot be read
    // --account SOURCE=ACCTID;TYPE;CURRENCY, in the order given.
    QList<QPair<QString, TAccountRecipe>> Accounts;
};

struct TCommandLine;

// One option of the command line. GNU style: "--name=value" or "--name
// value" for an option with a value, "-x" for its letter, "--" ends the
// options. A row may change the run's settings (Apply), run instead of a
// conversion (Run), or only be kept in TCommandLine::Values for whoever
// asks for it.
struct TOptionRow
{
    QString Name;      // long form without "--"
    QChar Letter;      // short form without "-"; null for none
    QString ValueName; // how the help calls the value; empty for an option without one
    QString Help;      // one line of --help
    // Checks the value and changes the run; answers why a value is refused
    // (a usage error), empty when it is taken. Also called on scratch
    // settings while parsing, so a bad value fails before anything is read.
    std::function<QString(const QString &value, TRunSettings &run)> Apply;
    // A stand-alone command: runs in place of a conversion, with no display,
    // and its result is the exit status.
    std::function<int(const TCommandLine &commandLine)> Run;
    // The values the option takes, for shell completion; empty for a free
    // value. The same list that Apply checks against.
    std::function<QStringList()> Values;
};

// The options, in the order --help lists them.
const std::vector<TOptionRow> &CommandLineOptions();

// Exit statuses of the program.
enum TExitStatus : int { esOK = 0, esFailed = 1, esUsage = 2 };

// A command line taken apart, once: what the run is asked to do (the
// mode), the files, the options given. The quiet conversion, --open and
// the window's start-up all take it as it is.
struct TCommandLine
{
    enum class TAction {
        Window,     // no files, or a single .qfx name for the file box
        Open,       // --open: the window, with every named file loaded
        Convert,    // INPUT... OUTPUT.qfx
        Command,    // a stand-alone command (--help, --version, ...)
        UsageError, // Error says what was expected
    };
    TAction Action = TAction::Window;
    QString Error;
    QStringList Files;                                // the arguments that are not options
    QList<QPair<const TOptionRow *, QString>> Given;  // every option given, in order, with its value
    const TOptionRow *Command = nullptr;              // the first stand-alone command given
    // The files split up. For a conversion: the profile named first (when
    // the profiles folder has it), the statements to read, and the .qfx to
    // write, which is empty when nothing is left to read after the profile.
    // For the window and --open every file is an input.
    QString Profile;
    QStringList Inputs;
    QString Output;

    bool Has(const QString &name) const;
    QString Value(const QString &name) const; // the last value given, empty when none
    bool Verbose() const { return Has(QStringLiteral("verbose")); }
    // Applies the options given to the run's settings, in their order.
    void ApplyTo(TRunSettings &run) const;
};

// args: the arguments without the program's own path. profilesFolder,
// with its trailing separator, is where a profile named first would be
// ("<name>.csvmap"); empty: no profile is looked for.
TCommandLine ParseCommandLine(const QStringList &args, const QString &profilesFolder = QString());
// The program's own arguments: after a failed setup step they count as none.
TCommandLine ParseProgramArguments(const QStringList &args, const QString &profilesFolder);

// The --help text; settingsFile is the path of the settings file it names.
QString HelpText(const QString &settingsFile);
QString VersionText();

// The shell completion script for "bash" or "zsh" from the option table;
// empty for another shell.
QString CompletionScript(const QString &shell);

// The extensions of the statement files the program reads, lower case
// without the dot, for the completion's file names.
QStringList InputExtensions();
