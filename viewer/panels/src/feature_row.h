// The row of a user feature in a selection panel: its check box and its delete button.
#pragma once

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace panels {

// Item check boxes of the selection panels.
inline const char* const kItemBoxStyle
    = "QCheckBox{width:88px;height:22px;font-size:14px;font-weight:400;color:#37383A;line-height:22px;}"
      "QCheckBox::indicator{width:12px;height:12px;}"
      "QCheckBox::indicator:checked{image:url(:/Resources/icons/status/Cheched.png);}"
      "QCheckBox::indicator:unchecked{image:url(:/Resources/icons/status/unChecked.png);}";

// The three pointers a panel needs to wire up one feature row. The box and the button are children
// of the row, so deleting the row deletes them too and leaves all three pointers dangling.
struct FeatureRow {
    QWidget* row;
    QCheckBox* box;
    QPushButton* remove;
};

// Builds the row without a parent and connects no signals: the caller must place the row in a
// layout or own it, and must connect the box and the button itself.
inline FeatureRow makeFeatureRow(const QString& name)
{
    auto* row = new QWidget;
    // The row and its box get different object names, so a lookup by name can tell them apart: for
    // "Gain" they are "wdgGain" and "Gain".
    row->setObjectName("wdg" + name);
    row->setStyleSheet("QWidget:hover{background-color:#4BD295;}");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(0);
    auto* box = new QCheckBox(name, row);
    box->setObjectName(name);
    box->setStyleSheet(kItemBoxStyle);
    auto* remove = new QPushButton(row);
    remove->setFixedSize(24, 24);
    remove->setIcon(QIcon(":/Resources/icons/status/CustomNormal.png"));
    remove->setIconSize({ 24, 24 });
    remove->setStyleSheet("QPushButton{border:none;}"
                          "QPushButton:hover{image:url(:/Resources/icons/status/CustomHover.png);}"
                          "QPushButton:pressed{image:url(:/Resources/icons/status/CustomClicked.png);}");
    layout->addWidget(box);
    layout->addWidget(remove);
    return { row, box, remove };
}

} // namespace panels
