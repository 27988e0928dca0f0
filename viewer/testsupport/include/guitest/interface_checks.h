// Checks of a shown window's texts: words left in English after a language switch, and clipped texts.
#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>
#include <memory>
#include <string>

class QWidget;

namespace lyx::guitest {

// Installs the viewer's Chinese translation (ZUBCameraViewer_zh.qm beside the test program, or in the working
// folder) while it lives. loaded() is false when the file is missing.
class ChineseTranslation {
public:
    ChineseTranslation();
    ~ChineseTranslation();
    bool loaded() const { return loaded_; }

private:
    std::unique_ptr<QTranslator> translator_;
    bool loaded_ = false;
};

// Every visible text under `root` (labels, buttons, group and tab titles, place-holders, combo box entries,
// header sections and item texts, window titles) that still holds an English word. Words in `allowed` (device
// names, units, standard abbreviations of the window) and the common units and abbreviations are not English.
// Each entry reads "<object path>: <text>".
QStringList englishTexts(const QWidget& root, const QStringList& allowed = {});

// Every visible label, button, place-holder, combo box and header section under `root` whose text needs more
// room than the widget gives it.
QStringList clippedTexts(const QWidget& root);

// The entries one a line, for a test's failure message.
std::string asLines(const QStringList& entries);

} // namespace lyx::guitest
