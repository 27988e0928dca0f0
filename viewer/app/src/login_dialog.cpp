// The login page and its frame.
#include "login_dialog.h"

#include "access_password.h"
#include "dialog_pages.h"
#include "dialogkit/coperationtipwidget.h"
#include "ui_login_widget.h"

#include <QKeyEvent>
#include <QTimer>

LoginWidget::LoginWidget(const QString& storedHash, QWidget* parent)
    : QWidget(parent)
    , storedHash_(storedHash)
    , ui_(std::make_unique<Ui::LoginWidgetClass>())
{
    ui_->setupUi(this);
    setStyleSheet(dialog_pages::pageStyle("rgba(75, 210, 149, 0.6)"));
    connect(ui_->pushButton, &QPushButton::clicked, this, &LoginWidget::onLoginButtonClicked);
}

// Defined here, where the Ui class is complete, as unique_ptr needs that to delete it.
LoginWidget::~LoginWidget() = default;

void LoginWidget::onLoginButtonClicked()
{
    if (access_password::matches(storedHash_, ui_->lineEdit->text())) {
        emit loginSuccess();
        return;
    }
    auto* tip = new COperationTipWidget(this);
    QPixmap error(":/Resources/icons/status/error.png");
    tip->setPixmap(error);
    tip->setText(tr("Password error, try again."));
    tip->show();
    // show() does not block, so the page stays usable while the tip is up. With the page as
    // context, the timer's call is dropped if the page is destroyed within the 1.5 s.
    QTimer::singleShot(1500, this, [closer = tip->closer()] { closer->close(); });
}

void LoginWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the key stops it from travelling on to the dialog, where Enter could also
        // press a default button.
        event->accept();
        onLoginButtonClicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

LoginDialog::LoginDialog(const QString& storedHash, QWidget* parent)
    : PageDialog(tr("Login"), parent)
    , page_(new LoginWidget(storedHash, this))
{
    setPage(page_);
    resize(360, 250);
    setAdjustDialogSizeEnable(false);
    connect(this, &CBaseDialog::onCloseButtonClicked, this, &QDialog::close);
    // Ends the dialog with 100, which differs from QDialog's own Accepted (1) and Rejected (0), so
    // a caller can tell a login from any other way out.
    connect(page_, &LoginWidget::loginSuccess, this, [this] { done(kLoggedIn); });
}
