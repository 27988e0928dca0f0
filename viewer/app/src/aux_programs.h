// The programs and documents the viewer starts outside itself, all from the program's own folder.
#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <functional>

class AuxPrograms : public QObject {
    Q_OBJECT

public:
    // Starts a program detached with an argument vector; replaceable for tests.
    using DetachedStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
    // Opens a document with the desktop's viewer; replaceable for tests.
    using DocumentOpener = std::function<void(const QString& path)>;

    AuxPrograms(const QString& programDir, QObject* parent = nullptr);
    ~AuxPrograms() override;

    void setDetachedStarter(DetachedStarter starter) { startDetached_ = std::move(starter); }
    void setDocumentOpener(DocumentOpener opener) { openDocument_ = std::move(opener); }

    // The driver check, detached and without arguments.
    void startDriverCheck();
    // The network-adapter settings tool with "-l", 0 for English or 1 otherwise, "-n" and the card id;
    // false (and nothing started) while an auxiliary program still runs.
    bool startNicSettings(const QString& cardId, const std::string& language);
    // The firmware updater, in the same process slot.
    void startFirmwareUpdater();
    void openDocument(const QString& path);

    QProcess& process() { return process_; }
    QString programPath(const QString& name) const;

private:
    QString programDir_;
    QProcess process_;
    DetachedStarter startDetached_;
    DocumentOpener openDocument_;
};
