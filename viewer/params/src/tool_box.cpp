// Tool box, foldable section and row group: refreshes and language switches run down this tree.
#include "tool_box.h"

#include "tool_page_widget_item.h"
#include "ui_ctool_box.h"
#include "ui_ctool_page.h"
#include "ui_tool_page_widget.h"

#include <QHBoxLayout>
#include <QLabel>

namespace paramwnd {

// A tool box stacks foldable sections, a section holds row groups, and a group holds feature rows.
// Refreshes and language changes pass from box to section to group to row, and qobject_cast skips
// widgets of other kinds on the way. A row's valueChanged travels up only as far as its group,
// which then refreshes its rows. Folded sections are left out of refreshes, but language changes
// still reach them.
CToolPage::CToolPage(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::CToolPage>())
    , m_iconLabel(new QLabel(this))
    , m_titleLabel(new QLabel(this))
{
    ui->setupUi(this);
    ui->widgetContext->setAttribute(Qt::WA_StyledBackground);
    m_iconLabel->setFixedSize(20, 20);
    showIcon(":/Resources/icons/camera/fold.png");
    auto* header = new QHBoxLayout(ui->pushButtonFold);
    header->setContentsMargins(0, 0, 5, 0);
    header->addWidget(m_iconLabel);
    header->addWidget(m_titleLabel);
    header->addStretch(1);
    connect(ui->pushButtonFold, &QPushButton::clicked, this, &CToolPage::onPushButtonFoldClicked);
    setSpacer(false);
}

CToolPage::~CToolPage() = default;

void CToolPage::showIcon(const char* path)
{
    m_iconLabel->setPixmap(QPixmap(path).scaled(m_iconLabel->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void CToolPage::setSpacer(bool grow)
{
    if (grow)
        ui->verticalSpacer->changeSize(20, 40, QSizePolicy::Expanding, QSizePolicy::Expanding);
    else
        ui->verticalSpacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    // A layout caches its size data, so changeSize() on the spacer takes effect only once the
    // layout is invalidated.
    ui->verticalLayout->invalidate();
}

void CToolPage::addWidget(const QString& title, const QString& chineseTitle, QWidget* widget)
{
    // The section has one title: a further call replaces both language texts, while its widget
    // joins those already there.
    m_titleLabel->setText(title);
    m_title = title;
    m_chineseTitle = chineseTitle;
    ui->verticalLayoutContext->addWidget(widget);
    ui->widgetContext->hide();
    m_widgets.append(widget);
    // Adding content unfolds the section, whatever its state was before.
    expand();
}

void CToolPage::expand()
{
    // With auto stretch on, the spacer fills the room while the section is folded and gives it
    // back here, before the content shows.
    if (m_autoStretch)
        setSpacer(false);
    ui->widgetContext->show();
    m_isExpanded = true;
    showIcon(":/Resources/icons/camera/unfold.png");
}

void CToolPage::collapse()
{
    if (m_autoStretch)
        setSpacer(true);
    ui->widgetContext->hide();
    m_isExpanded = false;
    showIcon(":/Resources/icons/camera/fold.png");
}

void CToolPage::onPushButtonFoldClicked()
{
    if (m_isExpanded)
        collapse();
    else
        expand();
}

void CToolPage::setStretchEnable(bool enable)
{
    setSpacer(enable);
}

void CToolPage::updateWidget()
{
    // isHidden() reports the explicit hide done by collapse(), not whether the section is on
    // screen, so an unfolded section on a covered tab is still refreshed.
    if (ui->widgetContext->isHidden())
        return;
    for (QWidget* w : m_widgets)
        if (auto* group = qobject_cast<ToolPageWidget*>(w))
            group->updateWidget();
}

void CToolPage::setText(const QString& text)
{
    m_titleLabel->setText(text);
}

QString CToolPage::text() const
{
    return m_titleLabel->text();
}

void CToolPage::setLanguage(int language)
{
    // Zero selects the first title and any other number the Chinese one; a text given through
    // setText() is overwritten.
    m_titleLabel->setText(language != 0 ? m_chineseTitle : m_title);
    for (QWidget* w : m_widgets)
        if (auto* group = qobject_cast<ToolPageWidget*>(w))
            group->setLanguage(language);
}

CToolBox::CToolBox(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::CToolBox>())
    , m_pageLayout(new QVBoxLayout)
{
    ui->setupUi(this);
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setContentsMargins(0, 0, 0, 10);
    m_pageLayout->setSpacing(0);
    // The stretch below the page layout takes the spare height, so the sections stay packed at the
    // top.
    column->addLayout(m_pageLayout);
    column->addStretch(1);
    ui->scrollArea->setWidget(content);
    ui->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CToolBox::~CToolBox() = default;

void CToolBox::addWidget(const QString& title, const QString& chineseTitle, QWidget* widget)
{
    auto* page = new CToolPage(this);
    page->addWidget(title, chineseTitle, widget);
    m_pageLayout->addWidget(page);
    m_pages.append(page);
}

void CToolBox::updateWidget()
{
    for (CToolPage* page : m_pages)
        page->updateWidget();
}

void CToolBox::setLanguage(int language)
{
    for (CToolPage* page : m_pages)
        page->setLanguage(language);
}

ToolPageWidget::ToolPageWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::ToolPageWidget>())
{
    ui->setupUi(this);
}

ToolPageWidget::~ToolPageWidget() = default;

void ToolPageWidget::addWidget(QWidget* widget)
{
    ui->verticalLayout->addWidget(widget);
    m_items.append(widget);
    // Features depend on each other (an automatic mode and its value): a write refreshes the whole group.
    if (auto* item = qobject_cast<ToolPageWidgetItem*>(widget))
        connect(item, &ToolPageWidgetItem::valueChanged, this, [this] { updateWidget(); });
}

void ToolPageWidget::updateWidget()
{
    // False asks for a full refresh, in which a row may also change its enabled state and
    // visibility. The value editors fill without triggering their write slots, so this does not
    // start another round of valueChanged.
    for (QWidget* w : m_items)
        if (auto* item = qobject_cast<ToolPageWidgetItem*>(w))
            item->updateWidget(false);
}

void ToolPageWidget::setLanguage(int language)
{
    for (QWidget* w : m_items)
        if (auto* item = qobject_cast<ToolPageWidgetItem*>(w))
            item->setLanguage(language);
}

void ToolPageWidget::showEvent(QShowEvent* event)
{
    // A row hidden explicitly gets no show event when its parent appears, so it could not find out
    // by itself that its node has become available. The group asks on its behalf, and
    // updateWidget(false) shows the row again if so.
    for (QWidget* w : m_items)
        if (auto* item = qobject_cast<ToolPageWidgetItem*>(w); item && item->isHidden())
            item->updateWidget(false);
    QWidget::showEvent(event);
}

} // namespace paramwnd
