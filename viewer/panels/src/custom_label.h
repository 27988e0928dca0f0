// One item of the status bar: name, colon, value and unit, with misleading values shown as "---".
#pragma once

#include "statusbar_export.h"

#include <QLabel>

class STATUSBAR_EXPORT CustomLabel : public QLabel {
    Q_OBJECT

public:
    CustomLabel(QString name, QString value, QString suffix, QWidget* parent = nullptr);

    void setName(QString name);
    void setValue(QString value);
    void setSuffix(QString suffix);
    // A shorter caption, shown in place of a name that does not fit.
    void setShortName(QString shortName);
    // Only stored: the text changes at the next name, value or unit.
    void setAcqStatus(QString status) { acqStatus = std::move(status); }
    QString getName() const { return name; }
    void updateText();
    // The narrowest width that still shows the whole value and unit (the caption shortened to an ellipsis).
    int minimumTextWidth() const;
    int fullTextWidth() const { return textWidth(fullText); }
    // The width that shows the short caption and the whole value and unit.
    int shortTextWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int textWidth(const QString& text) const;
    void fit();

    QString fullText;
    QString shortName;
    QString name;
    QString value;
    QString suffix;
    QString acqStatus;
};
