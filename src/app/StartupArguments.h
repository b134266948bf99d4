#pragma once

#include <QString>
#include <QStringList>

class QQmlApplicationEngine;

namespace rv::app {

class FileOpenEventHandler;

inline constexpr char kCustomUrlPrefix[] = "rivvel://";
inline constexpr int kStartupDocumentDelayMs = 100;
inline constexpr int kStartupUrlDelayMs = 200;

// What a start-up does with one command-line argument; the first rule that
// fits wins, so "RIVVEL://x" (the prefix test is case-sensitive) is ignored.
enum class StartupArgument { CustomUrl, SvgFile, ProjectFile, Ignored };
StartupArgument classifyStartupArgument(const QString &argument);

// What a second process hands to the running one, in order: the
// "rivvel://" arguments and, where the system doesn't deliver file-open
// events to a running program (everywhere but macOS), the documents it can
// open (drawings, text documents, projects) as "file://" URLs.
QStringList handOffArguments(const QStringList &arguments);

// Tries the running instance for 500 ms. When it answers, the hand-off
// arguments are written to it as lines (nothing is written without any) and
// true is returned: this process then has nothing more to do.
bool handOffToRunningInstance(const QStringList &arguments);

// Arms one timer per argument: custom URLs reach the handler after 200 ms,
// SVG files the root's loadFileFromStartup and projects its
// loadProjectFromStartup (as a "file://" URL text) after 100 ms. The root is
// looked up only when a timer fires, so a failed root just makes them no-ops.
void scheduleStartupArguments(
    const QStringList &arguments, QQmlApplicationEngine &engine, FileOpenEventHandler &handler);

}  // namespace rv::app
