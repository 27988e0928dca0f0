// The login dialog: ends with 100 when the password matches the configured access password.
#pragma once

#include "dialog_pages.h"

#include <QWidget>
#include <memory>

namespace Ui {
class LoginWidgetClass;
}

class LoginWidget : public QWidget {
    Q_OBJECT

public:
    // storedHash is the access-password setting (see access_password.h).
    LoginWidget(const QString& storedHash, QWidget* parent = nullptr);
    ~LoginWidget() override;

signals:
    void loginSuccess();

public slots:
    void onLoginButtonClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString storedHash_;
    std::unique_ptr<Ui::LoginWidgetClass> ui_;
};

class LoginDialog : public PageDialog {
    Q_OBJECT

public:
    static constexpr int kLoggedIn = 100;

    LoginDialog(const QString& storedHash, QWidget* parent = nullptr);
    LoginWidget* page() const { return page_; }

private:
    LoginWidget* page_;
};
