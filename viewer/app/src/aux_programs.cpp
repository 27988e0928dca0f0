// Auxiliary programs: resolved in the program folder (never through PATH), started with argument vectors.
#include "aux_programs.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

// Starts helper programs by full path from one folder and opens documents through a replaceable
// function. The driver check runs detached, while the adapter settings and the firmware updater
// share one QProcess, so only one of those two can run at a time.
AuxPrograms::AuxPrograms(const QString& programDir, QObject* parent)
    : QObject(parent)
    , programDir_(programDir)
    , startDetached_([](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    })
    , openDocument_([](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
{
}

AuxPrograms::~AuxPrograms()
{
    // Destroying the object ends a helper that still runs in the shared process, waiting up to 30
    // seconds for it to go.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(30000);
    }
}

QString AuxPrograms::programPath(const QString& name) const
{
    return QDir(programDir_).filePath(name);
}

void AuxPrograms::startDriverCheck()
{
    startDetached_(programPath("CheckZUBVDrv.exe"), {});
}

bool AuxPrograms::startNicSettings(const QString& cardId, const std::string& language)
{
    if (process_.state() != QProcess::NotRunning)
        return false;
    // The comparison is exact, so "English" gives "0" and "english" gives "1".
    const QString lang = language == "English" ? "0" : "1";
    // Each argument is its own list element, so a card id with spaces stays whole. The start is
    // asynchronous: true means it was requested, not that it succeeded.
    process_.start(programPath("ZubSetNICCfg.exe"), { "-l", lang, "-n", cardId }, QIODevice::ReadWrite);
    return true;
}

void AuxPrograms::startFirmwareUpdater()
{
    // A request made while the shared process is busy is dropped without notice.
    if (process_.state() != QProcess::NotRunning)
        return;
    process_.start(programPath("UpdateGigE.exe"), {}, QIODevice::ReadWrite);
}

void AuxPrograms::openDocument(const QString& path)
{
    openDocument_(path);
}
