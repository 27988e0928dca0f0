// What the camera reset, firmware upgrade and login dialogs share: a frame holding one page, and the look.
#pragma once

#include "dialogkit/cbasedialog.h"

#include <QString>

// A base dialog with only its close button, no title icon, and one page in its content area.
class PageDialog : public CBaseDialog {
    Q_OBJECT

public:
    PageDialog(const QString& title, QWidget* parent);
    // Puts the page on a light, rounded background.
    void centerWidget(QWidget* contentArea) override;

protected:
    void setPage(QWidget* page) { page_ = page; }

private:
    QWidget* page_ = nullptr;
};

namespace dialog_pages {

// The pages' style sheet; editBorder is the colour of a hovered or focused edit.
QString pageStyle(const char* editBorder);

} // namespace dialog_pages
