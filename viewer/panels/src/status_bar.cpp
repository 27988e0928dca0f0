// The acquisition status bar: a plain widget around the real bar.
#include "panels/status_bar.h"

#include "sub_status_bar.h"

#include <QVBoxLayout>

StatusBar::StatusBar(QWidget* parent)
    : QWidget(nullptr)
    , subStatusBar(new SubStatusBar(parent))
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(subStatusBar);
    setLayout(layout);
}

StatusBar::~StatusBar()
{
    delete subStatusBar;
}
