// The language selector at the end of the tool bar.
#pragma once

#include <QWidget>

class QComboBox;

class CLanguageToolWidget : public QWidget {
    Q_OBJECT

public:
    enum Language {
        English = 0,
        Chinese = 1,
    };
    Q_ENUM(Language)

    explicit CLanguageToolWidget(QWidget* parent = nullptr);

    void setCurrentLanguage(Language language);
    Language currentLanguage() const;

signals:
    void currentLanguageChanged(CLanguageToolWidget::Language language);

private:
    QComboBox* languageBox_;
};
