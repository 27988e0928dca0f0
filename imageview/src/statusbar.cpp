// Status line: the inner label and the text of one mouse-position update.
#include "statusbar.h"

#include <QVBoxLayout>

// Shows one line of image data in an inner label, which create() makes and destroy() removes.
// Until create() has run, updateInformation() drops its data and text() gives an empty string;
// afterwards an update passes through format() and replaces the whole text.
Statusbar::Statusbar(QWidget* parent)
    : QLabel(parent)
{
}

Statusbar::~Statusbar()
{
    destroy(true, true);
}

void Statusbar::create(WId, bool, bool)
{
    if (label_)
        return;
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_->setFont(QFont("Arial"));
    label_->setText("Info:");
    auto* box = new QVBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(label_);
    setLayout(box);
}

void Statusbar::destroy(bool, bool)
{
    if (!label_)
        return;
    label_->setParent(nullptr);
    delete label_;
    label_ = nullptr;
}

QString Statusbar::format(const StatusInformation& info)
{
    // The casts cut off the fraction of a colour value, so 12.9 prints as 12, and give the
    // variadic call the int and double its specifiers need.
    return QString::asprintf("Information: %dX%d POS(%.1f, %.1f) RGB(%d, %d, %d) ZOOM:%.3f", info.size.width(),
        info.size.height(), info.pos.x(), info.pos.y(), static_cast<int>(info.red), static_cast<int>(info.green),
        static_cast<int>(info.blue), static_cast<double>(info.zoom));
}

void Statusbar::updateInformation(StatusInformation info)
{
    if (label_)
        label_->setText(format(info));
}

QString Statusbar::text() const
{
    return label_ ? label_->text() : QString();
}
