#pragma once

#include <QString>

namespace torvex {

// The settings file: an INI file of sections and key=value lines, every value
// text. It lives at Kelvora/TORVEX_Pilot/TORVEX_Pilot.ini under the user's
// configuration folder. A write is on disk when the call returns. Reads parse
// the file once and again only when it changed (by this program or any other).
//
// Values are read as typed: the text after '=' without the spaces around it
// (';', '#', quotes and backslashes are part of the value). A value written
// by the program is in the form QSettings writes (ToWrittenForm), so files
// of earlier versions read the same; rewriting one key leaves every other line
// of the file as it was.
//
// A file that cannot serve as settings (not UTF-8 text, absurdly large) reads
// as empty: every read gives its default. The next write moves it aside to
// TORVEX_Pilot.ini.bad (.bad.2, … when that is taken), untouched, and starts a
// fresh file. A file that cannot be read at all is never written over: reads
// give defaults and writes are dropped until it is mended.

// Full path of the settings file; its folders are created when missing.
// Empty when the user has no configuration folder at all.
QString ProfilePath();

// One value exactly as it was written; strDefault when the file, the key or the
// folder is missing or unusable. At most 519 characters are returned. A value
// typed into the file by hand reads as the text after '=' (commas and all).
QString ReadProfileValue(const QString& strSection, const QString& strKey, const QString& strDefault);

// Writes one value at once (flushed to disk). Failures are not reported.
void WriteProfileValue(const QString& strSection, const QString& strKey, const QString& strValue);

// What is wrong with the settings file, for the operator; empty when nothing is.
QString ProfileProblem();

// A value as the file holds it when the program writes it: QSettings' INI
// form of a text (quoted where it holds ';', ',' or '=' or begins or ends with
// a space; '"' and '\' escaped; a leading '@' doubled).
QString ToWrittenForm(const QString& strValue);

// Makes sure every folder of a path exists; false when a part of it exists but
// is not a folder or cannot be created.
bool CreateFolders(const QString& strPath);

} // namespace torvex
