// The busy or result tip: a spinning or status pixmap, a white text and an optional folder link.
#pragma once

#include "operationtip_export.h"

#include <QDialog>
#include <QPixmap>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>

namespace Ui {
class COperationTipWidget;
}

class OPERATIONTIP_EXPORT COperationTipWidget : public QDialog {
    Q_OBJECT

public:
    // Closes a tip from any thread, also after the tip is gone: the close is queued to the tip's thread
    // only while the tip exists, so a worker never touches a deleted tip.
    class Closer {
    public:
        void close();

    private:
        friend class COperationTipWidget;
        std::mutex mutex_;
        COperationTipWidget* tip_ = nullptr;
    };

    // Opens the folder of a linked file; replaceable so tests need no desktop.
    using FolderOpener = std::function<void(const QString& folder)>;
    static void setFolderOpener(FolderOpener opener);

    explicit COperationTipWidget(QWidget* parent = nullptr);
    ~COperationTipWidget() override;

    void setPixmap(QPixmap& pixmap);
    void setText(const QString& text);
    void setLinkInfo(QString linkText, QString filePath);
    void setRotatePixEnable(bool enable);

    // The handle a worker keeps instead of the tip itself.
    std::shared_ptr<Closer> closer() const { return closer_; }
    int rotationAngle() const { return angle_; }

    // The folder that the link opens: the path up to its last separator, the whole path without one.
    static QString linkFolder(const QString& path);

signals:
    // May be emitted from any thread; closes the tip on its own thread.
    void closeTip();

public slots:
    void rotatePixmap();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openLinkFolder();

    QTimer rotateTimer_;
    QPixmap basePixmap_;
    int angle_ = 0;
    QString linkPath_;
    std::unique_ptr<Ui::COperationTipWidget> ui_;
    std::shared_ptr<Closer> closer_;
};
