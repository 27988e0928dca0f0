// The four-octet IPv4 address editor: one short field per octet, the focus moving on as the user types.
#pragma once

#include <QLineEdit>
#include <QStringList>
#include <array>

class QLabel;

// The line under the address fields that shows a refusal; `lines` lines are kept free, so a refusal shows
// without the dialog growing.
QLabel* newRefusalLine(QWidget* parent, int lines = 2);

class IPInput : public QLineEdit {
    Q_OBJECT
public:
    explicit IPInput(QWidget* parent = nullptr);

    // A full dotted address goes into the fields; anything else leaves them as they are.
    void setText(const QString& text);
    void setText(const QStringList& octets);
    static bool isTextValid(const QString& text);
    // The four field texts joined with dots, also when fields are empty.
    QString text() const;
    int getIndex(QLineEdit* field) const;
    QLineEdit* field(int index) const { return m_fields[size_t(index)]; }

    // Why the last key or paste was not taken, in the user's words; empty once the user has deleted or
    // replaced text since, or a whole address has come in. What is shown then is not what was typed, so
    // nothing may be sent from it.
    QString refusal() const { return m_refusal; }

signals:
    void inputRefused(const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void focusField(int index, bool selectAll, int cursor);
    void refuse(const QString& reason);
    void paste(QLineEdit* field, const QString& text);

    std::array<QLineEdit*, 4> m_fields {};
    QString m_refusal;
    // The field the focus moved to after three digits, until the next key: a "." there ends the octet just typed.
    int m_advancedTo = -1;
};
