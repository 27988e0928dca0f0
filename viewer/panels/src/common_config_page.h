// The settings page: loads the saving settings into its form and writes them back on Confirm.
#pragma once

#include "commoncfgdlg_export.h"

#include <QWidget>

// Declares a settings page that holds its designer form through a pointer to a forward-declared
// class. The header therefore compiles without the generated form header, and code that merely
// creates the page does not need it either.
class Ui_CommonConfigPage;

class COMMONCFGDLG_EXPORT CommonConfigPage : public QWidget {
    Q_OBJECT

public:
    explicit CommonConfigPage(QWidget* parent = nullptr);
    ~CommonConfigPage() override;

    void init();
    void saveParamConfig();
    void set2DCommonConfigEnable(bool enable);
    void setCurrentTabIndex(int index);
    // The type is incomplete here, so a caller must include the generated form header before
    // reaching any widget through this pointer.
    Ui_CommonConfigPage* form() const { return ui; }

signals:
    void onButtonQuit();

private slots:
    void onConfirmClicked();
    void onPathSelectClicked();
    void onRadioButtonClicked();
    void imageFormatQualityChanged();
    void videoFormatQualityChanged();
    void imageFormatChanged();
    void videoFormatChanged();
    void onTimeUnitChanged();
    void onDefaultPathButtonClicked();

private:
    // The class keywords inside the parameter list declare these Qt types in place, which spares
    // their includes.
    void qualityChanged(QObject* from, class QComboBox* preset, class QLineEdit* field, class QSlider* slider);
    void showExample(int index, bool video);
    QWidget* tabOf(QWidget* widget) const;
    void showRefusal(QWidget* box, const QString& why);

    Ui_CommonConfigPage* ui;
};
