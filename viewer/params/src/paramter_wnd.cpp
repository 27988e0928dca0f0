// The exported parameter window: a frame around the page manager.
#include "paramwnd/paramter_wnd.h"

#include "parameter_widget_manager.h"

#include <QVBoxLayout>

// Wraps a single page manager that fills the whole window without margins and passes each public
// call straight on to it, so the pages and their state live in the manager.
ParamterWnd::ParamterWnd(QWidget* parent)
    : QWidget(parent)
{
    // Lets style sheets and lookups address the window by this name.
    if (objectName().isEmpty())
        setObjectName("ParamterWnd");
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_paramWidgetManager = new paramwnd::ParameterWidgetManager(this);
    layout->addWidget(m_paramWidgetManager);
}

// The manager is a child widget, so Qt deletes it together with the window.
ParamterWnd::~ParamterWnd() = default;

void ParamterWnd::setPanelWidgetVisiable(bool visible)
{
    m_paramWidgetManager->setPanelWidgetVisiable(visible);
}

void ParamterWnd::setAllDetailWidgetVisiable(bool visible)
{
    m_paramWidgetManager->setAllDetailWidgetVisiable(visible);
}

void ParamterWnd::setDefaultParameterWndMode(int mode)
{
    m_paramWidgetManager->setDefaultParamterWidgetMode(mode);
}

void ParamterWnd::setParamterViewDisable(QString id)
{
    m_paramWidgetManager->setParamterViewDisable(id);
}
