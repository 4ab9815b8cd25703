#pragma once

#include <QString>

// The permission slip for the setup run mode. Only the updater may start a
// program in that mode: before it starts the new program it writes a token
// into its private download folder (mode 0600) that names the program to be
// replaced and the SHA-256 of the new program, and hands the token's random
// value to the new program in its environment. The new program replaces
// nothing unless the file holds that value, names the path it was given and
// the hash of its own file. A token is used once: redeeming it with its
// value deletes it, whatever comes of it; a wrong value leaves it alone.
namespace SetupToken {

// The environment variable that carries the token's value.
inline constexpr char kEnvironmentName[] = "FENWRAY_SETUP_TOKEN";

// The token file in the updater's download folder; empty without a cache
// folder.
QString FilePath();

// Writes a fresh token for putting newProgram in place of target. Returns
// its value, or an empty text with the reason in why.
QString Write(const QString &target, const QString &newProgram, QString *why = nullptr);

// Checks the token file against the value the program was started with,
// then takes it away and checks the target it was given and its own file.
// Empty when the setup may go on, else why not. Nothing but the token
// file is touched, and that only with the right value.
QString Redeem(const QString &value, const QString &target, const QString &ownProgram);

// Redeem with the value of the environment variable, for the program's own
// file (the running executable).
QString Check(const QString &target, const QString &ownProgram);

// The SHA-256 of a file in hexadecimal; empty when it cannot be read.
QString FileHash(const QString &path);

} // namespace SetupToken
