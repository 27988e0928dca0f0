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
    // The narrowest width that shows a caption (the short one, tight to its value) and the whole value and unit.
    int minimumTextWidth() const;
    // The value and unit alone, where the bar has no room for any caption.
    int valueTextWidth() const;
    int fullTextWidth() const { return textWidth(fullText); }
    // The width that shows the short caption and the whole value and unit.
    int shortTextWidth() const;
    // The short caption and the value without the padding around them.
    int compactTextWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int textWidth(const QString& text) const;
    QString caption() const;
    QString shortText() const;
    QString compactText() const;
    QString tightText() const;
    void fit();

    QString fullText;
    QString shortName;
    QString name;
    QString value;
    QString suffix;
    QString acqStatus;
};
